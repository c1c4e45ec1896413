/*
 * Draws the four meter kinds on one shared base. MeterBase holds the two atomic values and asks
 * the subclass's barArea where each bar lies. From that it repaints only the pixels a new value
 * changes, and it paints the background, the scale lines, the bars and the inner shadow in that
 * order. Each subclass supplies only the mapping from value to pixels and the bar fill. barArea
 * must therefore return the same rectangle for the same value and size, or setLevel's repaint
 * misses pixels.
 */
#include "plugin/controls/Meters.h"

#include <cmath>

using namespace juce;

namespace
{
const Colour background { 0xFF0B0B0B };
const Colour scaleLine { 0xFF272727 };
const Colour reductionBlue { 0xFF0000FF };
const Colour meterRed { 0xFFFF0000 };
const Colour meterYellow { 0xFFFFFF00 };
const Colour meterGreen { 0xFF008000 };

// A bar length in whole pixels, truncated toward zero and kept within 0..limit; -1 for a value that
// is not a number, which draws nothing.
int barLength (float length, int limit)
{
    // Checked before the clamp: jlimit's comparisons are all false for NaN, so it would come back
    // unclamped and the cast to int would have no defined result.
    if (std::isnan (length))
        return -1;

    // Example: 37.9 with a limit of 250 gives 37, -3 gives 0 and 400 gives 250; a negative limit
    // counts as 0.
    return static_cast<int> (jlimit (0.0f, static_cast<float> (jmax (0, limit)), length));
}

float levelOf (const std::atomic<float>& level)
{
    // Relaxed is enough because only the value itself is read; no other data is published along
    // with it.
    return level.load (std::memory_order_relaxed);
}
} // namespace

MeterBase::MeterBase (float initialLevel)
{
    // The gain meters start at -101 dB and the reduction meters at 0, and both lie outside their
    // scales, so no bar shows until the first value arrives.
    for (auto& level : levels)
        level.store (initialLevel);

    innerShadow.colour = Colours::black;
    innerShadow.offset = { 0, 5 };
    innerShadow.radius = 10;
    innerShadow.spread = 0;
    // The promise holds because paintMeter fills the whole bounds first, so the parent is never
    // drawn behind a meter.
    setOpaque (true);
}

MeterBase::~MeterBase() = default;

Rectangle<int> MeterBase::setLevel (size_t entry, float value)
{
    // Example: a vertical level bar at {0, 50, 4, 200} that moves to {0, 40, 4, 210} has its
    // shared part {0, 50, 4, 200} subtracted, leaving only {0, 40, 4, 10} to repaint.
    const auto before = barArea (entry);
    levels[entry].exchange (value);
    const auto after = barArea (entry);

    if (before == after)
        return {};

    RectangleList<int> changed (before);
    changed.add (after);
    changed.subtract (before.getIntersection (after));
    const auto area = changed.getBounds();
    // Areas gather until the next paint clears them, so an L change and an R change in one frame
    // become one bounding rectangle rather than two repaints.
    notPaintedYet = notPaintedYet.isEmpty() ? area : notPaintedYet.getUnion (area);
    repaint (notPaintedYet);
    return area;
}

void MeterBase::paintMeter (Graphics& g, bool vertical)
{
    // Cleared first, because this paint covers everything asked for so far.
    notPaintedYet = {};
    g.fillAll (background);
    g.setColour (scaleLine);

    // Nine lines: rows 5 to 245, 30 px apart, on vertical meters; columns 0 to 560, 70 px apart,
    // on horizontal ones.
    for (int k = 0; k <= 8; ++k)
    {
        if (vertical)
            g.fillRect (Rectangle<float> (0.0f, 5.0f + 30.0f * static_cast<float> (k), 10.0f, 1.0f));
        else
            g.fillRect (Rectangle<float> (70.0f * static_cast<float> (k), 0.0f, 1.0f, 18.0f));
    }

    setBarFill (g);
    for (size_t c = 0; c < levels.size(); ++c)
        if (const auto bar = barArea (c); ! bar.isEmpty())
            g.fillRect (bar);

    // Drawn last so that it darkens the bars as well as the background.
    shadowCache.drawInside (g, getLocalBounds(), innerShadow);
}

//==============================================================================
VerticalGainMeter::VerticalGainMeter()
    : MeterBase (-101.0f)
{
}

