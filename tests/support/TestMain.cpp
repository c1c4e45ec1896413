#include "support/PrivateRuntimeFolder.h"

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

    // Simulated units are owned machine-wide through lock files in the runtime folder.
    const tarnel::test::PrivateRuntimeFolder runtimeFolder;

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
