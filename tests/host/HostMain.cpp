#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// The test thread is the message thread of the hosted plug-ins.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
