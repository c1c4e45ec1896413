/*
 * Keeps an icon path and the rectangle it is drawn into. setContentHeight fits the path's bounds
 * into a centred strip, resized recentres that rectangle, and paintButton scales the path into it,
 * smaller while pressed. A path with zero width or height is never fitted or drawn.
 */
#include "kv_gui/MenuBarShapeButton.h"

namespace juce
{
bool MenuBarShapeButton::hasDrawableShape() const
{
    const auto bounds = shape.getBounds();
    return bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f;
}

void MenuBarShapeButton::setShape (const Path& newShape)
{
    const bool hadShape = hasDrawableShape();
    const float oldHeight = contentArea.getHeight();
    shape = newShape;

    if (hadShape)
    {
        // The replacement keeps the old icon's height, refitted to its own proportions.
        setContentHeight (oldHeight);
        return;
    }
    // The first icon sits at its own path coordinates until resized() or setContentHeight() places
    // it.
    contentArea = shape.getBounds();
}

void MenuBarShapeButton::setContentHeight (float height)
{
    if (! hasDrawableShape())
        return;

    // The icon is fitted, proportions kept, into a strip of the given height across the middle
    // of the button, with the same margin on every side.
    const float margin = (static_cast<float> (getHeight()) - height) / 2.0f;
    // Example: in a 100x40 button a height of 24 gives margin 8, so the strip is 84x24 at (8, 8).
    const Rectangle<float> target (margin, margin, jmax (0.0f, static_cast<float> (getWidth()) - 2.0f * margin), jmax (0.0f, height));
    contentArea = RectanglePlacement (RectanglePlacement::centred).appliedTo (shape.getBounds(), target);
    repaint();
}

int MenuBarShapeButton::getContentWidthForHeight (float height)
{
    if (! hasDrawableShape())
        return 0;
    const auto bounds = shape.getBounds();
    // Proportional width, truncated: a 30x20 path at height 24 needs 36.
    return static_cast<int> (bounds.getWidth() * height / bounds.getHeight());
}

void MenuBarShapeButton::resized()
{
    if (! hasDrawableShape())
        return;
    // Only recentred, not refitted: the size stays until setContentHeight is called again.
    contentArea = contentArea.withCentre (getLocalBounds().toFloat().getCentre());
    repaint();
}

void MenuBarShapeButton::paintButton (Graphics& g, bool, bool down)
{
    auto area = contentArea;
    if (down)
        area = area.reduced (area.getWidth() * pressedShrink, area.getHeight() * pressedShrink);

    if (! hasDrawableShape() || area.isEmpty())
        return;

    g.setColour (getContentColour());
    g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}
} // namespace juce
