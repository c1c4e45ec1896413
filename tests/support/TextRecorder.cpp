/*
 * Records each line of text as the software renderer draws it, and which later drawing touches it.
 * Each glyph call works out where the glyph's outline lands in device pixels, then either extends
 * the open line or starts a new one. Each fill, path, image or line call goes through watch, which
 * copies the pixels it may reach, lets the renderer draw, and compares the two. Any such call
 * closes the open line. linesOf paints a whole component this way, and faultsOf turns the lines
 * into sentences.
 */
#include "support/TextRecorder.h"

using namespace juce;

namespace tarnel::test
{
namespace
{
// By how many levels the most changed channel of a pixel differs between two images.
int largestChange (const Image::BitmapData& before, const Image::BitmapData& after, Point<int> at)
{
    // Alpha is left out. For example, colours (10, 200, 30) and (12, 150, 30) differ by 50 levels.
    const auto a = before.getPixelColour (at.x, at.y);
    const auto b = after.getPixelColour (at.x, at.y);
    const auto change = [] (uint8 p, uint8 q) { return std::abs (static_cast<int> (p) - static_cast<int> (q)); };
    return jmax (change (a.getRed(), b.getRed()), change (a.getGreen(), b.getGreen()), change (a.getBlue(), b.getBlue()));
}

// The renderer keeps its transform and clip to itself; a pointer to that member, taken through a
// class derived from it, reads them without reaching past what the class declares.
struct RendererState : public LowLevelGraphicsSoftwareRenderer
{
    static AffineTransform transformOf (LowLevelGraphicsSoftwareRenderer& renderer)
    {
        auto& stack = renderer.*(&RendererState::stack);
        return stack->transform.getTransform();
    }

    static Rectangle<int> clipOf (LowLevelGraphicsSoftwareRenderer& renderer)
    {
        auto& stack = renderer.*(&RendererState::stack);
        // A state with no clip region gives an empty rectangle, so a line's clip and the reach in
        // watch both come out empty.
        return stack->clip != nullptr ? stack->clip->getClipBounds() : Rectangle<int>();
    }
};

bool sameFont (const Font& a, const Font& b)
{
    // A bold run, a new size or a different squeeze all count as a new font, so each starts a new
    // line.
    return a.getTypefacePtr() == b.getTypefacePtr() && a.getHeight() == b.getHeight() && a.getHorizontalScale() == b.getHorizontalScale();
}
} // namespace

TextRecorder::TextRecorder (const Image& targetToUse, int marginToKeep, int levelsToAllow)
    : target (targetToUse),
      renderer (targetToUse),
      margin (marginToKeep),
      levels (levelsToAllow)
{
}

std::vector<TextRecorder::Line> TextRecorder::linesOf (Component& component, float scale, int margin, int levels)
{
    // Example: a 101x20 component at scale 1.5 gives 151.5x30, rounded out to 152x30. jmax keeps
    // an empty component at least 1x1.
    const auto size = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    Image image (Image::ARGB, jmax (1, size.getWidth()), jmax (1, size.getHeight()), true);
    TextRecorder recorder (image, margin, levels);
    {
        Graphics g (recorder);
        // The scale is set as a transform, so deviceTransform includes it and ink and clips are in
        // image pixels.
        g.addTransform (AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
    }
    return recorder.getLines();
}

StringArray TextRecorder::faultsOf (const std::vector<Line>& lines, int margin)
{
    StringArray faults;
    for (const auto& line : lines)
    {
        const auto what = "\"" + line.text + "\" at " + line.ink.toString();
        if (line.squeezed)
            faults.add (what + " is squeezed to fit");
        if (line.text.endsWith ("..."))
            faults.add (what + " is cut short");
        if (line.coveredBy.isNotEmpty())
            faults.add (what + " is covered by " + line.coveredBy + " drawn after it");
        // With margin 2 and clip (0, 0, 100, 20), the ink must fit inside (2, 2, 96, 16).
        if (! line.clip.reduced (margin).contains (line.ink))
            faults.add (what + " comes closer than " + String (margin) + " px to the edge of its area " + line.clip.toString());
    }
    return faults;
}

AffineTransform TextRecorder::deviceTransform()
{
    return RendererState::transformOf (renderer);
}

Rectangle<int> TextRecorder::deviceClip()
{
    return RendererState::clipOf (renderer);
}

juce_wchar TextRecorder::characterOf (const Font& font, int glyphNumber)
{
    auto* typeface = font.getTypefacePtr().get();
    auto& known = characters[typeface];
    // The first time a typeface is seen, glyph numbers are learned by laying out the printable
    // ASCII characters 33 to 126. Any other glyph comes back as '?', and so does space.
    if (known.empty())
    {
        String all;
        for (juce_wchar c = 33; c < 127; ++c)
            all += String::charToString (c);
        Array<int> glyphs;
        Array<float> offsets;
        font.getGlyphPositions (all, glyphs, offsets);
        // This pairs glyph i with character i. emplace keeps the first character when several
        // characters share a glyph number.
        for (int i = 0; i < glyphs.size(); ++i)
            known.emplace (glyphs[i], all[i]);
    }
    const auto found = known.find (glyphNumber);
    return found != known.end() ? found->second : '?';
}

void TextRecorder::drawGlyph (int glyphNumber, const AffineTransform& transform)
{
    const auto& font = getFont();
    const auto device = deviceTransform();
    const Point<float> origin (transform.getTranslationX(), transform.getTranslationY());

    Path outline;
    font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline);
    // Outlines come in units of the font height. Scaling by height (times the horizontal scale for
    // width), then the glyph's transform, then the device transform gives device pixels.
    const auto glyphToDevice =
        AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight()).followedBy (transform).followedBy (device);
    // A glyph placed by a plain offset is drawn from the renderer's cache, moved to a whole row, and
    // to a whole column when its typeface is hinted.
    auto snap = Point<float>();
    // Example: a glyph origin at device y 10.4 gets snap.y of -0.4. A hinted glyph at x 5.5 gets
    // snap.x of 0.5.
    if (transform.isOnlyTranslation() && device.mat01 == 0.0f && device.mat10 == 0.0f)
    {
        const auto at = origin.transformedBy (device);
        snap.y = static_cast<float> (roundToInt (at.y)) - at.y;
        if (font.getTypefacePtr()->isHinted())
            snap.x = std::floor (at.x + 0.5f) - at.x;
    }
    const auto ink = outline.getBoundsTransformed (glyphToDevice.translated (snap)).getSmallestIntegerContainer();

