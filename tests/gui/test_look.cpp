/*
 * Checks the shared look-and-feel, the inner-shadow painter and its blur, the kept shadow mask,
 * the logo component and the packaged vector artwork by drawing into offscreen images and
 * comparing pixels, paths or returned values. The look-and-feel tests create and destroy shared
 * holders in both orders and watch the process-wide default look-and-feel. The shadow tests draw
 * onto transparent ARGB canvases and read single alpha values. The cache tests pass one
 * InnerShadowCache through every case, so a mask kept from an earlier case must still match what
 * the direct painter draws.
 */
#include <gtest/gtest.h>

#include "kv_gui/FigmaShadow.h"
#include "kv_gui/InnerShadowCache.h"
#include "kv_gui/KvArtwork.h"
#include "kv_gui/KvLogoComponent.h"
#include "kv_gui/KvSharedLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace
{
// Tells the project's own look-and-feel class apart from any other by a dynamic cast, so the tests
// can see when the process default falls back once every shared holder is gone.
bool isKorvane (juce::LookAndFeel& lf)
{
    return dynamic_cast<juce::KorvaneLookAndFeel*> (&lf) != nullptr;
}

// Joins the resolved typeface's name and style with one space; a face named X in style Regular
// gives "X Regular", which is the form the font assertions compare against.
juce::String typefaceOf (const juce::Font& font)
{
    return font.getTypefacePtr()->getName() + " " + font.getTypefacePtr()->getStyle();
}

// Counts lookAndFeelChanged calls, so a test can prove that an existing component was never told
// its look-and-feel changed.
struct ChangeCounter : juce::Component
{
    int changes = 0;
    void lookAndFeelChanged() override { ++changes; }
};
} // namespace

// Reads three colour ids straight from a freshly built look-and-feel; the menu highlight and the
// button colour are expected to be the same value.
TEST (LookAndFeel, SetsTheMenuAndButtonColours)
{
    juce::KorvaneLookAndFeel lf;
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF36383D));
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFF252629));
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF252629));
}

// A default font, a bold font with another family and an italic font with the expected family must
// all resolve to the same regular face, both through the font's own typeface and through the
// shared holder's getTypefaceForFont; the bold face is only reachable through createLatoBold.
TEST (LookAndFeel, EveryTextIsLatoRegularWhateverTheFontAsksFor)
{
    juce::KvSharedLookAndFeel shared;
    const juce::Font fonts[] = { juce::Font (14.0f),
                                 juce::Font ("Courier New", 20.0f, juce::Font::bold),
                                 juce::Font ("Lato", 9.0f, juce::Font::italic) };
    for (const auto& font : fonts)
    {
        EXPECT_EQ (typefaceOf (font), "Lato Regular") << font.getTypefaceName();
        EXPECT_EQ (shared->getTypefaceForFont (font)->getName(), "Lato");
    }
    EXPECT_EQ (juce::KorvaneLookAndFeel::createLatoBold()->getStyle(), "Bold");
}

// Runs the same scenario twice, closing the newer holder first and then the older one first,
// because the shared instance must survive whichever holder goes first.
TEST (LookAndFeel, ClosingOneEditorLeavesTheOtherWithTheSharedLookAndFeel)
{
    for (bool newestFirst : { true, false })
    {
        SCOPED_TRACE (newestFirst ? "newest closed first" : "oldest closed first");
        auto older = std::make_unique<juce::KvSharedLookAndFeel>();
        juce::Label olderLabel;
        auto newer = std::make_unique<juce::KvSharedLookAndFeel>();
        juce::Label newerLabel;
        // Both holders hand out the same object, which is what lets either one go first without
        // pulling the look-and-feel out from under the other editor's components.
        EXPECT_EQ (&older->get(), &newer->get());

        auto& closed = newestFirst ? newer : older;
        auto& open = newestFirst ? older : newer;
        auto& openLabel = newestFirst ? olderLabel : newerLabel;
        // Once one holder is destroyed, the label of the editor still open and the process default
        // must both still point at the surviving holder's object.
        closed.reset();
        EXPECT_EQ (&openLabel.getLookAndFeel(), &open->get());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &open->get());
        EXPECT_EQ (typefaceOf (openLabel.getFont()), "Lato Regular");

        // With the last holder gone the default must be some other look-and-feel, and the label
        // must follow it rather than keep a pointer to the destroyed one.
        open.reset();
        EXPECT_FALSE (isKorvane (juce::LookAndFeel::getDefaultLookAndFeel()));
        EXPECT_FALSE (isKorvane (openLabel.getLookAndFeel()));
    }
}

