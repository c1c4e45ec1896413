/*
 * Keeps the three content colours from the menu colour set and chooses one for drawing from the
 * enabled and toggle states.
 */
#include "kv_gui/MenuBarButton.h"

namespace juce
{
MenuBarButton::MenuBarButton()
    : Button ("MenuBarButton")
{
}

void MenuBarButton::setColours (const MainMenuColours& colours)
{
    normalColour = colours.normal;
    onColour = colours.latched;
    disabledColour = colours.disabled;
    repaint();
}

Colour MenuBarButton::getContentColour() const
{
    if (! isEnabled())
        return disabledColour;
    return getToggleState() ? onColour : normalColour;
}
} // namespace juce
