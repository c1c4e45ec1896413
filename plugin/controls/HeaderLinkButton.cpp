/*
 * Draws the chain-link toggle: resized builds two rounded brackets and a bar around the button's
 * centre, and paintButton strokes all three in white with an alpha taken from the button state.
 */
#include "plugin/controls/HeaderLinkButton.h"

using namespace juce;

namespace
{
// An open bracket 7.7 wide and 5.5 tall between the columns x and tipX, opening towards x.
Path chainLink (float x, float tipX, float cy)
{
    Path link;
    // The open side leaves a gap of 3.3 between cy - 1.65 and cy + 1.65, which the bar passes
    // through.
    link.startNewSubPath (x, cy - 1.65f);
    link.lineTo (x, cy - 2.75f);
    link.lineTo (tipX, cy - 2.75f);
    link.lineTo (tipX, cy + 2.75f);
    link.lineTo (x, cy + 2.75f);
    link.lineTo (x, cy + 1.65f);
    return link.createPathWithRoundedCorners (2.2f);
}
} // namespace

HeaderLinkButton::HeaderLinkButton() = default;

HeaderLinkButton::~HeaderLinkButton() = default;

void HeaderLinkButton::resized()
{
    // The figure spans x0 + 1.1 to x0 + 20.9, whose middle, x0 + 11, is the button's horizontal
    // centre.
    const auto x0 = static_cast<float> (getWidth()) / 2.0f - 11.0f;
    const auto cy = static_cast<float> (getHeight()) / 2.0f;

    leftLink = chainLink (x0 + 8.8f, x0 + 1.1f, cy);
    rightLink = chainLink (x0 + 13.2f, x0 + 20.9f, cy);
    linkBar.clear();
    // The bar, from 6.6 to 15.4, reaches into both brackets' open sides, joining the two links.
    linkBar.startNewSubPath (x0 + 6.6f, cy);
    linkBar.lineTo (x0 + 15.4f, cy);
    strokeType = PathStrokeType (1.1f, PathStrokeType::curved, PathStrokeType::rounded);
}

void HeaderLinkButton::paintButton (Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Alpha 0.3 at rest and 0.55 under the mouse; pressed or on overrides both with 1.
    auto alpha = shouldDrawButtonAsHighlighted ? 0.55f : 0.3f;

    if (shouldDrawButtonAsDown || getToggleState())
        alpha = 1.0f;

    g.setColour (Colours::white.withAlpha (alpha));
    g.strokePath (leftLink, strokeType);
    g.strokePath (rightLink, strokeType);
    g.strokePath (linkBar, strokeType);
}
