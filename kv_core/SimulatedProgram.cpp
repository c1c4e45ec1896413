/*
 * Computes the meter words of a simulated unit one step at a time. advance moves a millisecond
 * clock on and samples a synthetic input peak for each channel from inputPeakAt. It lets each
 * channel's gain reduction chase the compression target with attack or release smoothing, and
 * feeds the input and output levels through Levels::follow for their RMS and holds. All state
 * lives in the object, so the words depend only on the sequence of elapsed times given.
 */
#include "kv_core/SimulatedProgram.h"

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The compression the gain reduction follows.
constexpr double thresholdDb = -16.0;
constexpr double ratio = 2.5;
constexpr double attackMs = 10.0;
constexpr double releaseMs = 200.0;
constexpr double makeUpDb = 3.0;

// The meters' ballistics.
constexpr double rmsBelowPeakDb = 4.0;
constexpr double rmsTimeMs = 300.0;
constexpr double holdMs = 1000.0;
constexpr double holdFallDbPerMs = 0.02;

double smoothing (double elapsedMs, double timeConstantMs)
{
    // The fraction of the remaining gap an exponential follower closes in elapsedMs. For example,
    // 10 ms against a 200 ms constant closes about 4.9%, and zero elapsed closes nothing.
    return 1.0 - std::exp (-elapsedMs / timeConstantMs);
}

void followHold (double& hold, double& ageMs, double level, double elapsedMs)
{
    // A hold stays put for holdMs after it was last reached, then falls 0.02 dB per ms (20 dB a
    // second). Any level at or above it takes it over and restarts the age.
    ageMs += elapsedMs;
    if (ageMs > holdMs)
        hold -= holdFallDbPerMs * elapsedMs;
    if (level >= hold)
    {
        hold = level;
        ageMs = 0.0;
    }
}

int levelWord (double db)
{
    // Tenths of a dB, rounded and masked to 16 bits so negatives become two's complement: -16.0 dB
    // gives -160, which gives 0xFF60.
    return static_cast<int> (std::lround (db * 10.0)) & 0xFFFF;
}
} // namespace

void SimulatedProgram::Levels::follow (double newPeak, double elapsedMs)
{
    peak = newPeak;
    const auto rmsTarget = newPeak - rmsBelowPeakDb;
    // A value at or below -100 means no reading yet, so the first step jumps straight to the
    // target rather than creeping up from silence.
    rms = rms <= -100.0 ? rmsTarget : rms + (rmsTarget - rms) * smoothing (elapsedMs, rmsTimeMs);
    followHold (peakHold, peakHoldAgeMs, peak, elapsedMs);
    followHold (rmsHold, rmsHoldAgeMs, rms, elapsedMs);
}

double SimulatedProgram::inputPeakAt (double seconds, int channel)
{
    // Sections that swell and fade over seconds, a beat at 120 per minute, and some movement in
    // between; the right channel a little apart from the left.
    const auto offset = static_cast<double> (channel);
    const auto swell = -21.0 + 4.0 * std::sin (twoPi * seconds / 7.3 + 0.4 * offset);
    // Restarts every half second, and the beat decays from 9 dB with a 0.12 s time constant,
    // shifted 10 ms on the right channel.
    const auto beatPhase = std::fmod (seconds + 0.01 * offset, 0.5);
    const auto beat = 9.0 * std::exp (-beatPhase / 0.12);
    const auto texture = 1.5 * std::sin (twoPi * 3.1 * seconds + 1.3 * offset) + std::sin (twoPi * 0.77 * seconds + 2.1 * offset);
    return swell + beat + texture;
}

std::array<int, SimulatedProgram::numMeterWords> SimulatedProgram::advance (int elapsedMs)
{
    // Negative steps count as zero, so the clock never runs backwards.
    const auto elapsed = static_cast<double> (std::max (0, elapsedMs));
    timeMs += elapsed;

    std::array<int, numMeterWords> words {};
    for (int c = 0; c < 2; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        const auto in = inputPeakAt (timeMs / 1000.0, c);

        // Reduction is the excess over the threshold times 1 - 1/ratio, that is 0.6. An input at
        // -6 dB is 10 dB over and asks for 6 dB.
        const auto target = std::max (0.0, in - thresholdDb) * (1.0 - 1.0 / ratio);
        // Attack applies while the reduction must grow, release while it falls.
        const auto time = target > channel.gainReduction ? attackMs : releaseMs;
        channel.gainReduction += (target - channel.gainReduction) * smoothing (elapsed, time);

        channel.input.follow (in, elapsed);
        channel.output.follow (in - channel.gainReduction + makeUpDb, elapsed);

        const auto at = static_cast<size_t> (c);
        // Input words fill 0..7 and output words 8..15. Inside each group the L/R pair of one
        // reading sits at 2k and 2k+1.
        for (auto [levels, first] : { std::pair { &channel.input, size_t { 0 } }, std::pair { &channel.output, size_t { 8 } } })
        {
            words[first + at] = levelWord (levels->peak);
            words[first + 2 + at] = levelWord (levels->peakHold);
            words[first + 4 + at] = levelWord (levels->rms);
            words[first + 6 + at] = levelWord (levels->rmsHold);
        }
        // Gain reduction is packed in hundredths of a dB, not tenths.
        words[16 + at] = static_cast<int> (std::lround (channel.gainReduction * 100.0)) & 0xFFFF;
    }
    return words;
}
} // namespace juce