// Creates a component between two holders; building the second holder must not re-send
// lookAndFeelChanged to it, so the count stays zero.
TEST (LookAndFeel, OpeningAnotherEditorDoesNotDisturbOpenComponents)
{
    juce::KvSharedLookAndFeel first;
    ChangeCounter open;
    juce::KvSharedLookAndFeel second;
    EXPECT_EQ (open.changes, 0);
}

namespace
{
// Draws only the inner shadow onto a transparent canvas of the given size, so every non-zero alpha
// in the result comes from the shadow.
juce::Image shadowOf (const juce::FigmaShadow& shadow, const juce::Path& path, juce::Rectangle<int> canvas)
{
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (image);
    shadow.drawInnerShadowForPath (g, path);
    return image;
}

int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}
} // namespace

// With offset (0, 5) and a blur of 10 the shadow is strongest along the top edge and fades
// downwards: rows 20 to 39 of column 70 must never gain alpha, and 30 px in (y = 50) it must be
// gone.
TEST (InnerShadow, DarkestAtTheEdgeAwayFromTheOffsetAndFadingInwards)
{
    juce::Path rect;
    rect.addRectangle (20.0f, 20.0f, 100.0f, 60.0f);
    const juce::FigmaShadow shadow { juce::Colours::black, { 0, 5 }, 10, 0 };
    const auto image = shadowOf (shadow, rect, { 140, 100 });

    // Down the middle column from the top edge: strongest first, then steadily weaker.
    int previous = 256;
    for (int y = 20; y < 40; ++y)
    {
        EXPECT_LE (alphaAt (image, 70, y), previous) << "row " << y;
        previous = alphaAt (image, 70, y);
    }
    EXPECT_GT (alphaAt (image, 70, 20), 150);
    EXPECT_EQ (alphaAt (image, 70, 50), 0);
    // The bottom edge, facing the offset, gets less than the top, and the side edges land between
    // the two.
    EXPECT_GT (alphaAt (image, 70, 20), alphaAt (image, 70, 79));
    EXPECT_GT (alphaAt (image, 20, 50), alphaAt (image, 70, 79)); // the sides lie between

    // Nothing outside the shape.
    for (auto [x, y] : { std::pair { 70, 19 }, { 19, 50 }, { 120, 50 }, { 70, 80 }, { 5, 5 } })
        EXPECT_EQ (alphaAt (image, x, y), 0) << x << "," << y;
}

// Spread 1 still leaves the pixel two rows in (y = 12) untouched, while spread 3 makes it fully
// opaque; with no blur, row 14 just past the spread band stays clear.
TEST (InnerShadow, SpreadWidensTheShadowBeforeItIsBlurred)
{
    juce::Path rect;
    rect.addRectangle (10.0f, 10.0f, 60.0f, 60.0f);
    const auto plain = shadowOf ({ juce::Colours::black, { 0, 0 }, 0, 0 }, rect, { 80, 80 });
    const auto ignored = shadowOf ({ juce::Colours::black, { 0, 0 }, 0, 1 }, rect, { 80, 80 });
    const auto spread = shadowOf ({ juce::Colours::black, { 0, 0 }, 0, 3 }, rect, { 80, 80 });
    EXPECT_EQ (alphaAt (plain, 40, 12), 0);
    EXPECT_EQ (alphaAt (ignored, 40, 12), 0);
    EXPECT_EQ (alphaAt (spread, 40, 12), 255);
    EXPECT_EQ (alphaAt (spread, 40, 14), 0);
}

// The clip covers only 150..190 on both axes, well away from the 10..40 square, so a pixel on the
// square's top edge must stay transparent.
TEST (InnerShadow, AClipFarFromThePathDrawsNothing)
{
    juce::Path rect;
    rect.addRectangle (10.0f, 10.0f, 30.0f, 30.0f);
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    g.reduceClipRegion (150, 150, 40, 40);
    juce::FigmaShadow { juce::Colours::black, { 0, 5 }, 10, 0 }.drawInnerShadowForPath (g, rect);
    // Drops the clip before reading pixels so the check sees the whole image.
    g.resetToDefaultState();
    EXPECT_EQ (alphaAt (image, 20, 10), 0);
}

