#pragma once

#include "kv_gui/MainMenuColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// A button of the menu bar: it draws only its content (an icon or a short text) in the colour of
// its state, shrinks the content a little while pressed, and can size its content to a height and
// tell the width the content then needs, so the bar lays itself out from its height alone.
class MenuBarButton : public Button
{
public:
    // The fraction of the content's width and height given up on each side while pressed.
    static constexpr float pressedShrink = 0.04f;

    MenuBarButton();

    virtual void setColours (const MainMenuColours& colours);
    virtual void setContentHeight (float height) = 0;
    virtual int getContentWidthForHeight (float height) = 0;

    // The colour the content is drawn in now: disabled (the button or a parent) wins over the
    // toggle state, which wins over the normal colour.
    Colour getContentColour() const;

protected:
    Colour normalColour, onColour, disabledColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarButton)
};
} // namespace juce
