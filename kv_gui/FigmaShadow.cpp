/*
 * Draws an inner shadow for a path. A single-channel mask is made white outside the offset path
 * and over a band of the spread inside its edge, then blurred by a two-pass stack blur. The mask
 * is filled with the shadow colour through a clip to the path. The clip is grown by radius +
 * spread + 1 so pixels just outside it still feed the blur.
 */
#include "kv_gui/FigmaShadow.h"

#include <array>
#include <vector>

namespace juce
{
namespace
{
constexpr int maxBlurRadius = 254;

// StackBlur divides each weighted sum by (r + 1)^2 as a multiply and a shift: the shift is the
// smallest that keeps the multiplier above 256, the multiplier the quotient rounded up.
struct BlurTables
{
    std::array<uint32, maxBlurRadius + 1> mul {};
    std::array<uint32, maxBlurRadius + 1> shr {};

    constexpr BlurTables()
    {
        for (int r = 0; r <= maxBlurRadius; ++r)
        {
            const uint64 divisor = (uint64)(r + 1) * (uint64)(r + 1);
            uint32 shift = 0;
            while (((uint64)1 << shift) <= divisor * 256)
                ++shift;
            // Example for r = 2: the divisor is 9, the smallest shift with 2^shift above 2304 is
            // 12, and mul = ceil(4096 / 9) = 456; the largest sum, 255 x 9 = 2295, gives 2295 x
            // 456 >> 12 = 255.
            mul[(size_t)r] = (uint32)((((uint64)1 << shift) + divisor - 1) / divisor);
            shr[(size_t)r] = shift;
        }
    }
};

constexpr BlurTables blurTables;

// One line of the blur: 2r + 1 weights rising to r + 1 at the centre; pixels beyond the ends
// repeat the end pixel. Sums reach 255 x (r + 1)^2 and are multiplied in 64 bits.
void blurLine (uint8* line, int length, int step, int r, std::vector<uint8>& stack)
{
    const int div = 2 * r + 1;
    const uint64 mul = blurTables.mul[(size_t)r];
    const uint32 shr = blurTables.shr[(size_t)r];
    const int last = length - 1;

    auto at = [&] (int i) -> uint8& { return line[(ptrdiff_t)i * step]; };

    uint64 sum = 0, sumIn = 0, sumOut = 0;
    // The stack holds the 2r + 1 window; its left half and centre start as copies of the first
    // pixel, weighted 1 to r + 1, and sumOut holds their plain sum.
    for (int i = 0; i <= r; ++i)
    {
        stack[(size_t)i] = at (0);
        sum += (uint64)at (0) * (uint64)(i + 1);
        sumOut += at (0);
    }
    // The right half takes the next r pixels, clamped to the last for short lines, weighted r down
    // to 1 and summed into sumIn.
    for (int i = 1; i <= r; ++i)
    {
        const uint8 p = at (jmin (i, last));
        stack[(size_t)(i + r)] = p;
        sum += (uint64)p * (uint64)(r + 1 - i);
        sumIn += p;
    }

    int sp = r;
    int next = jmin (r, last);
    for (int x = 0; x < length; ++x)
    {
        // Writes in place; the pixel read below lies ahead of x and is still unblurred, except on
        // the final step, after which the sums are no longer used.
        at (x) = (uint8)((sum * mul) >> shr);
        sum -= sumOut;

        // start is the oldest entry, which leaves the window and is replaced by the incoming
        // pixel.
        int start = sp + div - r;
        if (start >= div)
            start -= div;
        sumOut -= stack[(size_t)start];

        if (next < last)
            ++next;
        stack[(size_t)start] = at (next);
        sumIn += at (next);
        sum += sumIn;

        // Moving the centre shifts one pixel from the rising half of the weights to the falling
        // half.
        if (++sp >= div)
            sp = 0;
        sumOut += stack[(size_t)sp];
        sumIn -= stack[(size_t)sp];
    }
}
} // namespace

void FigmaShadow::stackBlur (uint8* pixels, int width, int height, int lineStride, int pixelStride, int radius)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Radii below 2 are raised to 2, and the tables end at 254.
    const int r = jlimit (2, maxBlurRadius, radius);
    std::vector<uint8> stack ((size_t)(2 * r + 1));
    // Rows are blurred first, then columns, so each pixel is blurred in both directions.
    for (int y = 0; y < height; ++y)
        blurLine (pixels + (ptrdiff_t)y * lineStride, width, pixelStride, r, stack);
    for (int x = 0; x < width; ++x)
        blurLine (pixels + (ptrdiff_t)x * pixelStride, height, lineStride, r, stack);
}

Rectangle<int> FigmaShadow::maskArea (const Path& path) const
{
    // Example: path bounds (10, 10, 20, 20), offset (4, 4), radius 3 and spread 1 give k = 5, and
    // the union of (5, 5, 30, 30) and (9, 9, 30, 30) is (5, 5, 34, 34).
    const int k = radius + spread + 1;
    const auto bounds = path.getBounds().getSmallestIntegerContainer();
    return bounds.expanded (k).getUnion (bounds.translated (offset.x, offset.y).expanded (k));
}

void FigmaShadow::drawInnerShadowForPath (Graphics& g, const Path& path) const
{
    const int k = radius + spread + 1;
    const auto area = maskArea (path).getIntersection (g.getClipBounds().expanded (k));
    // A mask narrower or shorter than 3 pixels is not drawn.
    if (area.getWidth() < 3 || area.getHeight() < 3)
        return;

    const auto mask = createMask (path, area);
    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    g.setColour (colour);
    // With the last argument true, the mask's levels act as alpha for the current colour.
    g.drawImageAt (mask, area.getX(), area.getY(), true);
}

Image FigmaShadow::createMask (const Path& path, Rectangle<int> area) const
{
    Image mask (Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        const auto shift = AffineTransform::translation ((float)(offset.x - area.getX()), (float)(offset.y - area.getY()));
        Path outside;
        outside.addRectangle (0.0f, 0.0f, (float)area.getWidth(), (float)area.getHeight());
        outside.addPath (path, shift);
        // Even-odd filling leaves the rectangle white everywhere except inside the offset path.
        outside.setUsingNonZeroWinding (false);

        Graphics mg (mask);
        mg.setColour (Colours::white);
        mg.fillPath (outside);
        // Stroking the edge 2 x spread wide whitens spread pixels inside it, which shrinks the
        // unlit hole; spreads below 2 skip this.
        if (spread >= 2)
            mg.strokePath (path, PathStrokeType ((float)(2 * spread), PathStrokeType::mitered, PathStrokeType::butt), shift);
    }

    if (radius > 0)
    {
        Image::BitmapData data (mask, Image::BitmapData::readWrite);
        stackBlur (data.data, data.width, data.height, data.lineStride, data.pixelStride, radius);
    }
    return mask;
}

} // namespace juce
