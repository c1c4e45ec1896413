#include "kv_gui/InnerShadowCache.h"

#include <cmath>

namespace juce
{
void InnerShadowCache::makeMask (const Path& path, const FigmaShadow& shadow)
{
    made = true;
    maskPath = path;
    maskShadow = shadow;
    maskArea = shadow.maskArea (path);
    shade = {};
    onScreen.invalidate();

    // Too small to shade: drawn as nothing, as the direct painter draws it.
    if (maskArea.getWidth() < 3 || maskArea.getHeight() < 3)
        return;

    const auto mask = shadow.createMask (path, maskArea);
    shade = Image (Image::ARGB, mask.getWidth(), mask.getHeight(), true);
    Graphics g (shade);
    g.setColour (shadow.colour);
    g.drawImageAt (mask, 0, 0, true);
}

void InnerShadowCache::draw (Graphics& g, const Path& path, const FigmaShadow& shadow)
{
    if (! made || shadow != maskShadow || path != maskPath)
        makeMask (path, shadow);

    if (shade.isNull())
        return;

    // The shape's clip is applied where the kept pixels are made: a paint then copies them through
    // the plain clip it is given, instead of building the shape's clip for every row on every paint.
    onScreen.draw (g,
                   maskArea,
                   [this] (Graphics& kept)
                   {
                       Graphics::ScopedSaveState state (kept);
                       kept.reduceClipRegion (maskPath);
                       kept.drawImageAt (shade, maskArea.getX(), maskArea.getY());
                   });
}

Rectangle<float> InnerShadowCache::outlineOnPixels (Rectangle<int> area, const AffineTransform& device)
{
    if (device.mat01 != 0.0f || device.mat10 != 0.0f || device.getDeterminant() == 0.0f)
        return area.toFloat();

    // The transform's offset depends on the region being repainted, and the way back rounds a little
    // differently for each: edges are kept to a 256th of a unit, so the same pixels give the same
    // outline, and the blurred mask is kept instead of made again on most paints.
    const auto onGrid = [] (float v) { return std::round (v * 256.0f) / 256.0f; };
    const auto snapped = area.toFloat().transformedBy (device).getSmallestIntegerContainer().toFloat().transformedBy (device.inverted());
    return Rectangle<float>::leftTopRightBottom (onGrid (snapped.getX()),
                                                 onGrid (snapped.getY()),
                                                 onGrid (snapped.getRight()),
                                                 onGrid (snapped.getBottom()));
}

void InnerShadowCache::drawInside (Graphics& g, Rectangle<int> area, const FigmaShadow& shadow)
{
    AffineTransform device;
    Path path;
    path.addRectangle (DevicePixelLayer::deviceTransformOf (g, device) ? outlineOnPixels (area, device) : area.toFloat());
    draw (g, path, shadow);
}
} // namespace juce
