#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnel::test
{
// A mouse event as the component would receive it from the main mouse source.
juce::MouseEvent mouseEventOn (juce::Component& component,
                               juce::Point<float> position,
                               juce::ModifierKeys modifiers = {},
                               juce::Time time = juce::Time::getCurrentTime());

// True when the two pixels differ by at most the tolerance in every channel.
bool samePixel (juce::Colour a, juce::Colour b, int tolerance = 1);

// Counts the repaints a component asks for, headless: install it on the component with
// setCachedComponentImage (the component owns it) and read `repaints`.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++repaints;
        return true;
    }
    void releaseResources() override {}

    int repaints = 0;
};
} // namespace tarnel::test
