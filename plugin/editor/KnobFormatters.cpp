#include "plugin/editor/KnobFormatters.h"

#include <array>
#include <cmath>
#include <limits>

namespace KnobFormatters
{
namespace
{
constexpr std::array<int, 17> highPassHz { 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 130, 160, 190, 220, 250, 300, 370 };

// Q in tenths.
constexpr std::array<int, 30> qTenths { 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 36, 48, 70, 80 };

// The unit's mid-filter centre frequencies in Hz, one per step.
constexpr std::array<int, 256> midFrequencyHz {
    460,  492,  524,  556,  588,  620,  652,  684,  716,  748,  775,   802,   829,   856,   883,   909,   // 0
    936,  963,  990,  1017, 1044, 1071, 1098, 1125, 1152, 1178, 1205,  1232,  1259,  1286,  1309,  1332,  // 16
    1356, 1379, 1402, 1425, 1448, 1472, 1495, 1518, 1541, 1564, 1587,  1610,  1633,  1656,  1679,  1702,  // 32
    1725, 1748, 1771, 1794, 1817, 1840, 1863, 1886, 1909, 1932, 1955,  1978,  1998,  2018,  2039,  2059,  // 48
    2079, 2099, 2119, 2141, 2160, 2180, 2204, 2228, 2253, 2277, 2301,  2325,  2349,  2374,  2398,  2422,  // 64
    2444, 2466, 2488, 2510, 2533, 2555, 2577, 2599, 2621, 2643, 2666,  2689,  2713,  2736,  2759,  2782,  // 80
    2805, 2829, 2852, 2875, 2898, 2920, 2943, 2965, 2988, 3011, 3033,  3056,  3078,  3101,  3126,  3152,  // 96
    3177, 3202, 3228, 3253, 3278, 3303, 3329, 3354, 3380, 3406, 3431,  3457,  3483,  3509,  3535,  3560,  // 112
    3586, 3612, 3640, 3668, 3696, 3724, 3752, 3780, 3808, 3836, 3864,  3892,  3920,  3947,  3975,  4002,  // 128
    4030, 4058, 4085, 4113, 4140, 4168, 4201, 4234, 4268, 4301, 4334,  4367,  4400,  4434,  4467,  4500,  // 144
    4536, 4571, 4607, 4642, 4678, 4714, 4749, 4785, 4820, 4856, 4897,  4938,  4979,  5020,  5061,  5101,  // 160
    5142, 5183, 5224, 5265, 5309, 5353, 5397, 5441, 5486, 5530, 5574,  5618,  5662,  5706,  5750,  5794,  // 176
    5839, 5883, 5927, 5971, 6015, 6060, 6104, 6148, 6202, 6256, 6309,  6363,  6417,  6471,  6525,  6578,  // 192
    6632, 6686, 6749, 6812, 6875, 6938, 7001, 7064, 7127, 7190, 7253,  7316,  7385,  7455,  7524,  7594,  // 208
    7663, 7732, 7802, 7871, 7941, 8010, 8096, 8181, 8267, 8352, 8438,  8524,  8609,  8695,  8780,  8866,  // 224
    8968, 9070, 9173, 9275, 9377, 9479, 9581, 9684, 9786, 9888, 10004, 10120, 10236, 10352, 10468, 10584, // 240
};

template <typename Table> int entryAt (const Table& table, float step, int firstStep)
{
    const int last = firstStep + static_cast<int> (table.size()) - 1;
    return table[static_cast<size_t> (stepWithin (step, firstStep, last) - firstStep)];
}

// Texts of the steps first..last are read back as numbers, so a label typed back lands on its own
// step. Every table's texts grow with the step.
int nearestStep (juce::String (*format) (float), int first, int last, double shown)
{
    const auto textOf = [format] (int step) { return format (static_cast<float> (step)).getDoubleValue(); };
    const auto lowest = textOf (first);
    const auto highest = textOf (last);

    // Held within the texts first, so a huge, infinite or unreadable number still finds an end.
    if (! (shown > lowest))
        return first;
    if (shown >= highest)
        return last;

    // A number halfway between two texts is a tie whatever its last binary digits say.
    constexpr double tie = 1.0e-9;
    int nearest = first;
    auto nearestDistance = std::numeric_limits<double>::infinity();

    for (int step = first; step <= last; ++step)
    {
        const auto distance = std::abs (textOf (step) - shown);

        if (distance < nearestDistance - tie)
        {
            nearest = step;
            nearestDistance = distance;
        }
    }

    return nearest;
}
} // namespace

int stepWithin (float value, int first, int last) noexcept
{
    // Compared before the conversion, so NaN and far-off values never reach it.
    if (! (value > static_cast<float> (first)))
        return first;
    if (value >= static_cast<float> (last))
        return last;
    return static_cast<int> (value);
}

juce::String oneDecimal (float value)
{
    return juce::String (value, 1);
}

juce::String integer (float value)
{
    return juce::String (stepWithin (value, -1000000, 1000000));
}

juce::String ratio (float value)
{
    return oneDecimal (value) + ":1";
}

juce::String highPass (float step)
{
    return juce::String (entryAt (highPassHz, step, 1));
}

juce::String midGain (float step)
{
    // 0.2 dB steps at both ends, 0.1 dB steps between -10 and +10 dB.
    const int s = stepWithin (step, 0, 250);
    if (s <= 25)
        return juce::String (static_cast<float> (2 * s - 150) * 0.1f, 1);
    if (s < 125)
        return juce::String (static_cast<float> (s - 125) * 0.1f, 1);
    if (s == 125)
        return "0.0";
    if (s <= 225)
        return "+" + juce::String (static_cast<float> (s - 125) * 0.1f, 1);
    return "+" + juce::String (static_cast<float> (2 * s - 350) * 0.1f, 1);
}

juce::String midFrequency (float step)
{
    // Single precision with the small offset, so most entries read cut (not rounded) to 10 Hz.
    const float kHz = static_cast<float> (entryAt (midFrequencyHz, step, 0)) * 0.001f + (-0.005f);
    return juce::String (static_cast<double> (kHz), 2);
}

juce::String midQ (float step)
{
    const float q = static_cast<float> (entryAt (qTenths, step, 1)) * 0.1f;
    return juce::String (static_cast<double> (q), 1);
}

int highPassStep (double shown)
{
    return nearestStep (highPass, 1, static_cast<int> (highPassHz.size()), shown);
}

int midGainStep (double shown)
{
    return nearestStep (midGain, 0, 250, shown);
}

int midFrequencyStep (double shown)
{
    return nearestStep (midFrequency, 0, static_cast<int> (midFrequencyHz.size()) - 1, shown);
}

int midQStep (double shown)
{
    return nearestStep (midQ, 1, static_cast<int> (qTenths.size()), shown);
}

int lowPassStep (double shown)
{
    return nearestStep (integer, 2, 20, shown);
}
} // namespace KnobFormatters
