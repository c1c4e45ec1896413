#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
// A blurred shadow painted inside a path, as if the shape were cut into the surface: darkest along
// the edges facing away from the offset, fading inwards over about the blur radius.
struct FigmaShadow
{
    Colour colour;
    Point<int> offset;
    int radius = 0; // blur radius in pixels; 0 or less: a hard edge
    int spread = 0; // how far the shadow reaches into the shape before the blur; used from 2

    // Paints the shadow inside the path; g's state is the same afterwards. Draw it last, over the
    // content that the path outlines.
    void drawInnerShadowForPath (Graphics& g, const Path& path) const;

    // Where the mask for the path lies when nothing clips it: the path's bounds and their copy
    // moved by the offset, each widened by the blur's reach.
    Rectangle<int> maskArea (const Path& path) const;

    // The blurred mask over an area: the shadow's strength at each pixel. It depends only on the
    // path and the shadow, so a painter may keep it for as long as both stay the same.
    Image createMask (const Path& path, Rectangle<int> area) const;

    bool operator== (const FigmaShadow& other) const noexcept
    {
        return colour == other.colour && offset == other.offset && radius == other.radius && spread == other.spread;
    }
    bool operator!= (const FigmaShadow& other) const noexcept { return ! operator== (other); }

    // StackBlur of one 8-bit channel in place, rows then columns, radius clamped to 2..254.
    // Rows are lineStride bytes apart and pixels pixelStride bytes apart.
    static void stackBlur (uint8* pixels, int width, int height, int lineStride, int pixelStride, int radius);
};
} // namespace juce
