#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <random>

// Sends blocks of noise through a processor, as a host does.
class AudioCheck
{
public:
    explicit AudioCheck (unsigned seed)
        : random (seed)
    {
    }

    // Processes one block of noise and tells whether it came back untouched.
    bool passesThrough (juce::AudioProcessor& processor, int numSamples, bool bypassed = false)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < numSamples; ++s)
                buffer.setSample (c, s, sample (random));
        const juce::AudioBuffer<float> original (buffer);
        juce::MidiBuffer midi;
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), sizeof (float) * (size_t)numSamples) != 0)
                return false;
        return true;
    }

private:
    std::mt19937 random;
};
