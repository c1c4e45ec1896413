/*
 * Builds the look: fixed menu and button colours, and one regular typeface made once and handed
 * out for every font request. The bold typeface is made anew on each call, for callers that keep
 * it.
 */
#include "kv_gui/KorvaneLookAndFeel.h"

#include "BinaryData.h"
#include "FontBinaryData.h"

namespace juce
{
KorvaneLookAndFeel::KorvaneLookAndFeel()
    : latoRegular (createLatoRegular())
{
    // Set on this look-and-feel only, for the components that use it.
    setColour (PopupMenu::backgroundColourId, Colour (popupMenuBackground));
    setColour (PopupMenu::highlightedBackgroundColourId, Colour (popupMenuHighlight));
    setColour (TextButton::buttonColourId, Colour (textButtonBackground));
}

KorvaneLookAndFeel::~KorvaneLookAndFeel() = default;

Typeface::Ptr KorvaneLookAndFeel::getTypefaceForFont (const Font&)
{
    return latoRegular;
}

Typeface::Ptr KorvaneLookAndFeel::createLatoRegular()
{
    return Typeface::createSystemTypefaceFor (BinaryData::LatoRegular_ttf, (size_t)BinaryData::LatoRegular_ttfSize);
}

Typeface::Ptr KorvaneLookAndFeel::createLatoBold()
{
    return Typeface::createSystemTypefaceFor (FontBinaryData::LatoBold_ttf, (size_t)FontBinaryData::LatoBold_ttfSize);
}
} // namespace juce
