#include "plugin/controls/MainScreenGraph.h"

#include <cmath>

using namespace juce;

namespace
{
constexpr float tolerance = 0.5f;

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

Path MainScreenGraph::tracePath (const LevelHistory& history, float restRow, bool zoomed) const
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

    Path path;

    for (size_t i = 0; i < kept.size(); ++i)
    {
        const Point<float> at { 2.0f * kept[i].x, kept[i].y };

        if (i == 0)
            path.startNewSubPath (at);
        else
            path.lineTo (at);
    }

    return path;
}

void MainScreenGraph::paint (Graphics& g)
{
    g.fillAll (Colour (0xFF0B0B0B));
    g.setColour (Colour (0xFF272727));

    for (int k = 0; k <= 8; ++k)
        g.fillRect (Rectangle<float> (0.0f, 5.0f + 30.0f * static_cast<float> (k), 400.0f, 1.0f));

    const auto reduction = tracePath (grHistory, gainReductionRestRow, grZoom);
    const auto input = tracePath (inputHistory, levelRestRow, false);
    const auto output = tracePath (outputHistory, levelRestRow, false);

    const auto areaUnder = [] (const Path& trace)
    {
        auto area = trace;
        area.lineTo (400.0f, 250.0f);
        area.lineTo (0.0f, 250.0f);
        area.closeSubPath();
        return area;
    };

    const PathStrokeType stroke (1.0f, PathStrokeType::mitered, PathStrokeType::butt);
    const auto outputColour = Colours::grey.withMultipliedBrightness (1.25f);
    const auto inputColour = Colours::lightgrey.withMultipliedBrightness (0.75f);

    g.setColour (outputColour.withAlpha (static_cast<uint8> (0x33)));
    g.fillPath (areaUnder (output));
    g.setColour (outputColour);
    g.strokePath (output, stroke);

    g.setColour (inputColour.withAlpha (static_cast<uint8> (0x33)));
    g.fillPath (areaUnder (input));
    g.setColour (inputColour);
    g.strokePath (input, stroke);

    g.setColour (Colour (0xFF1A0C7F));
    g.strokePath (reduction, PathStrokeType (4.0f, PathStrokeType::mitered, PathStrokeType::butt));

    Path outline;
    outline.addRectangle (getLocalBounds().toFloat());
    shadowCache.draw (g, outline, innerShadow);
}