void VerticalGainMeter::paint (Graphics& g)
{
    paintMeter (g, true);
}

void VerticalGainMeter::setBarFill (Graphics& g) const
{
    // Over the 250 rows, stop 0.14 is row 35 (0 dB) and stop 0.38 is row 95 (-8 dB). The bar is
    // red above 0 dB and yellow down to -8 dB, with near-hard 1 px edges between the stops.
    ColourGradient fill (meterRed, 0.0f, 0.0f, meterGreen, 0.0f, 250.0f, false);
    fill.addColour (0.136, meterRed);
    fill.addColour (0.14, meterYellow);
    fill.addColour (0.376, meterYellow);
    fill.addColour (0.38, meterGreen);
    g.setGradientFill (fill);
}

Rectangle<int> VerticalGainMeter::barArea (size_t entry) const
{
    // Example: -6 dB gives 35 + 45 = 80, so bar 0 spans {0, 80, 4, 170}; +10 dB clamps to row 0, a
    // full bar.
    const auto top = 35.0f - 7.5f * levelOf (levels[entry]);
    const auto y = barLength (top, 250);

    // Row 250 or below means nothing to draw; the initial -101 dB gives 792.5, which clamps to 250
    // and lands here.
    if (y < 0 || y >= 250)
        return {};

    return { 6 * static_cast<int> (entry), y, 4, 250 - y };
}

//==============================================================================
VerticalGainReductionMeter::VerticalGainReductionMeter()
    : MeterBase (0.0f)
{
}

void VerticalGainReductionMeter::paint (Graphics& g)
{
    paintMeter (g, true);
}

void VerticalGainReductionMeter::setBarFill (Graphics& g) const
{
    g.setColour (reductionBlue);
}

Rectangle<int> VerticalGainReductionMeter::barArea (size_t entry) const
{
    // Example: a reduction of 10 gives 15 px, or 30 px with grZoom.
    auto length = levelOf (levels[entry]) * 0.1f * 15.0f;

    if (grZoom)
        length *= 2.0f;

    const auto height = barLength (length, getHeight());

    if (height <= 0)
        return {};

    return { 6 * static_cast<int> (entry), 5, 4, height };
}

//==============================================================================
HorizontalGainMeter::HorizontalGainMeter()
    : MeterBase (-101.0f)
{
}

void HorizontalGainMeter::paint (Graphics& g)
{
    paintMeter (g, false);
}

void HorizontalGainMeter::setBarFill (Graphics& g) const
{
    // Over the 560 px, green ends at 350 (-8 dB), yellow runs from 351 to 490 (0 dB), and red
    // starts at 491.
    ColourGradient fill (meterGreen, 0.0f, 0.0f, meterRed, 560.0f, 0.0f, false);
    fill.addColour (0.625, meterGreen);
    fill.addColour (351.0 / 560.0, meterYellow);
    fill.addColour (0.875, meterYellow);
    fill.addColour (491.0 / 560.0, meterRed);
    g.setGradientFill (fill);
}

Rectangle<int> HorizontalGainMeter::barArea (size_t entry) const
{
    // Example: -28 dB gives 0, which draws nothing; 0 dB gives 490; -101 dB gives a negative
    // length, which clamps to 0.
    const auto width = barLength ((levelOf (levels[entry]) + 28.0f) * 17.5f, getWidth());

    if (width <= 0)
        return {};

    return { 0, 10 * static_cast<int> (entry), width, 8 };
}

//==============================================================================
HorizontalGainReductionMeter::HorizontalGainReductionMeter()
    : MeterBase (0.0f)
{
}

void HorizontalGainReductionMeter::paint (Graphics& g)
{
    paintMeter (g, false);
}

void HorizontalGainReductionMeter::setBarFill (Graphics& g) const
{
    g.setColour (reductionBlue);
}

Rectangle<int> HorizontalGainReductionMeter::barArea (size_t entry) const
{
    auto length = levelOf (levels[entry]) * 0.1f * 35.0f;

    if (grZoom)
        length *= 2.0f;

    const auto width = barLength (length, getWidth());

    if (width <= 0)
        return {};

    // Anchored at the right edge, so the bar grows leftward as the reduction rises.
    return { getWidth() - width, 10 * static_cast<int> (entry), width, 8 };
}