namespace
{
// Takes the pixels by value, blurs that copy in place and returns it, so the caller's vector is
// never changed and results from two radii can be compared side by side.
std::vector<juce::uint8> blurred (std::vector<juce::uint8> pixels, int width, int height, int stride, int radius)
{
    juce::FigmaShadow::stackBlur (pixels.data(), width, height, stride, 1, radius);
    return pixels;
}
} // namespace

// The same random 13 x 9 pixels are laid out once tightly and once in 20-byte rows padded with 77;
// the blurred pixels must match exactly and the padding bytes must still hold 77 afterwards.
TEST (InnerShadow, BlurWalksPaddedRowsByTheirStride)
{
    const int width = 13, height = 9, padded = 20;
    std::vector<juce::uint8> tight ((size_t)(width * height)), loose ((size_t)(padded * height), 77);
    // Fixed seed, so every run blurs the same pixel values.
    juce::Random random (5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            tight[(size_t)(y * width + x)] = loose[(size_t)(y * padded + x)] = (juce::uint8)random.nextInt (256);

    const auto a = blurred (tight, width, height, width, 3);
    const auto b = blurred (loose, width, height, padded, 3);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            ASSERT_EQ (a[(size_t)(y * width + x)], b[(size_t)(y * padded + x)]) << x << "," << y;
        for (int x = width; x < padded; ++x)
            ASSERT_EQ (b[(size_t)(y * padded + x)], 77) << "padding touched at " << x << "," << y;
    }
}

TEST (InnerShadow, LargestRadiusKeepsAFullMaskFull)
{
    // 255 x (r + 1)^2 times the multiplier passes 2^31 at the largest radii.
    const int width = 600, height = 3;
    // A mask that is fully opaque must stay exactly 255 everywhere after blurring, even at radii
    // 254 and 300.
    const std::vector<juce::uint8> full ((size_t)(width * height), 255);
    for (int radius : { 100, 254, 300 })
        for (auto v : blurred (full, width, height, width, radius))
            ASSERT_EQ (v, 255) << "radius " << radius;

    // A hard step from 0 to 255 halfway across each row shows the effective radius: radius 300
    // must give the same result as 254, radius 1 the same as 2, and radius 3 must differ from 2.
    std::vector<juce::uint8> step ((size_t)(width * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            step[(size_t)(y * width + x)] = 255;
    EXPECT_EQ (blurred (step, width, height, width, 300), blurred (step, width, height, width, 254));
    EXPECT_EQ (blurred (step, width, height, width, 1), blurred (step, width, height, width, 2));
    EXPECT_NE (blurred (step, width, height, width, 2), blurred (step, width, height, width, 3));
}

// The kept mask draws what a fresh one draws, whatever clip, scale and position between pixels it is
// drawn at (one cache through all of them, as a window moved to another scale keeps it); a new shape
// or a new shadow gets a new mask.
TEST (InnerShadow, TheKeptMaskDrawsWhatTheDirectPainterDraws)
{
    // One drawing situation: a label for the failure message, a uniform scale, a clip in image
    // pixels and an optional sub-pixel translation.
    struct Case
    {
        const char* what;
        float scale;
        juce::Rectangle<int> clip;
        juce::Point<float> at {};
    };
    const Case cases[] = {
        { "whole", 1.0f, { 0, 0, 420, 270 } },
        { "a strip of a repaint", 1.0f, { 30, 40, 4, 60 } },
        { "at the default scale", 0.75f, { 0, 0, 420, 270 } },
        { "a strip at the default scale", 0.75f, { 3, 100, 7, 33 } },
        { "half size", 0.5f, { 100, 0, 300, 270 } },
        { "between pixels", 0.75f, { 0, 0, 420, 270 }, { 7.5f, 2.25f } },
        { "between pixels again", 0.75f, { 0, 0, 420, 270 }, { 3.25f, 0.5f } },
        { "larger, between pixels", 1.25f, { 0, 0, 420, 270 }, { 0.4f, 1.8f } },
    };

    juce::Path shape;
    shape.addRectangle (0.0f, 0.0f, 400.0f, 250.0f);
    juce::Path narrow;
    narrow.addRectangle (0.0f, 0.0f, 10.0f, 250.0f);
    juce::FigmaShadow shadow { juce::Colours::black, { 0, 5 }, 10, 0 };
    // One cache is kept across every case and both shapes, so each case may reuse a mask made for
    // an earlier case.
    juce::InnerShadowCache cache;

    // Draws on an opaque dark background, applies scale then translation and only then the clip,
    // so the clip is given in the transformed coordinates.
    const auto paint = [] (const Case& c, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, 420, 270, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF0B0B0B));
        g.addTransform (juce::AffineTransform::scale (c.scale).translated (c.at));
        g.reduceClipRegion (c.clip);
        draw (g);
        return image;
    };
    // The kept mask is blended in the shadow's colour rather than filled through: a level apart
    // at most.
    const auto largestDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y);
                const auto q = b.getPixelAt (x, y);
                largest = std::max ({ largest,
                                      std::abs (p.getRed() - q.getRed()),
                                      std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()),
                                      std::abs (p.getAlpha() - q.getAlpha()) });
            }
        return largest;
    };

    // Each shape is drawn both by the direct painter and through the cache, and the two images
    // must agree within one level per channel.
    for (const auto& path : { shape, narrow })
        for (const auto& c : cases)
        {
            const auto direct = paint (c, [&] (juce::Graphics& g) { shadow.drawInnerShadowForPath (g, path); });
            const auto kept = paint (c, [&] (juce::Graphics& g) { cache.draw (g, path, shadow); });
            EXPECT_LE (largestDifference (direct, kept), 1) << c.what << ", " << path.getBounds().getWidth() << " wide";
        }

    // Changing only the offset must give a new mask; a stale mask kept from the loop above would
    // differ from the direct drawing by more than one level.
    shadow.offset = { 0, -5 };
    const auto direct = paint (cases[0], [&] (juce::Graphics& g) { shadow.drawInnerShadowForPath (g, shape); });
    const auto kept = paint (cases[0], [&] (juce::Graphics& g) { cache.draw (g, shape, shadow); });
    EXPECT_LE (largestDifference (direct, kept), 1) << "a new offset";
}

