#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <juce_gui_basics/juce_gui_basics.h>

// Host tests that open real windows: they get an X server of their own before the framework connects.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (! tarnel::test::useOwnXDisplay())
    {
        std::fprintf (stderr, "no X server could be started\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    // The host connects to the display before any plug-in loads, as a host with its own windows has.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
