#pragma once

#include <array>

namespace juce
{
// Music playing through a simulated unit, as its meters would show it: a programme level that
// swells and fades over seconds with a beat twice a second, its RMS and peak holds, and the gain
// reduction of a moderate compression that follows the peaks, the output being the input less the
// reduction plus make-up gain. So a demonstration without the hardware shows meters that move as
// a unit's do. Deterministic: the same steps give the same words.
class SimulatedProgram
{
public:
    static constexpr int numMeterWords = 18;

    // The unit's meter words after another elapsedMs of music, in its order: input peak L/R, peak
    // hold L/R, RMS L/R, RMS hold L/R, the same eight for the output, gain reduction L/R. Levels
    // are in tenths of a dB and gain reduction in hundredths, as 16-bit two's complement words.
    std::array<int, numMeterWords> advance (int elapsedMs);

private:
    // One meter's readings in dB: the peak, its RMS and the holds of both.
    struct Levels
    {
        double peak = -100.0;
        double peakHold = -100.0;
        double peakHoldAgeMs = 0.0;
        double rms = -100.0;
        double rmsHold = -100.0;
        double rmsHoldAgeMs = 0.0;

        void follow (double newPeak, double elapsedMs);
    };

    struct Channel
    {
        Levels input;
        Levels output;
        double gainReduction = 0.0;
    };

    static double inputPeakAt (double seconds, int channel);

    double timeMs = 0.0;
    std::array<Channel, 2> channels {};
};
} // namespace juce