// A meter or graph repaints a different region on each frame, and the renderer's offset changes
// with it by whole pixels. The outline its shadow is blurred for must not change with it, or the
// blur is made again on nearly every frame; and it must still lie on the pixels' edges.
TEST (InnerShadow, TheOutlineOnPixelsIsTheSameForEveryRepaintedRegion)
{
    // A device transform, given as a scale and a sub-pixel position, and the component area whose
    // outline is wanted.
    struct Case
    {
        const char* what;
        float scale;
        juce::Point<float> at;
        juce::Rectangle<int> area;
    };
    const Case cases[] = {
        { "a meter at the default scale", 0.75f, { 173.25f, 96.75f }, { 0, 0, 10, 264 } },
        { "the graph at the default scale", 0.75f, { 308.25f, 200.5f }, { 0, 0, 401, 250 } },
        { "between pixels at 90 %", 0.9f, { 41.3f, 17.7f }, { 0, 0, 17, 230 } },
        { "larger than the panel", 1.25f, { 3.1f, 0.6f }, { 0, 0, 401, 250 } },
    };

    for (const auto& c : cases)
    {
        const auto device = juce::AffineTransform::scale (c.scale).translated (c.at);
        // The outline must cover the whole area, and once mapped to the device its four edges must
        // land on whole pixels within 0.01.
        const auto outline = juce::InnerShadowCache::outlineOnPixels (c.area, device);
        EXPECT_TRUE (outline.contains (c.area.toFloat())) << c.what;

        const auto onScreen = outline.transformedBy (device);
        for (const auto edge : { onScreen.getX(), onScreen.getY(), onScreen.getRight(), onScreen.getBottom() })
            EXPECT_NEAR (edge, std::round (edge), 0.01f) << c.what;

        // Shifts the device transform by whole pixels, as a different repaint region does; origin
        // 3 shifts by (-3, -1) because of integer division. Every one of the 999 shifts must give
        // back exactly the same outline.
        int changed = 0;
        for (int origin = 1; origin < 1000; ++origin)
        {
            const auto repaint = device.translated (static_cast<float> (-origin), static_cast<float> (-origin / 2));
            changed += juce::InnerShadowCache::outlineOnPixels (c.area, repaint) != outline ? 1 : 0;
        }
        EXPECT_EQ (changed, 0) << c.what;
    }
}

