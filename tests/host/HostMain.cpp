#include <gtest/gtest.h>

#include <cstdlib>

#include <juce_audio_processors/juce_audio_processors.h>

// The test thread is the message thread of the hosted plug-ins.
int main (int argc, char** argv)
{
    // With no DISPLAY JUCE tries ":0", where a window test running alongside may have started its
    // Xvfb and may end it at any moment: a display that cannot exist keeps these tests off it.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        ::setenv ("DISPLAY", ":headless", 1);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
