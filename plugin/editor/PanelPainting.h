#pragma once

#include <juce_graphics/juce_graphics.h>

// What every panel of a channel paints alike: its colour, which follows the compressor mode, its
// black frame and the product's name under the logo.
namespace PanelPainting
{
// The panel colour of a compressor mode; a mode the unit does not have keeps the current one.
juce::Colour modeColour (int compMode, juce::Colour otherwise);

// Fills the panel and frames it, then leaves white 15-px text set for its captions.
void paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour);

// The spaced-out product name, in white 12-px text.
void paintTitle (juce::Graphics& g, juce::Rectangle<int> area);
} // namespace PanelPainting