// At 400 x 105 the logo must be centred at (200, 52.5) and fill one dimension exactly without
// overflowing the other, so the path keeps its proportions.
TEST (Logo, FillsItsBoundsCentredWithItsProportions)
{
    juce::KvLogoComponent logo;
    ASSERT_FALSE (logo.logoPath.isEmpty());
    EXPECT_TRUE (logo.logoPath.isUsingNonZeroWinding());

    logo.setSize (400, 105);
    const auto fitted = logo.logoPath.getBoundsTransformed (logo.transform);
    EXPECT_NEAR (fitted.getCentreX(), 200.0f, 0.01f);
    EXPECT_NEAR (fitted.getCentreY(), 52.5f, 0.01f);
    EXPECT_TRUE (std::abs (fitted.getWidth() - 400.0f) < 0.01f || std::abs (fitted.getHeight() - 105.0f) < 0.01f);
    EXPECT_LE (fitted.getWidth(), 400.01f);
    EXPECT_LE (fitted.getHeight(), 105.01f);

    // With a zero width there is no room to fit into, and the transform must fall back to
    // identity.
    logo.setSize (0, 105);
    EXPECT_TRUE (logo.transform.isIdentity());
}

TEST (Logo, PaintsOnlyInItsFillColour)
{
    // Counts the snapshot pixels with any alpha at all.
    auto coverage = [] (juce::KvLogoComponent& logo)
    {
        const auto image = logo.createComponentSnapshot (logo.getLocalBounds());
        int covered = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                covered += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return covered;
    };
    juce::KvLogoComponent logo;
    logo.setSize (200, 60);
    EXPECT_EQ (coverage (logo), 0); // transparent until the view sets a colour

    logo.fillColour = juce::Colours::white;
    // Once white is set, more than a tenth of the 200 x 60 area, over 1200 pixels, must be
    // covered.
    EXPECT_GT (coverage (logo), 200 * 60 / 10);
}

// Each listed icon and each digit piece in range must be a non-empty path, while indices -1 and 17
// give empty paths.
TEST (Artwork, IconsAndDigitPiecesAreFilledPaths)
{
    using Icon = juce::KvArtwork::Icon;
    for (auto icon : { Icon::menu, Icon::undo, Icon::redo, Icon::usb, Icon::previous, Icon::next })
        EXPECT_FALSE (juce::KvArtwork::icon (icon).isEmpty()) << (int)icon;

    for (int p = 0; p < juce::KvArtwork::numDigitPieces; ++p)
        EXPECT_FALSE (juce::KvArtwork::digitPiece (p).isEmpty()) << p;
    EXPECT_TRUE (juce::KvArtwork::digitPiece (-1).isEmpty());
    EXPECT_TRUE (juce::KvArtwork::digitPiece (17).isEmpty());

    // Ten different piece sets for the ten digits, each using at least two pieces; 8 uses ten
    // pieces, and 10 is not a digit so it gives an empty list.
    std::set<std::vector<int>> shapes;
    for (int d = 0; d < 10; ++d)
    {
        const auto pieces = juce::KvArtwork::piecesOfDigit (d);
        EXPECT_GE (pieces.size(), 2u) << d;
        shapes.insert (pieces);
    }
    EXPECT_EQ (shapes.size(), 10u);
    EXPECT_EQ (juce::KvArtwork::piecesOfDigit (8).size(), 10u);
    EXPECT_TRUE (juce::KvArtwork::piecesOfDigit (10).empty());
}

// Path data cut at the start, after one or six bytes, halfway or one byte short must give at most
// what those bytes describe, so its bounds always stay inside the 10 x 10 square.
TEST (Artwork, PathDataCutShortGivesWhatWasReadAndNoMore)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    juce::MemoryOutputStream data;
    square.writePathToStream (data);
    for (size_t cut : { (size_t)0, (size_t)1, (size_t)6, data.getDataSize() / 2, data.getDataSize() - 1 })
    {
        const auto path = juce::KvArtwork::pathFromData (data.getData(), cut);
        EXPECT_TRUE (square.getBounds().contains (path.getBounds())) << cut;
    }
    // No data at all gives an empty path even when a non-zero size is passed.
    EXPECT_TRUE (juce::KvArtwork::pathFromData (nullptr, 10).isEmpty());
}
