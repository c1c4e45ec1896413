/*
 * Draws one line of text in the content colour, centred and fitted to the button, with the font
 * height serving as the content height; a pressed button draws it pressedShrink smaller.
 */
#include "kv_gui/MenuBarTextButton.h"

namespace juce
{
namespace
{
Font makeFont (Typeface::Ptr typeface)
{
    if (typeface != nullptr)
        return Font (typeface).withHeight (MenuBarTextButton::defaultFontHeight);
    // Without a typeface the default bold font is used at the same height.
    return Font (MenuBarTextButton::defaultFontHeight, Font::bold);
}
} // namespace

MenuBarTextButton::MenuBarTextButton (Typeface::Ptr typeface)
    : font (makeFont (typeface))
{
}

void MenuBarTextButton::setText (const String& newText)
{
    text = newText;
    repaint();
}

void MenuBarTextButton::setContentHeight (float height)
{
    font.setHeight (height);
    repaint();
}

int MenuBarTextButton::getContentWidthForHeight (float height)
{
    // Measured on a copy so the font in use keeps its height; a width of 40.2 px gives 41.
    return static_cast<int> (std::ceil (font.withHeight (height).getStringWidthFloat (text)));
}

void MenuBarTextButton::resized()
{
    repaint();
}

void MenuBarTextButton::paintButton (Graphics& g, bool, bool down)
{
    g.setColour (getContentColour());
    g.setFont (down ? font.withHeight (font.getHeight() * (1.0f - pressedShrink)) : font);
    g.drawFittedText (text, getLocalBounds(), Justification::centred, 1);
}
} // namespace juce
