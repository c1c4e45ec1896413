/*
 * Builds the vector artwork as JUCE paths and serialises it: the logo, the icons and the pieces of
 * a slanted segment digit. Strokes are turned into filled outlines by stroked, and closed shapes
 * are made by polygon, so every result is a path that is only filled. pathData writes any path in
 * JUCE's binary path-stream form.
 */
#include "Artwork.h"

namespace artwork
{
namespace
{
using juce::Path;
using juce::PathStrokeType;
using Pt = juce::Point<float>;

// Turns a centre line into the filled outline of a stroke with curved joins and round ends, so
// drawing the result needs no stroke settings.
Path stroked (const Path& centreLine, float width)
{
    Path outline;
    PathStrokeType (width, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (outline, centreLine);
    return outline;
}

// The first point starts the subpath, the rest extend it, and the shape is closed back to the
// first point.
Path polygon (std::initializer_list<Pt> points)
{
    Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    p.closeSubPath();
    return p;
}

// The maker's mark: a ring around a geometric K, beside the name in widely spaced black capitals.
Path markAndName (const juce::File& letterFont)
{
    Path logo;
    Path ring;
    ring.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
    // The 100-unit ring stroked 9 wide reaches from -4.5 to 104.5.
    logo.addPath (stroked (ring, 9.0f));

    // The stem runs at x 36 from 25 to 75, and both arms meet it at (42, 50).
    Path k;
    k.startNewSubPath (36.0f, 25.0f);
    k.lineTo (36.0f, 75.0f);
    k.startNewSubPath (66.0f, 25.0f);
    k.lineTo (42.0f, 50.0f);
    k.lineTo (66.0f, 75.0f);
    logo.addPath (stroked (k, 10.0f));

    juce::MemoryBlock fontData;
    // If the font file cannot be read, the logo is the mark alone, without the name.
    if (letterFont.loadFileAsData (fontData))
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
        juce::Font font (typeface);
        font.setHeight (96.0f);
        font.setExtraKerningFactor (0.16f);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "KORVANE", 0.0f, 0.0f);
        Path name;
        glyphs.createPath (name);
        // Cap height matched to the ring's inner letter, baseline on the ring's lower stroke.
        const auto bounds = name.getBounds();
        // The whole text is scaled to 66 units tall, e.g. by 0.825 for a text 80 high, after
        // moving its corner to the origin; it is then placed at (128, 17).
        const float scale = 66.0f / bounds.getHeight();
        name.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()).scaled (scale).translated (128.0f, 17.0f));
        logo.addPath (name);
    }
    // Non-zero winding fills overlapping pieces as one shape instead of leaving holes where they
    // overlap.
    logo.setUsingNonZeroWinding (true);
    return logo;
}
} // namespace

Path drawLogo (const juce::File& letterFont)
{
    return markAndName (letterFont);
}

Path drawIcon (Icon icon)
{
    // Drawn on a 24 x 24 grid with one stroke weight, as a set.
    constexpr float weight = 2.4f;
    // Maps x to 24 - x, mirroring within the 24-unit grid, so the redo and next icons reuse the
    // undo and previous shapes.
    const auto mirrored = juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f);
    switch (icon)
    {
        case Icon::menu:
        {
            Path p;
            for (int i = 0; i < 3; ++i)
                p.addRoundedRectangle (3.0f, 4.8f + 6.0f * (float)i, 18.0f, 2.6f, 1.3f);
            return p;
        }
        case Icon::undo:
        case Icon::redo:
        {
            Path line;
            // Undo: a line from 6.5 to 13.5 at y 8, a clockwise half circle of radius 5.75 down
            // the right side to (13.5, 19.5), a line back left to x 8, and an arrowhead at (6.5,
            // 8).
            line.startNewSubPath (6.5f, 8.0f);
            line.lineTo (13.5f, 8.0f);
            line.addCentredArc (13.5f, 13.75f, 5.75f, 5.75f, 0.0f, 0.0f, juce::MathConstants<float>::pi, false);
            line.lineTo (8.0f, 19.5f);
            line.startNewSubPath (10.5f, 4.0f);
            line.lineTo (6.5f, 8.0f);
            line.lineTo (10.5f, 12.0f);
            auto p = stroked (line, weight);
            if (icon == Icon::redo)
                p.applyTransform (mirrored);
            return p;
        }
        case Icon::usb:
        {
            Path lines;
            lines.startNewSubPath (12.0f, 19.0f);
            lines.lineTo (12.0f, 5.5f);
            lines.startNewSubPath (12.0f, 16.0f);
            lines.lineTo (7.0f, 12.5f);
            lines.lineTo (7.0f, 10.0f);
            lines.startNewSubPath (12.0f, 13.5f);
            lines.lineTo (17.0f, 10.5f);
            lines.lineTo (17.0f, 8.5f);
            // A thinner 1.7 weight, with the filled tip, circles and square added on top of it.
            auto p = stroked (lines, 1.7f);
            p.addPath (polygon ({ { 12.0f, 1.5f }, { 15.0f, 6.3f }, { 9.0f, 6.3f } }));
            p.addEllipse (9.6f, 18.6f, 4.8f, 4.8f);
            p.addEllipse (5.1f, 6.8f, 3.8f, 3.8f);
            p.addRectangle (15.2f, 5.4f, 3.6f, 3.6f);
            return p;
        }
        case Icon::previous:
        case Icon::next:
        {
            Path line;
            // A left-pointing chevron; next uses the same chevron mirrored.
            line.startNewSubPath (15.0f, 4.5f);
            line.lineTo (8.0f, 12.0f);
            line.lineTo (15.0f, 19.5f);
            auto p = stroked (line, 2.8f);
            if (icon == Icon::next)
                p.applyTransform (mirrored);
            return p;
        }
    }
    // Returns an empty path; it is reached only for a value that is none of the enumerators.
    return {};
}

