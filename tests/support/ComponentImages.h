#pragma once

#include "kv_gui/KvMainMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnel::test
{
// The component as it paints itself, at its own size, on a transparent background.
juce::Image render (juce::Component& component);

// The smallest rectangle holding every pixel that is not fully transparent; empty for none.
juce::Rectangle<int> inkBounds (const juce::Image& image);

// The colour of the pixel in the middle of the image.
juce::Colour centreColour (const juce::Image& image);

// Stand-in icons: a filled square and a filled rectangle twice as wide as high.
juce::Path squareIcon();
juce::Path wideIcon();

// The menu bar with stand-in icons (squares) and the default bold font.
juce::KvMainMenu::Artwork standInMenuArtwork();
} // namespace tarnel::test
