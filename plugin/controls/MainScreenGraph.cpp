#include "plugin/controls/MainScreenGraph.h"

#include <cmath>
#include <limits>

using namespace juce;

namespace
{
constexpr float tolerance = 0.5f;

const Colour backgroundColour { 0xFF0B0B0B };
const Colour scaleLineColour { 0xFF272727 };

Colour outputColour()
{
    return Colours::grey.withMultipliedBrightness (1.25f);
}
Colour inputColour()
{
    return Colours::lightgrey.withMultipliedBrightness (0.75f);
}
Colour outputAreaColour()
{
    return outputColour().withAlpha (static_cast<uint8> (0x33));
}
Colour inputAreaColour()
{
    return inputColour().withAlpha (static_cast<uint8> (0x33));
}

// Rows beyond these lie off the graph either way; keeping them here keeps every coordinate the
// renderer converts to whole pixels small.
constexpr float highestRow = -10.0f;
constexpr float lowestRow = 260.0f;

double distanceFromLine (Point<float> point, Point<float> first, Point<float> last)
{
    const auto dx = static_cast<double> (last.x - first.x);
    const auto dy = static_cast<double> (last.y - first.y);
    const auto length = std::sqrt (dx * dx + dy * dy);
    const auto px = static_cast<double> (point.x) - static_cast<double> (first.x);
    const auto py = static_cast<double> (point.y) - static_cast<double> (first.y);

    if (! (length > 0.0))
        return std::sqrt (px * px + py * py);

    const auto along = (px * dx + py * dy) / length;
    const auto ox = px - along * dx / length;
    const auto oy = py - along * dy / length;
    return std::sqrt (ox * ox + oy * oy);
}

void simplify (const std::vector<Point<float>>& points, size_t first, size_t last, std::vector<Point<float>>& out)
{
    double largest = 0.0;
    size_t split = first;

    for (auto i = first + 1; i < last; ++i)
    {
        const auto distance = distanceFromLine (points[i], points[first], points[last]);

        if (distance > largest)
        {
            largest = distance;
            split = i;
        }
    }

    if (largest > static_cast<double> (tolerance))
    {
        simplify (points, first, split, out);
        out.pop_back();
        simplify (points, split, last, out);
        return;
    }

    out.push_back (points[first]);
    out.push_back (points[last]);
}

Path pathThrough (const std::vector<Point<float>>& points)
{
    Path path;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    }
    return path;
}

// The lowest row (the largest y) a polyline reaches between two x positions.
float lowestRowBetween (const std::vector<Point<float>>& points, float left, float right)
{
    float lowest = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& p = points[i];
        if (p.x >= left && p.x <= right)
            lowest = std::max (lowest, p.y);
        if (i + 1 < points.size())
        {
            const auto& q = points[i + 1];
            for (const auto x : { left, right })
                if (p.x < x && x < q.x)
                    lowest = std::max (lowest, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x));
        }
    }
    return lowest;
}

// What a pixel shows where both level areas cover it fully: the background, then the output's
// area and then the input's, blended exactly as their fills blend them.
Colour underBothAreas (Colour background)
{
    Image pixel (Image::ARGB, 1, 1, false);
    Graphics g (pixel);
    g.fillAll (background);
    g.setColour (outputAreaColour());
    g.fillAll();
    g.setColour (inputAreaColour());
    g.fillAll();
    return pixel.getPixelAt (0, 0);
}

void fillScaleLines (Graphics& g)
{
    for (int k = 0; k <= 8; ++k)
        g.fillRect (Rectangle<float> (0.0f, 5.0f + 30.0f * static_cast<float> (k), 400.0f, 1.0f));
}
} // namespace

MainScreenGraph::MainScreenGraph()
{
    setOpaque (true);
    innerShadow.colour = Colours::black;
    innerShadow.offset = { 0, 5 };
    innerShadow.radius = 10;
    innerShadow.spread = 0;
}

MainScreenGraph::~MainScreenGraph() = default;

void MainScreenGraph::ramerDouglasPeucker (const std::vector<Point<float>>& points, std::vector<Point<float>>& simplified)
{
    simplified.clear();

    if (points.empty())
        return;

    if (points.size() <= 2)
    {
        simplified.push_back (points.front());
        simplified.push_back (points.back());
        return;
    }

    simplify (points, 0, points.size() - 1, simplified);
}

std::vector<Point<float>> MainScreenGraph::tracePoints (const LevelHistory& history, float restRow, bool zoomed) const
{
    const auto rows = history.copyOldestFirst();
    std::vector<Point<float>> points;
    points.reserve (rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto row = std::isnan (rows[i]) ? restRow : rows[i];

        if (zoomed)
            row = 2.0f * row - gainReductionRestRow;

        points.push_back ({ static_cast<float> (i), jlimit (highestRow, lowestRow, row) });
    }

    std::vector<Point<float>> kept;
    ramerDouglasPeucker (points, kept);
    for (auto& point : kept)
        point.x *= 2.0f;
    return kept;
}

