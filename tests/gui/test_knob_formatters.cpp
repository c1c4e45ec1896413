/*
 * Tests the KnobFormatters functions, which turn a knob's step or value into display text through
 * units, lookup tables and fixed step sizes, together with the *Step functions that turn a shown
 * number back into a step index. The cases check table values and steps, truncation between steps,
 * clamping of out-of-range, infinite and NaN input to a table's nearest end, and that every step's
 * text reads back as that same step.
 */
#include <gtest/gtest.h>

#include "plugin/editor/KnobFormatters.h"

#include <limits>

using namespace KnobFormatters;

namespace
{
// One formatter, its input and the exact text it must return.
struct TextCase
{
    juce::String (*format) (float);
    float value;
    const char* text;
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
} // namespace

TEST (KnobFormatters, ShowTheUnitsTablesAndSteps)
{
    // midGain maps steps 0..250 to -15..+15 dB. Steps 0..25 move 0.2 dB each (-15 + 25 × 0.2 =
    // -10), steps 25..225 move 0.1 dB each, and the steps after that move 0.2 dB again, so 226
    // shows +10.2. integer truncates toward zero, so -3.9 shows -3, and oneDecimal keeps the minus
    // sign on -0.04.
    const TextCase cases[] = {
        // Mid gain: 0.2 dB steps at both ends, 0.1 dB between.
        { midGain, 0.0f, "-15.0" },
        { midGain, 25.0f, "-10.0" },
        { midGain, 26.0f, "-9.9" },
        { midGain, 124.0f, "-0.1" },
        { midGain, 125.0f, "0.0" },
        { midGain, 126.0f, "+0.1" },
        { midGain, 225.0f, "+10.0" },
        { midGain, 226.0f, "+10.2" },
        { midGain, 250.0f, "+15.0" },
        // Mid frequency in kHz, cut to 10 Hz.
        { midFrequency, 0.0f, "0.46" },
        { midFrequency, 3.0f, "0.55" },
        { midFrequency, 68.0f, "2.15" },
        { midFrequency, 255.0f, "10.58" },
        { highPass, 1.0f, "20" },
        { highPass, 17.0f, "370" },
        { midQ, 1.0f, "0.2" },
        { midQ, 25.0f, "2.6" },
        { midQ, 26.0f, "2.8" },
        { midQ, 30.0f, "8.0" },
        // A value between steps reads as the step below it.
        { midGain, 125.9f, "0.0" },
        { midFrequency, 3.7f, "0.55" },
        { integer, 1600.0f, "1600" },
        { integer, -3.9f, "-3" },
        { oneDecimal, 12.5f, "12.5" },
        { oneDecimal, -0.04f, "-0.0" },
        { ratio, 4.0f, "4.0:1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.text)) << "value " << c.value;
}

TEST (KnobFormatters, ValuesOutsideATableShowItsNearestEnd)
{
    // A knob before its range is set (-10..10), a hostile state, NaN: never outside a table.
    const TextCase cases[] = {
        { highPass, -10.0f, "20" },
        { highPass, 0.0f, "20" },
        { highPass, 18.0f, "370" },
        { highPass, notANumber, "20" },
        { midQ, 0.0f, "0.2" },
        { midQ, 31.0f, "8.0" },
        { midQ, -inf, "0.2" },
        { midFrequency, -1.0f, "0.46" },
        { midFrequency, 256.0f, "10.58" },
        { midFrequency, 1.0e30f, "10.58" },
        { midFrequency, notANumber, "0.46" },
        { midGain, -10.0f, "-15.0" },
        { midGain, 251.0f, "+15.0" },
        { midGain, inf, "+15.0" },
        { integer, 1.0e30f, "1000000" },
        { integer, notANumber, "-1000000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.text)) << "value " << c.value;
}

namespace
{
// A formatter, the function that reads its shown number back, and the first..last steps over which
// the two must agree.
struct Inverse
{
    juce::String (*format) (float);
    int (*fromShown) (double);
    int first, last;
};

const Inverse sidechainInverses[] = {
    { highPass, highPassStep, 1, 17 }, { midGain, midGainStep, 0, 250 }, { midFrequency, midFrequencyStep, 0, 255 },
    { midQ, midQStep, 1, 30 },         { integer, lowPassStep, 2, 20 },
};
} // namespace

TEST (KnobFormatters, EveryTextReadBackGivesItsOwnStep)
{
    for (const auto& inverse : sidechainInverses)
        for (int step = inverse.first; step <= inverse.last; ++step)
        {
            const auto text = inverse.format (static_cast<float> (step));
            // The text is parsed with getDoubleValue, so the inverse must cope with values that
            // the formatting has rounded or cut short.
            EXPECT_EQ (inverse.fromShown (text.getDoubleValue()), step) << "text " << text;
        }
}

TEST (KnobFormatters, NumbersBeyondATableGiveItsNearestEnd)
{
    constexpr double huge = std::numeric_limits<double>::max();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    for (const auto& inverse : sidechainInverses)
    {
        // NaN is expected to behave like a very negative number and give the first step.
        for (const auto shown : { -1.0e6, -huge, -infinity, static_cast<double> (notANumber) })
            EXPECT_EQ (inverse.fromShown (shown), inverse.first) << "from " << shown;
        for (const auto shown : { 1.0e6, huge, infinity })
            EXPECT_EQ (inverse.fromShown (shown), inverse.last) << "from " << shown;
    }
}