std::vector<Path> drawDigitSegments()
{
    // A slanted sixteen-segment cell, 10 x 18 units, pieces in this order: top left, top right,
    // upper right, lower right, bottom right, bottom left, lower left, upper left, middle left,
    // middle right, the four diagonals and two centre bars (upper-left diagonal, upper centre,
    // upper-right diagonal, lower-left diagonal, lower centre, lower-right diagonal), decimal point.
    constexpr float t = 1.8f;  // segment thickness
    constexpr float g = 0.35f; // gap between neighbours
    // The outer edges sit at 0 and 10 across, and at 0 and 18 down, because the centre lines are
    // inset by half a thickness.
    constexpr float h = t * 0.5f;
    constexpr float left = h, right = 10.0f - h, mid = 5.0f;
    constexpr float top = h, middle = 9.0f, bottom = 18.0f - h;

    // A hexagon with pointed ends, shortened by g at each end, so two pieces that meet leave a 0.7
    // gap between them.
    auto horizontal = [&] (float x0, float x1, float y)
    {
        return polygon (
            { { x0 + g, y }, { x0 + g + h, y - h }, { x1 - g - h, y - h }, { x1 - g, y }, { x1 - g - h, y + h }, { x0 + g + h, y + h } });
    };
    auto vertical = [&] (float x, float y0, float y1)
    {
        return polygon (
            { { x, y0 + g }, { x + h, y0 + g + h }, { x + h, y1 - g - h }, { x, y1 - g }, { x - h, y1 - g - h }, { x - h, y0 + g + h } });
    };
    // A band with horizontal ends ±0.99 (0.55 × 1.8) around its end points.
    auto diagonal = [&] (Pt from, Pt to)
    {
        const float w = t * 0.55f;
        return polygon ({ from.translated (-w, 0.0f), from.translated (w, 0.0f), to.translated (w, 0.0f), to.translated (-w, 0.0f) });
    };
    // 2.07: pulls the diagonals' ends away from the corners and the centre so they clear the
    // straight pieces.
    const float in = t * 1.15f;

    std::vector<Path> pieces {
        horizontal (left, mid, top),
        horizontal (mid, right, top),
        vertical (right, top, middle),
        vertical (right, middle, bottom),
        horizontal (mid, right, bottom),
        horizontal (left, mid, bottom),
        vertical (left, middle, bottom),
        vertical (left, top, middle),
        horizontal (left, mid, middle),
        horizontal (mid, right, middle),
        diagonal ({ left + in, top + in }, { mid - in, middle - in }),
        vertical (mid, top, middle),
        diagonal ({ right - in, top + in }, { mid + in, middle - in }),
        diagonal ({ left + in, bottom - in }, { mid - in, middle + in }),
        vertical (mid, middle, bottom),
        diagonal ({ right - in, bottom - in }, { mid + in, middle + in }),
    };
    Path point;
    // A 1.8-unit dot to the right of the cell's 10-unit width, near its bottom.
    point.addEllipse (10.9f, 16.2f, 1.8f, 1.8f);
    pieces.push_back (point);

    // Maps (x, y) to (x - 0.1 y + 1.8, y), so the top row moves 1.8 to the right and the bottom
    // row (y 18) stays put, slanting the digit forward.
    const auto slant = juce::AffineTransform (1.0f, -0.1f, 1.8f, 0.0f, 1.0f, 0.0f);
    for (auto& p : pieces)
        p.applyTransform (slant);
    return pieces;
}

juce::MemoryBlock pathData (const Path& path)
{
    juce::MemoryOutputStream out;
    // The binary form is readable by Path::loadPathFromStream.
    path.writePathToStream (out);
    return out.getMemoryBlock();
}
} // namespace artwork