void MainScreenGraph::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (scaleLineColour);
    fillScaleLines (g);

    const auto reduction = tracePoints (grHistory, gainReductionRestRow, grZoom);
    const auto input = tracePoints (inputHistory, levelRestRow, false);
    const auto output = tracePoints (outputHistory, levelRestRow, false);

    const auto under = rowsUnderAllTraces (g, { { reduction, reductionStroke }, { input, levelStroke }, { output, levelStroke } });
    paintUnderAllTraces (g, under);

    // Each area runs from its trace down to the bottom, or to where the pixels under all traces begin.
    const auto areaUnder = [&under] (const Path& trace)
    {
        auto area = trace;
        if (under.empty())
        {
            area.lineTo (400.0f, 250.0f);
            area.lineTo (0.0f, 250.0f);
        }
        else
        {
            for (auto step = under.size(); step-- > 0;)
            {
                const auto bottom = static_cast<float> (under[step]);
                area.lineTo (static_cast<float> (static_cast<int> (step + 1) * columnsPerStep), bottom);
                area.lineTo (static_cast<float> (static_cast<int> (step) * columnsPerStep), bottom);
            }
        }
        area.closeSubPath();
        return area;
    };

    const auto outputTrace = pathThrough (output);
    const auto inputTrace = pathThrough (input);
    const PathStrokeType stroke (levelStroke, PathStrokeType::mitered, PathStrokeType::butt);

    g.setColour (outputAreaColour());
    g.fillPath (areaUnder (outputTrace));
    g.setColour (outputColour());
    g.strokePath (outputTrace, stroke);

    g.setColour (inputAreaColour());
    g.fillPath (areaUnder (inputTrace));
    g.setColour (inputColour());
    g.strokePath (inputTrace, stroke);

    g.setColour (Colour (0xFF1A0C7F));
    g.strokePath (pathThrough (reduction), PathStrokeType (reductionStroke, PathStrokeType::mitered, PathStrokeType::butt));

    Path outline;
    outline.addRectangle (getLocalBounds().toFloat());
    shadowCache.draw (g, outline, innerShadow);
}

// Below every trace and its stroke, a pixel is covered fully by both level areas and by nothing
// else, so it shows one of two colours (background or scale line) blended twice. Where the graph
// lies on whole pixels, those pixels are filled with that result directly and the areas stop above
// them: blending the two translucent areas over most of the graph on every frame costs more than
// anything else it draws. At a scale the areas' edges fall between pixels, and all is drawn as is.
// Returns, for each step of columns, the first row of those pixels (250 for none); empty when the
// graph is not on whole pixels.
std::vector<int> MainScreenGraph::rowsUnderAllTraces (Graphics& g, std::initializer_list<Trace> traces) const
{
    AffineTransform device;
    if (! DevicePixelLayer::deviceTransformOf (g, device) || ! device.isOnlyTranslation() ||
        device.getTranslationX() != std::round (device.getTranslationX()) ||
        device.getTranslationY() != std::round (device.getTranslationY()))
        return {};

    std::vector<int> tops;
    for (int left = 0; left < 400; left += columnsPerStep)
    {
        const auto right = static_cast<float> (left + columnsPerStep);
        auto lowest = -std::numeric_limits<float>::infinity();
        for (const auto& trace : traces)
        {
            // A mitred join reaches at most 3.5 widths from its point; one row more for the edge.
            const auto reach = 3.5f * trace.strokeWidth + 1.0f;
            lowest = std::max (lowest, lowestRowBetween (trace.points, static_cast<float> (left) - reach, right + reach) + reach);
        }
        tops.push_back (std::isfinite (lowest) ? jlimit (0, 250, static_cast<int> (std::ceil (lowest))) : 250);
    }
    return tops;
}

void MainScreenGraph::paintUnderAllTraces (Graphics& g, const std::vector<int>& tops) const
{
    RectangleList<int> under;
    for (size_t step = 0; step < tops.size(); ++step)
        if (tops[step] < 250)
            under.addWithoutMerging ({ static_cast<int> (step) * columnsPerStep, tops[step], columnsPerStep, 250 - tops[step] });
    if (under.isEmpty())
        return;

    // The colours never change: blended once, on the first frame that needs them.
    static const Colour background = underBothAreas (backgroundColour);
    static const Colour scaleLine = underBothAreas (scaleLineColour);

    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (under);
    g.fillAll (background);
    g.setColour (scaleLine);
    fillScaleLines (g);
}
