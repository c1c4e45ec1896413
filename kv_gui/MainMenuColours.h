#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
// The fixed colours of the menu bar and its buttons.
struct MainMenuColours
{
    Colour gradientTop { 0xFF43464D };
    Colour gradientBottom { 0xFF252629 };
    // Content of a button whose toggle state is on.
    Colour latched { 0xFFD63232 };
    // Content of a button in its normal state; also the USB icon while nothing is attached.
    Colour normal { 0xFFB3B6BD };
    Colour disabled { 0xFF51565F };
    // The USB icon while a unit is attached.
    Colour usbConnected { 0xFF0092FF };
};
} // namespace juce
