#include "plugin/editor/PanelPainting.h"

namespace PanelPainting
{
juce::Colour modeColour (int compMode, juce::Colour otherwise)
{
    switch (compMode)
    {
        case 0: return juce::Colour (0xFF353535);
        case 1: return juce::Colour (0xFF404040);
        case 2: return juce::Colour (0xFF464646);
        default: return otherwise;
    }
}

void paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour)
{
    g.fillAll (colour);
    // The frame is one shape as large as the panel: the meters and the graph repaint small areas
    // many times a second, and those never reach its edges.
    if (! bounds.reduced (1).contains (g.getClipBounds()))
    {
        g.setColour (juce::Colours::black);
        g.drawRect (bounds.toFloat(), 1.0f);
    }
    g.setColour (juce::Colours::white);
    g.setFont (g.getCurrentFont().withHeight (15.0f));
}

void paintTitle (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colours::white);
    g.setFont (g.getCurrentFont().withHeight (12.0f));
    g.drawFittedText ("T  A  R  N  E  L", area, juce::Justification::centred, 1, 0.0f);
}
} // namespace PanelPainting
