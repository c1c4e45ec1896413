#pragma once

#include <juce_graphics/juce_graphics.h>

// A text a view paints behind its widgets, with its place and justification.
struct ViewCaption
{
    const char* text;
    juce::Rectangle<float> area;
    juce::Justification justification;
};

// In the current colour and font, shortened with an ellipsis when too long.
template <size_t N> void paintCaptions (juce::Graphics& g, const ViewCaption (&captions)[N])
{
    for (const auto& c : captions)
        g.drawText (c.text, c.area, c.justification, true);
}
