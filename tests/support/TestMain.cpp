#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE is started once per test binary; the test thread is the message thread.
int main (int argc, char** argv)
{
    // With no DISPLAY JUCE tries ":0", where a window test running alongside may have started its
    // Xvfb: a display that cannot exist keeps the headless tests off it. Window tests set their own.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        ::setenv ("DISPLAY", ":headless", 1);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
