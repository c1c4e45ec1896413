#include "kv_gui/InnerShadowCache.h"

namespace juce
{
namespace
{
bool isEmptyIn (const Image::BitmapData& data, Rectangle<int> r)
{
    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        const auto* line = data.getLinePointer (y);
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (line[x * data.pixelStride] != 0)
                return false;
    }
    return true;
}

// The rectangle of zeros around the middle of the mask: as far as the middle row and the middle
// column run in zeros, when every pixel in that span is zero (a shape with no such rectangle gets
// none, and the whole mask is drawn).
Rectangle<int> emptyMiddleOf (const Image& mask)
{
    const Image::BitmapData data (mask, Image::BitmapData::readOnly);
    const int cx = data.width / 2, cy = data.height / 2;
    const auto at = [&data] (int x, int y) { return data.getLinePointer (y)[x * data.pixelStride]; };
    if (at (cx, cy) != 0)
        return {};

    int left = cx, right = cx, top = cy, bottom = cy;
    while (left > 0 && at (left - 1, cy) == 0)
        --left;
    while (right < data.width - 1 && at (right + 1, cy) == 0)
        ++right;
    while (top > 0 && at (cx, top - 1) == 0)
        --top;
    while (bottom < data.height - 1 && at (cx, bottom + 1) == 0)
        ++bottom;

    const auto middle = Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    return isEmptyIn (data, middle) ? middle : Rectangle<int>();
}
} // namespace

void InnerShadowCache::makeMask (const Path& path, const FigmaShadow& shadow)
{
    made = true;
    maskPath = path;
    maskShadow = shadow;
    maskArea = shadow.maskArea (path);
    shade = {};
    emptyMiddle = {};
    onScreen.invalidate();

    // Too small to shade: drawn as nothing, as the direct painter draws it.
    if (maskArea.getWidth() < 3 || maskArea.getHeight() < 3)
        return;

    const auto mask = shadow.createMask (path, maskArea);
    emptyMiddle = emptyMiddleOf (mask) + maskArea.getPosition();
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

    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    if (! emptyMiddle.isEmpty())
        g.excludeClipRegion (emptyMiddle);
    onScreen.draw (g, maskArea, [this] (Graphics& kept) { kept.drawImageAt (shade, maskArea.getX(), maskArea.getY()); });
}
} // namespace juce
