/*
 * Checks the level and gain reduction meters and the main screen graph by rendering them and
 * counting bar pixels in given rows and columns. The cases cover how a level maps to a bar edge,
 * how NaN, infinities and huge values are clamped or drawn as no bar, and the colour bands. They
 * also cover the rectangle setLevel returns and the window region it marks dirty. The LevelHistory
 * cases check the ring that feeds the graph and how it behaves under copy, assignment and move.
 * The graph cases check line simplification, zoom, scroll direction and when the traces ask for a
 * repaint.
 */
#include <gtest/gtest.h>

#include "plugin/controls/MainScreenGraph.h"
#include "plugin/controls/Meters.h"
#include "support/ComponentImages.h"
#include "support/ImageDifference.h"
#include "support/RecordingWindow.h"

#include <limits>
#include <string>
#include <vector>

using namespace juce;
using tarnel::test::render;

namespace
{
// Background and scale line are the only colours isBar treats as empty, so every other colour
// counts as bar.
const Colour background { 0xFF0B0B0B };
const Colour scaleLine { 0xFF272727 };
const Colour blue { 0xFF0000FF };
// The colour the graph's reduction trace is drawn in, as the graph cases check.
const Colour traceColour { 0xFF1A0C7F };

// Inputs that are not finite numbers, fed to the meters and the graph to check clamping and the
// no-bar case.
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

// The bars alone, without the inner shadow over them.
template <typename Meter> void showBarsOnly (Meter& meter, int width, int height)
{
    // A transparent shadow leaves pixels in only bar, background and scale colours; the shadow
    // darkens the top edge, so keeping it would make isBar count shadowed background as bar.
    meter.innerShadow.colour = Colours::transparentBlack;
    meter.setSize (width, height);
}

bool isBar (Colour pixel)
{
    return pixel != background && pixel != scaleLine;
}

// First row from the top of a column that shows a bar; the height when none does.
int firstBarRow (const Image& image, int x)
{
    // Scans downward, so the result is the bar's top edge; returning the image height means "no
    // bar" (250 in a 250-high meter).
    for (int y = 0; y < image.getHeight(); ++y)
        if (isBar (image.getPixelAt (x, y)))
            return y;

    return image.getHeight();
}

// Number of bar pixels in a row.
int barWidth (const Image& image, int y)
{
    int count = 0;

    // Counts bar pixels anywhere in the row, not one unbroken run.
    for (int x = 0; x < image.getWidth(); ++x)
        count += isBar (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

int barHeight (const Image& image, int x)
{
    int count = 0;

    // Counts bar pixels anywhere in the column.
    for (int y = 0; y < image.getHeight(); ++y)
        count += isBar (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}
} // namespace

TEST (VerticalGainMeter, BarTopFollowsTheLevel)
{
    struct Case
    {
        float level;
        int top;
    };
    // The finite cases lie on 7.5 rows per dB with 0 dB at row 35: -4 dB is 35 + 30 = 65, 4 dB is
    // 35 - 30 = 5, and -28 dB is 35 + 210 = 245. 10 dB would be row -40 and is clamped to 0. NaN,
    // -inf and -1e30 draw no bar, while inf and 1e30 fill the bar up to the top.
    const Case cases[] = {
        { 0.0f, 35 },        { -4.0f, 65 }, { 4.0f, 5 },   { -28.0f, 245 }, { 10.0f, 0 }, // clamped to the top
        { -101.0f, 250 },                                                                 // initial value: no bar
        { notANumber, 250 }, { inf, 0 },    { -inf, 250 }, { 1e30f, 0 },    { -1e30f, 250 },
    };

    for (const auto& c : cases)
    {
        VerticalGainMeter meter;
        showBarsOnly (meter, 10, 250);
        meter.levels[1].store (c.level);
        const auto image = render (meter);

        // Column 7 lies in the R bar, written through levels[1]; column 1 is the L bar, and column
        // 5 is the gap between the two.
        EXPECT_EQ (firstBarRow (image, 7), c.top) << "level " << c.level;
        EXPECT_EQ (firstBarRow (image, 1), 250) << "L keeps its initial value";
        EXPECT_EQ (firstBarRow (image, 5), 250) << "gap between the bars";
    }
}

TEST (VerticalGainMeter, ColoursChangeAtTheirRows)
{
    VerticalGainMeter meter;
    showBarsOnly (meter, 10, 250);
    meter.levels[0].store (10.0f);
    const auto image = render (meter);

    // With a full L bar, the top band is red at row 20, yellow at row 60 and green at row 200.
    EXPECT_EQ (image.getPixelAt (1, 20), Colour (0xFFFF0000));
    EXPECT_EQ (image.getPixelAt (1, 60), Colour (0xFFFFFF00));
    EXPECT_EQ (image.getPixelAt (1, 200), Colour (0xFF008000));
}

TEST (VerticalGainReductionMeter, BarGrowsDownFromRowFive)
{
    struct Case
    {
        float value;
        bool zoom;
        int length;
    };
    // 1.5 rows per unit of reduction: 10 gives 15 rows, and zoom doubles this to 30. The bar
    // starts at row 5, so the longest possible is 250 - 5 = 245. Zero, negative and NaN values
    // draw none.
    const Case cases[] = {
        { 10.0f, false, 15 },     { 10.0f, true, 30 }, { 0.0f, false, 0 },   { -5.0f, false, 0 },
        { notANumber, false, 0 }, { inf, false, 245 }, { 1e30f, true, 245 }, // cut at the bottom edge
    };

    for (const auto& c : cases)
    {
        VerticalGainReductionMeter meter;
        showBarsOnly (meter, 10, 250);
        meter.grZoom = c.zoom;
        meter.levels[0].store (c.value);
        const auto image = render (meter);

        EXPECT_EQ (barHeight (image, 1), c.length) << "value " << c.value << (c.zoom ? " zoomed" : "");

        if (c.length > 0)
        {
            EXPECT_EQ (firstBarRow (image, 1), 5);
            // The bar's first row is blue exactly at row 5.
            EXPECT_EQ (image.getPixelAt (1, 5), blue);
        }
    }
}

TEST (HorizontalGainMeter, BarWidthFollowsTheLevel)
{
    struct Case
    {
        float level;
        int width;
    };
    // 17.5 px per dB with 0 dB at 490: -4 dB is 490 - 70 = 420 and -28 dB is 490 - 490 = 0. 10 dB
    // would be 665 and is cut to the full 560. NaN and -inf draw nothing.
    const Case cases[] = {
        { 0.0f, 490 },     { -4.0f, 420 }, { -28.0f, 0 }, { -101.0f, 0 }, { 10.0f, 560 },
        { notANumber, 0 }, { inf, 560 },   { -inf, 0 },   { 1e30f, 560 },
    };

    for (const auto& c : cases)
    {
        HorizontalGainMeter meter;
        showBarsOnly (meter, 560, 18);
        meter.levels[0].store (c.level);
        const auto image = render (meter);

        // Row 3 of the L bar; the scale lines stand between 8 and 10 only.
        EXPECT_EQ (barWidth (image, 3), c.width) << "level " << c.level;
        // Row 13 lies in the R bar, which is never written here.
        EXPECT_EQ (barWidth (image, 13), 0) << "R keeps its initial value";
    }
}

TEST (HorizontalGainMeter, ColoursChangeAtTheirColumns)
{
    HorizontalGainMeter meter;
    showBarsOnly (meter, 560, 18);
    meter.levels[1].store (10.0f);
    const auto image = render (meter);

    // Row 12 is in the full R bar: green at column 200, yellow at 420, red at 530. Row 9 is
    // between the bars, where a scale line stands at column 210 but not at 200.
    EXPECT_EQ (image.getPixelAt (200, 12), Colour (0xFF008000));
    EXPECT_EQ (image.getPixelAt (420, 12), Colour (0xFFFFFF00));
    EXPECT_EQ (image.getPixelAt (530, 12), Colour (0xFFFF0000));
    EXPECT_EQ (image.getPixelAt (210, 9), scaleLine);
    EXPECT_EQ (image.getPixelAt (200, 9), background);
}

TEST (HorizontalGainReductionMeter, BarGrowsLeftFromTheRightEdge)
{
    struct Case
    {
        float value;
        bool zoom;
        int width;
    };
    // 3.5 px per unit of reduction: 10 gives 35 px, and zoom doubles this to 70. 1e30 fills all
    // 560 columns.
    const Case cases[] = {
        { 10.0f, false, 35 }, { 10.0f, true, 70 }, { 0.0f, false, 0 }, { notANumber, true, 0 }, { 1e30f, false, 560 },
    };

    for (const auto& c : cases)
    {
        HorizontalGainReductionMeter meter;
        showBarsOnly (meter, 560, 18);
        meter.grZoom = c.zoom;
        meter.levels[1].store (c.value);
        const auto image = render (meter);

        // Row 14 is in the R bar, which levels[1] drives.
        EXPECT_EQ (barWidth (image, 14), c.width) << "value " << c.value << (c.zoom ? " zoomed" : "");

        if (c.width > 0)
        {
            EXPECT_EQ (image.getPixelAt (559, 14), blue);
            // The bar is anchored to the right edge: it covers the last column, 559, and its left
            // end is at 560 - width.
            EXPECT_EQ (image.getPixelAt (560 - c.width, 14), blue);
        }
    }
}

TEST (Meters, InnerShadowDarkensTheTopEdge)
{
    VerticalGainMeter meter;
    meter.setSize (10, 250);
    meter.levels[0].store (10.0f);
    const auto image = render (meter);

    // The shadow is kept here, and row 1 of a full bar is darker than row 30 of the same bar.
    EXPECT_LT (image.getPixelAt (1, 1).getBrightness(), image.getPixelAt (1, 30).getBrightness());
}

//==============================================================================
// A new value repaints only the pixels it changes: painting just the area it repaints over the
// picture of the old value gives the picture of the new one, and a value that moves no pixel
// repaints nothing.
TEST (Meters, ANewValueRepaintsExactlyThePixelsItChanges)
{
    VerticalGainMeter level;
    VerticalGainReductionMeter reduction;
    HorizontalGainMeter wideLevel;
    HorizontalGainReductionMeter wideReduction;
    level.setSize (10, 250);
    reduction.setSize (10, 250);
    wideLevel.setSize (560, 18);
    wideReduction.setSize (560, 18);

    struct Step
    {
        MeterBase* meter;
        size_t entry;
        float from;
        float to;
        bool changes;
    };
    // The steps expected to change nothing move the bar by less than a pixel or stay clamped. -4
    // to -4.05 dB is 0.375 rows at 7.5 rows per dB. 10 to 12 dB both sit above the top. A
    // reduction of 10 to 10.5 is 0.75 rows. 0 to 0.01 dB is 0.175 px at 17.5 px per dB. A wide
    // reduction of 0 to 0.1 is 0.35 px.
    const Step steps[] = {
        { &level, 0, -101.0f, 0.0f, true },        { &level, 0, 0.0f, -4.0f, true },          { &level, 1, -4.0f, 2.0f, true },
        { &level, 1, -4.0f, -4.05f, false },       { &level, 0, 10.0f, 12.0f, false },        { &level, 0, -4.0f, notANumber, true },
        { &reduction, 1, 0.0f, 10.0f, true },      { &reduction, 0, 30.0f, 12.0f, true },     { &reduction, 0, 10.0f, 10.5f, false },
        { &wideLevel, 1, -28.0f, 0.0f, true },     { &wideLevel, 0, 0.0f, 0.01f, false },     { &wideLevel, 0, -3.0f, -20.0f, true },
        { &wideReduction, 0, 10.0f, 40.0f, true }, { &wideReduction, 1, 40.0f, 10.0f, true }, { &wideReduction, 1, 0.0f, 0.1f, false },
    };

    for (const auto& s : steps)
    {
        const auto where = std::to_string (s.from) + " to " + std::to_string (s.to);
        // The meter is set to the old value and rendered, so the old picture exists before
        // setLevel returns the area it repaints for the new one.
        s.meter->setLevel (s.entry, s.from);
        auto picture = render (*s.meter);
        const auto repainted = s.meter->setLevel (s.entry, s.to);
        EXPECT_EQ (! repainted.isEmpty(), s.changes) << where;
        // The repainted area must cover less than half the meter, which keeps every repaint local.
        EXPECT_LT (repainted.getWidth() * repainted.getHeight(), s.meter->getWidth() * s.meter->getHeight() / 2) << where;
        {
            Graphics g (picture);
            // Only the returned area is painted over the old picture; anything changed outside
            // that area would show up as a difference below.
            g.reduceClipRegion (repainted);
            s.meter->paintEntireComponent (g, false);
        }

        // The framework blends the last pixel of each clipped run a level or two apart from a run
        // that goes on, so the repainted picture may differ by that much along the area's edge.
        const auto expected = render (*s.meter);
        int largest = 0, differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
            {
                const auto a = picture.getPixelAt (x, y);
                const auto b = expected.getPixelAt (x, y);
                const int d =
                    jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
                largest = jmax (largest, d);
                differing += d > 0 ? 1 : 0;
            }
        // At most a channel difference of 2 and at most one differing pixel per image row are
        // allowed.
        EXPECT_LE (largest, 2) << where;
        EXPECT_LE (differing, expected.getHeight()) << where;
    }
}

// The L and R values of a frame arrive one after the other: the window is asked to repaint one
// rectangle for both bars, holding what each changed, and only until the meter paints.
TEST (Meters, BothBarsOfAFrameRepaintAsOneRectangle)
{
    VerticalGainMeter meter;
    meter.setSize (10, 250);
    // The RecordingWindow gives access to the region the meter asks to be repainted.
    tarnel::test::RecordingWindow window (meter);
    meter.setLevel (0, -20.0f);
    meter.setLevel (1, -20.0f);
    render (meter);
    // Clears the dirty region left from the setup, so only the next two writes are recorded.
    window.getRecordingPeer().takeDirtyRegion();

    const auto left = meter.setLevel (0, -4.0f);
    const auto right = meter.setLevel (1, -12.0f);
    const auto dirty = window.getRecordingPeer().takeDirtyRegion();
    // The two writes' areas are merged into a single rectangle that contains both returned
    // rectangles.
    EXPECT_EQ (dirty.getNumRectangles(), 1);
    EXPECT_TRUE (dirty.containsRectangle (left));
    EXPECT_TRUE (dirty.containsRectangle (right));

    render (meter);
    const auto next = meter.setLevel (0, -3.0f);
    // After the meter paints, the next write dirties only its own rectangle, and the earlier ones
    // are dropped.
    EXPECT_EQ (window.getRecordingPeer().takeDirtyRegion().getBounds(), next) << "what was painted is not asked for again";
}

TEST (LevelHistory, RingWrapsAroundOldestFirst)
{
    // The constructor argument is the value every slot starts with. After 201 pushes writeIndex is
    // back at 0 and the copy holds exactly the 201 values pushed, so the ring has 201 slots.
    LevelHistory history (250.0f);
    std::vector<float> pushed;

    for (int i = 0; i < 201; ++i)
    {
        pushed.push_back (static_cast<float> (i));
        history.push (static_cast<float> (i));
    }

    EXPECT_EQ (history.writeIndex.load(), 0);
    EXPECT_EQ (history.copyOldestFirst(), pushed);

    for (int i = 0; i < 3; ++i)
        history.push (1000.0f + static_cast<float> (i));

    // Three more pushes overwrite the three oldest slots: the oldest is now 3, index 201 - 3 - 1 =
    // 197 holds 200, and the newest is 1002.
    const auto rows = history.copyOldestFirst();
    ASSERT_EQ (rows.size(), 201u);
    EXPECT_EQ (rows.front(), 3.0f);
    EXPECT_EQ (rows[197], 200.0f);
    EXPECT_EQ (rows.back(), 1002.0f);
}

TEST (LevelHistory, CopiesAreIndependentRings)
{
    auto original = std::make_unique<LevelHistory> (5.0f);
    original->push (20.0f);

    LevelHistory copy (*original);
    LevelHistory assigned (250.0f);
    assigned = *original;
    // Pushing to the copy and then destroying the original leaves the assigned ring untouched, so
    // copies share no storage. Its front is 5, the fill value of an untouched slot.
    copy.push (30.0f);
    original.reset();

    EXPECT_EQ (copy.copyOldestFirst().back(), 30.0f);
    EXPECT_EQ (assigned.copyOldestFirst().back(), 20.0f);
    EXPECT_EQ (assigned.copyOldestFirst().front(), 5.0f);

    // A moved-to ring keeps the contents of the ring it was moved from.
    LevelHistory moved (std::move (assigned));
    EXPECT_EQ (moved.copyOldestFirst().back(), 20.0f);
}

//==============================================================================
TEST (MainScreenGraph, RamerDouglasPeuckerKeepsPointsBeyondHalfAPixel)
{
    using Points = std::vector<Point<float>>;
    struct Case
    {
        Points in, out;
    };
    // Points are kept only when strictly farther than 0.5 px from the chord. In the fourth case
    // (1, 0.5) lies exactly at 0.5 and is dropped, while 0.6 is kept. A single point is output
    // twice. When the start and end are the same point, distance is measured from the start, so
    // (1, 3), about 3.16 away, stays. In the last case (3, 10) lies on the chord from (2, 10) to
    // (4, 10) and is dropped.
    const Case cases[] = {
        { {}, {} },
        { { { 1, 2 } }, { { 1, 2 }, { 1, 2 } } },
        { { { 0, 0 }, { 5, 5 } }, { { 0, 0 }, { 5, 5 } } },
        { { { 0, 0 }, { 1, 0.5f }, { 2, 0 } }, { { 0, 0 }, { 2, 0 } } }, // exactly the tolerance
        { { { 0, 0 }, { 1, 0.6f }, { 2, 0 } }, { { 0, 0 }, { 1, 0.6f }, { 2, 0 } } },
        { { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }, { { 0, 0 }, { 3, 3 } } }, // on a slope
        { { { 0, 0 }, { 1, 3 }, { 0, 0 } }, { { 0, 0 }, { 1, 3 }, { 0, 0 } } }, // closed: distance from the start
        { { { 0, 0 }, { 1, 0 }, { 2, 10 }, { 3, 10 }, { 4, 10 }, { 5, 0 } }, { { 0, 0 }, { 1, 0 }, { 2, 10 }, { 4, 10 }, { 5, 0 } } },
    };

    for (const auto& c : cases)
    {
        // The output is filled beforehand to show that the function replaces its contents rather
        // than appending.
        Points out { { 99, 99 } };
        MainScreenGraph::ramerDouglasPeucker (c.in, out);
        EXPECT_EQ (out, c.out) << c.in.size() << " points";
    }
}

TEST (MainScreenGraph, NewGraphShowsAFlatReductionTraceAndNoLevels)
{
    MainScreenGraph graph;
    graph.innerShadow.colour = Colours::transparentBlack;
    graph.setSize (400, 250);
    const auto image = render (graph);

    // A new graph draws the reduction trace on row 5 and no input area at rows 12 or 200.
    EXPECT_EQ (image.getPixelAt (200, 5), traceColour);
    EXPECT_EQ (image.getPixelAt (200, 12), background);
    EXPECT_EQ (image.getPixelAt (200, 200), background);
}

TEST (MainScreenGraph, TracesScrollFromOldestAtTheLeftToNewestAtTheRight)
{
    MainScreenGraph graph;
    graph.innerShadow.colour = Colours::transparentBlack;
    graph.setSize (400, 250);

    // The input sits on row 100 for the first 100 pushes and on row 200 for the rest.
    for (int i = 0; i < 201; ++i)
        graph.inputHistory.push (i < 100 ? 100.0f : 200.0f);

    const auto image = render (graph);

    // Old input at the left on row 100, new at the right on row 200, each with its area below it.
    EXPECT_EQ (image.getPixelAt (50, 90), background);
    // Below each trace the area is filled more darkly than the trace line itself, yet not in the
    // background colour.
    EXPECT_GT (image.getPixelAt (50, 100).getBrightness(), image.getPixelAt (50, 110).getBrightness());
    EXPECT_NE (image.getPixelAt (50, 110), background);
    EXPECT_EQ (image.getPixelAt (350, 150), background);
    EXPECT_GT (image.getPixelAt (350, 200).getBrightness(), image.getPixelAt (350, 210).getBrightness());
    EXPECT_NE (image.getPixelAt (350, 210), background);
}

TEST (MainScreenGraph, ZoomDoublesTheReductionBelowRowFive)
{
    struct Case
    {
        float row;
        bool zoom;
        int drawnAt;
    };
    // Zoom doubles the distance below row 5: row 20 is drawn at 5 + 2 * (20 - 5) = 35, and row 5
    // stays at 5.
    const Case cases[] = { { 20.0f, false, 20 }, { 20.0f, true, 35 }, { 5.0f, true, 5 } };

    for (const auto& c : cases)
    {
        MainScreenGraph graph;
        graph.innerShadow.colour = Colours::transparentBlack;
        graph.setSize (400, 250);
        graph.grZoom = c.zoom;

        for (int i = 0; i < 201; ++i)
            graph.grHistory.push (c.row);

        const auto image = render (graph);
        EXPECT_EQ (image.getPixelAt (200, c.drawnAt), traceColour) << c.row << (c.zoom ? " zoomed" : "");
        EXPECT_EQ (image.getPixelAt (200, c.drawnAt + 8), background);
    }
}

TEST (MainScreenGraph, RowsThatAreNotNumbersRestAndFarRowsStayDrawable)
{
    MainScreenGraph graph;
    graph.innerShadow.colour = Colours::transparentBlack;
    graph.setSize (400, 250);

    for (int i = 0; i < 201; ++i)
    {
        graph.grHistory.push (notANumber);
        graph.inputHistory.push (notANumber);
    }

    graph.grZoom = true;
    auto image = render (graph);
    // NaN samples draw as the rest position: reduction on row 5 and no input area.
    EXPECT_EQ (image.getPixelAt (200, 5), traceColour) << "reduction at rest";
    EXPECT_EQ (image.getPixelAt (200, 200), background) << "no input area";

    const float wild[] = { notANumber, inf, -inf, 1e30f, -1e30f, 3e38f, -3e38f };

    for (int i = 0; i < 201; ++i)
    {
        graph.grHistory.push (wild[i % 7]);
        graph.inputHistory.push (wild[(i + 1) % 7]);
        graph.outputHistory.push (wild[(i + 2) % 7]);
    }

    // With NaN, infinities and values near the float limit mixed into every history, rendering
    // still completes at the full width.
    image = render (graph);
    EXPECT_EQ (image.getWidth(), 400);
}

// With no signal the traces rest on the same rows: once they have for a whole history, a new
// sample moves nothing and the graph asks for no repaint. Any sample that draws elsewhere does.
TEST (MainScreenGraph, NewSamplesRepaintOnlyWhenTheyMoveATrace)
{
    struct Rows
    {
        float reduction, input, output;
    };
    struct Case
    {
        const char* name;
        bool zoom;
        Rows resting; // every sample of the histories when last painted
        Rows pushed;
        bool repaints;
    };
    // Samples that map to the same drawn rows do not repaint. 710, 712.5 and 1e9 all draw on the
    // bottom edge, and NaN draws at rest. A move of half a row, as 250 to 249.5, does repaint, and
    // so does a level above the top.
    const Case cases[] = {
        { "still at rest", false, { 5.0f, 250.0f, 250.0f }, { 5.0f, 250.0f, 250.0f }, false },
        { "steady levels", false, { 20.0f, 100.0f, 120.0f }, { 20.0f, 100.0f, 120.0f }, false },
        { "zoomed steady reduction", true, { 20.0f, 250.0f, 250.0f }, { 20.0f, 250.0f, 250.0f }, false },
        { "noise below the scale draws on the bottom edge", false, { 5.0f, 710.0f, 700.0f }, { 5.0f, 712.5f, 1e9f }, false },
        { "no number rests", false, { 5.0f, 250.0f, 250.0f }, { notANumber, notANumber, notANumber }, false },
        { "input moves", false, { 5.0f, 250.0f, 250.0f }, { 5.0f, 249.5f, 250.0f }, true },
        { "output moves", false, { 20.0f, 100.0f, 120.0f }, { 20.0f, 100.0f, 121.0f }, true },
        { "reduction moves", false, { 5.0f, 250.0f, 250.0f }, { 5.5f, 250.0f, 250.0f }, true },
        { "a level above the top", false, { 5.0f, 250.0f, 250.0f }, { 5.0f, -50.0f, 250.0f }, true },
    };

    for (const auto& c : cases)
    {
        MainScreenGraph graph;
        graph.setSize (400, 250);
        graph.grZoom = c.zoom;
        tarnel::test::RecordingWindow window (graph);
        const auto push = [&graph] (Rows rows)
        {
            graph.grHistory.push (rows.reduction);
            graph.inputHistory.push (rows.input);
            graph.outputHistory.push (rows.output);
            // Each pushed sample is followed by repaintTraces, the call whose repaint requests the
            // window records.
            graph.repaintTraces();
        };
        // The whole history is filled, so every sample equals the resting rows before the last
        // push.
        for (int i = 0; i < LevelHistory::defaultSize; ++i)
            push (c.resting);
        render (graph);
        window.getRecordingPeer().takeDirtyRegion();

        push (c.pushed);
        // A repaint is counted only when it covers the graph's whole local bounds.
        EXPECT_EQ (window.getRecordingPeer().takeDirtyRegion().containsRectangle (graph.getLocalBounds()), c.repaints) << c.name;
    }

    // A sample that moved goes on repainting while it crosses the graph, and only then is it still.
    MainScreenGraph graph;
    graph.setSize (400, 250);
    tarnel::test::RecordingWindow window (graph);
    // One moved sample, pushed without a repaint, followed by resting samples. Over twice the
    // history length exactly defaultSize ticks repaint, because the graph stays busy only while
    // that sample is still in the history.
    graph.inputHistory.push (100.0f);
    int repaints = 0;
    for (int i = 0; i < 2 * LevelHistory::defaultSize; ++i)
    {
        render (graph);
        window.getRecordingPeer().takeDirtyRegion();
        graph.grHistory.push (5.0f);
        graph.inputHistory.push (250.0f);
        graph.outputHistory.push (250.0f);
        graph.repaintTraces();
        repaints += window.getRecordingPeer().takeDirtyRegion().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ (repaints, LevelHistory::defaultSize);
}

// Resting the traces leaves nothing of the signal drawn so far: the graph draws as a new one, asks
// once for a repaint, and then rests. Pushes go on from the oldest slot as after construction.
TEST (MainScreenGraph, RestingTheTracesDrawsAsANewGraphAndRepaintsOnce)
{
    MainScreenGraph fresh;
    fresh.setSize (400, 250);
    const auto asNew = render (fresh);

    MainScreenGraph graph;
    graph.setSize (400, 250);
    tarnel::test::RecordingWindow window (graph);
    for (int i = 0; i < 150; ++i)
    {
        graph.grHistory.push (20.0f + static_cast<float> (i % 7));
        graph.inputHistory.push (100.0f);
        graph.outputHistory.push (120.0f);
    }
    ASSERT_GT (tarnel::test::differingPixels (render (graph), asNew), 0);
    window.getRecordingPeer().takeDirtyRegion();

    // restTraces clears the histories. The first repaintTraces asks for the full bounds, the
    // render then matches a new graph exactly, and a second call asks for nothing.
    graph.restTraces();
    graph.repaintTraces();
    EXPECT_TRUE (window.getRecordingPeer().takeDirtyRegion().containsRectangle (graph.getLocalBounds()));
    EXPECT_EQ (tarnel::test::differingPixels (render (graph), asNew), 0);
    graph.repaintTraces();
    EXPECT_TRUE (window.getRecordingPeer().takeDirtyRegion().isEmpty()) << "drawn at rest already";

    graph.inputHistory.push (100.0f);
    EXPECT_EQ (graph.inputHistory.copyOldestFirst().back(), 100.0f);
    // The next push lands as the newest sample, and the oldest slot holds levelRestRow, as in a
    // new history.
    EXPECT_EQ (graph.inputHistory.copyOldestFirst().front(), MainScreenGraph::levelRestRow);
}
