#include "kv_gui/DevicePixelLayer.h"

namespace juce
{
namespace
{
// The renderer keeps its transform to itself; a pointer to that member, taken through a class
// derived from it, reads it without reaching past what the class declares.
struct RendererTransform : public LowLevelGraphicsSoftwareRenderer
{
    static AffineTransform of (LowLevelGraphicsSoftwareRenderer& renderer)
    {
        auto& stack = renderer.*(&RendererTransform::stack);
        return stack->transform.getTransform();
    }
};

// The smallest rectangle holding every pixel that is not fully transparent.
Rectangle<int> boundsOfDrawnPixels (const Image& image)
{
    const Image::BitmapData data (image, Image::BitmapData::readOnly);
    int left = data.width, right = 0, top = data.height, bottom = 0;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
            {
                left = jmin (left, x);
                right = jmax (right, x + 1);
                top = jmin (top, y);
                bottom = jmax (bottom, y + 1);
            }
    return left < right ? Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : Rectangle<int>();
}

bool isEmptyIn (const Image::BitmapData& data, Rectangle<int> r)
{
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                return false;
    return true;
}

// The rectangle of fully transparent pixels around an image's middle: as far as its middle row and
// middle column run transparent, when every pixel in that span is; empty when there is none.
Rectangle<int> emptyMiddleOf (const Image& image)
{
    const Image::BitmapData data (image, Image::BitmapData::readOnly);
    const int cx = data.width / 2, cy = data.height / 2;
    const auto isEmptyAt = [&data] (int x, int y) { return data.getPixelColour (x, y).getAlpha() == 0; };
    if (data.width == 0 || data.height == 0 || ! isEmptyAt (cx, cy))
        return {};

    int left = cx, right = cx, top = cy, bottom = cy;
    while (left > 0 && isEmptyAt (left - 1, cy))
        --left;
    while (right < data.width - 1 && isEmptyAt (right + 1, cy))
        ++right;
    while (top > 0 && isEmptyAt (cx, top - 1))
        --top;
    while (bottom < data.height - 1 && isEmptyAt (cx, bottom + 1))
        ++bottom;

    const auto middle = Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    return isEmptyIn (data, middle) ? middle : Rectangle<int>();
}
} // namespace

bool DevicePixelLayer::deviceTransformOf (Graphics& g, AffineTransform& transform)
{
    auto* renderer = dynamic_cast<LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return false;
    transform = RendererTransform::of (*renderer);
    return true;
}

void DevicePixelLayer::draw (Graphics& g, Rectangle<int> area, const std::function<void (Graphics&)>& paintContent)
{
    AffineTransform device;
    // Rotated or sheared drawing has no pixel grid to keep the content on.
    if (! deviceTransformOf (g, device) || device.mat01 != 0.0f || device.mat10 != 0.0f)
    {
        paintContent (g);
        return;
    }

    const auto onScreen = area.toFloat().transformedBy (device).getSmallestIntegerContainer();
    if (onScreen.isEmpty())
        return;

    // The same content lands on the same pixels wherever the whole pixels of the offset put it.
    const auto withinPixel = device.translated (static_cast<float> (-onScreen.getX()), static_cast<float> (-onScreen.getY()));
    if (pixels.isNull() || keptArea != area || keptTransform != withinPixel || pixels.getBounds() != onScreen.withZeroOrigin())
    {
        keptArea = area;
        keptTransform = withinPixel;
        pixels = Image (Image::ARGB, onScreen.getWidth(), onScreen.getHeight(), true);
        {
            Graphics kept (pixels);
            kept.addTransform (withinPixel);
            kept.reduceClipRegion (area);
            paintContent (kept);
        }
        drawnArea = boundsOfDrawnPixels (pixels);
        emptyMiddle = emptyMiddleOf (pixels);
    }

    // Only the part within the clip that holds anything drawn is handed to the renderer: it prepares
    // a clip for every row of the image it is given, and a repaint often needs a few rows of a tall
    // one, or a column beside what was drawn.
    const auto clipOnScreen = g.getClipBounds().toFloat().transformedBy (device).getSmallestIntegerContainer();
    const auto visible = clipOnScreen.getIntersection (drawnArea + onScreen.getPosition());
    if (visible.isEmpty())
        return;

    // Drawn back through the inverse of the context's transform, the pixels land one to one. The
    // renderer copies pixels only for an offset a little above a whole pixel, never just below, as
    // rounding could leave it: a sixty-fourth of a pixel keeps it above, and the copy rounds it off.
    const auto drawPart = [&] (Rectangle<int> part)
    {
        constexpr float aboveWhole = 1.0f / 64.0f;
        g.drawImageTransformed (
            part == onScreen ? pixels : pixels.getClippedImage (part - onScreen.getPosition()),
            AffineTransform::translation (static_cast<float> (part.getX()) + aboveWhole, static_cast<float> (part.getY()) + aboveWhole)
                .followedBy (device.inverted()));
    };

    // Blending an empty pixel changes nothing but costs as much as any other, so a large empty
    // middle, as a frame of shadow has, is left out and the band around it drawn in a few parts.
    const auto hole = visible.getIntersection (emptyMiddle + onScreen.getPosition());
    const auto size = [] (Rectangle<int> r) { return static_cast<int64> (r.getWidth()) * r.getHeight(); };
    if (size (hole) * 4 < size (visible))
    {
        drawPart (visible);
        return;
    }
    RectangleList<int> parts (visible);
    parts.subtract (hole);
    for (const auto& part : parts)
        drawPart (part);
}
} // namespace juce