    // nextGlyphAt holds the previous glyph's origin. So after a glyph at x 20, a glyph at 19.6 on
    // the same y continues the line, and one at 19.4 starts a new line.
    const bool continues = lineOpen && sameFont (font, lines.back().font) && lines.back().clip == deviceClip() &&
                           origin.y == nextGlyphAt.y && origin.x >= nextGlyphAt.x - 0.5f;
    if (! continues)
    {
        Line line;
        line.clip = deviceClip();
        line.font = font;
        lines.push_back (line);
    }
    auto& line = lines.back();
    line.text += String::charToString (characterOf (font, glyphNumber));
    // Empty outlines such as spaces add a character but no ink.
    if (! outline.isEmpty())
        line.ink = line.ink.isEmpty() ? ink : line.ink.getUnion (ink);
    // Once any glyph has a horizontal scale below 0.999, the whole line stays squeezed.
    line.squeezed = line.squeezed || font.getHorizontalScale() < 0.999f;
    lineOpen = true;
    nextGlyphAt = origin;

    // Glyphs are never passed through watch, so text drawn over text marks nothing as covered.
    renderer.drawGlyph (glyphNumber, transform);
}

template <typename Operation> void TextRecorder::watch (Rectangle<float> area, const char* what, Operation&& operation)
{
    lineOpen = false;
    // Pixels outside the clip or the image cannot change, so the comparison is limited to this
    // rectangle.
    const auto reach = area.getSmallestIntegerContainer().getIntersection (deviceClip()).getIntersection (target.getBounds());

    std::vector<Line*> near;
    // A line that is already covered is skipped, so it keeps the first reason recorded.
    for (auto& line : lines)
        if (line.coveredBy.isEmpty() && line.ink.expanded (margin).intersects (reach))
            near.push_back (&line);

    // When no line is near, nothing is copied or compared.
    if (near.empty())
    {
        operation();
        return;
    }

    const auto before = target.getClippedImage (reach).createCopy();
    operation();
    const Image::BitmapData was (before, Image::BitmapData::readOnly);
    const Image::BitmapData now (target, reach.getX(), reach.getY(), reach.getWidth(), reach.getHeight(), Image::BitmapData::readOnly);

    for (auto* line : near)
    {
        // Both bitmaps are read relative to reach, so the watched area is moved into that frame.
        const auto watched = line->ink.expanded (margin).getIntersection (reach) - reach.getPosition();
        int largest = 0;
        Point<int> where;
        for (int y = watched.getY(); y < watched.getBottom(); ++y)
            for (int x = watched.getX(); x < watched.getRight(); ++x)
            {
                const auto change = largestChange (was, now, { x, y });
                if (change > largest)
                {
                    largest = change;
                    where = Point<int> (x, y) + reach.getPosition();
                }
            }
        // Only a change strictly above levels counts: with levels 8, a change of 8 leaves the line
        // clear. where is the first pixel that reached the largest change.
        if (largest > levels)
            line->coveredBy = String (what) + " over " + area.getSmallestIntegerContainer().toString() + " (by " + String (largest) +
                              " levels at " + where.toString() + ")";
    }
}

void TextRecorder::fillRect (const Rectangle<int>& area, bool replaceExistingContents)
{
    watch (area.toFloat().transformedBy (deviceTransform()), "a rectangle", [&] { renderer.fillRect (area, replaceExistingContents); });
}

void TextRecorder::fillRect (const Rectangle<float>& area)
{
    watch (area.transformedBy (deviceTransform()), "a rectangle", [&] { renderer.fillRect (area); });
}

void TextRecorder::fillRectList (const RectangleList<float>& list)
{
    // The bounds of the whole list are watched, so pixels in the gaps between its rectangles are
    // compared too.
    watch (list.getBounds().transformedBy (deviceTransform()), "rectangles", [&] { renderer.fillRectList (list); });
}

void TextRecorder::fillPath (const Path& path, const AffineTransform& transform)
{
    // The extra pixel allows for antialiased edges reaching past the exact bounds.
    watch (path.getBoundsTransformed (transform.followedBy (deviceTransform())).expanded (1.0f),
           "a shape",
           [&] { renderer.fillPath (path, transform); });
}

void TextRecorder::drawImage (const Image& image, const AffineTransform& transform)
{
    watch (image.getBounds().toFloat().transformedBy (transform.followedBy (deviceTransform())).expanded (1.0f),
           "an image",
           [&] { renderer.drawImage (image, transform); });
}

void TextRecorder::drawLine (const juce::Line<float>& line)
{
    // The watched area is the rectangle spanned by the two end points, grown by one pixel for the
    // stroke.
    watch (Rectangle<float> (line.getStart(), line.getEnd()).transformedBy (deviceTransform()).expanded (1.0f),
           "a line",
           [&] { renderer.drawLine (line); });
}
} // namespace tarnel::test
