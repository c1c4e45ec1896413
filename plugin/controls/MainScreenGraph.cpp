#include "plugin/controls/MainScreenGraph.h"

#include "kv_gui/DevicePixelLayer.h"

#include <algorithm>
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

struct Farthest
{
    size_t index;
    double distance;
};

// Finds the point farthest from the line through the first and last of a range. Each point's
// distance from it is its cross product with the line's direction over the line's length; the
// length is the same for every point, so the points are compared by their cross products alone,
// and the one division and square root come once per line rather than once per point.
Farthest farthestFromLine (const std::vector<Point<float>>& points, size_t first, size_t last)
{
    const auto fx = static_cast<double> (points[first].x);
    const auto fy = static_cast<double> (points[first].y);
    const auto dx = static_cast<double> (points[last].x - points[first].x);
    const auto dy = static_cast<double> (points[last].y - points[first].y);
    const auto length = std::sqrt (dx * dx + dy * dy);
    // A line of no length is a point, and the distance is the distance from it.
    const auto isPoint = ! (length > 0.0);

    size_t index = first;
    double largest = 0.0; // the cross product, or the square of the distance from a point
    for (auto i = first + 1; i < last; ++i)
    {
        const auto px = static_cast<double> (points[i].x) - fx;
        const auto py = static_cast<double> (points[i].y) - fy;
        const auto measure = isPoint ? px * px + py * py : std::abs (px * dy - py * dx);
        if (measure > largest)
        {
            largest = measure;
            index = i;
        }
    }
    return { index, isPoint ? std::sqrt (largest) : largest / length };
}

void simplify (const std::vector<Point<float>>& points, size_t first, size_t last, std::vector<Point<float>>& out)
{
    const auto farthest = farthestFromLine (points, first, last);

    if (farthest.distance > static_cast<double> (tolerance))
    {
        simplify (points, first, farthest.index, out);
        out.pop_back();
        simplify (points, farthest.index, last, out);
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

// The lowest row (the largest y) a polyline, its points in order of x, reaches between two x
// positions.
float lowestRowBetween (const std::vector<Point<float>>& points, float left, float right)
{
    float lowest = -std::numeric_limits<float>::infinity();
    // From the segment that reaches into the range to the one that leaves it.
    const auto firstInside = std::lower_bound (points.begin(), points.end(), left, [] (Point<float> p, float x) { return p.x < x; });
    auto i = firstInside == points.begin() ? size_t { 0 } : static_cast<size_t> (firstInside - points.begin()) - 1;
    for (; i < points.size() && points[i].x <= right; ++i)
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

std::vector<float> MainScreenGraph::rowsOf (const LevelHistory& history, float restRow, bool zoomed)
{
    auto rows = history.copyOldestFirst();
    for (auto& row : rows)
    {
        if (std::isnan (row))
            row = restRow;
        if (zoomed)
            row = 2.0f * row - gainReductionRestRow;
        row = jlimit (highestRow, lowestRow, row);
    }
    return rows;
}

MainScreenGraph::DrawnRows MainScreenGraph::drawnRows() const
{
    return { rowsOf (grHistory, gainReductionRestRow, grZoom),
             rowsOf (inputHistory, levelRestRow, false),
             rowsOf (outputHistory, levelRestRow, false) };
}

std::vector<Point<float>> MainScreenGraph::tracePoints (const std::vector<float>& rows)
{
    std::vector<Point<float>> points;
    points.reserve (rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        points.push_back ({ static_cast<float> (i), rows[i] });

    std::vector<Point<float>> kept;
    ramerDouglasPeucker (points, kept);
    for (auto& point : kept)
        point.x *= 2.0f;
    return kept;
}

void MainScreenGraph::repaintTraces()
{
    if (! (drawnRows() == paintedRows))
        repaint();
}

void MainScreenGraph::restTraces()
{
    grHistory.fill (gainReductionRestRow);
    inputHistory.fill (levelRestRow);
    outputHistory.fill (levelRestRow);
}

void MainScreenGraph::paint (Graphics& g)
{
    paintedRows = drawnRows();
    const auto reduction = tracePoints (paintedRows.reduction);
    const auto input = tracePoints (paintedRows.input);
    const auto output = tracePoints (paintedRows.output);

    // Pixels wholly under both level areas show the background and scale lines under the two: they
    // are filled with that result, and the areas leave them out. Only the output's stroke comes
    // between the two areas, so only it must keep out of them; the input's stroke and the reduction's
    // are drawn over them as over the areas. The renderer places edges to a fraction of a pixel, so
    // a unit more keeps out pixels an area might cover only partly.
    std::optional<PixelGrid> grid = pixelGridOf (g);
    std::vector<int> tops;
    if (grid)
    {
        constexpr float edge = 1.0f;
        constexpr float mitredJoin = 3.5f * levelStroke; // the farthest a mitred join reaches from its point
        tops = topsUnderBothAreas (*grid, { { input, edge }, { output, mitredJoin + edge } });
        paintBackgroundAround (g, *grid, tops);
    }
    else
    {
        g.fillAll (backgroundColour);
    }
    g.setColour (scaleLineColour);
    fillScaleLines (g);
    if (grid)
        paintUnderBothAreas (g, *grid, tops);

    // Each area runs from its trace down to the bottom, less those pixels: on whole pixels its
    // outline comes back along their tops; otherwise a row of pixels only partly the graph's lies
    // below them and at the sides, and they are left out as a hole.
    Path hole;
    if (grid && ! grid->coversWholeGraph())
        hole = outlineUnder (*grid, tops);
    const auto areaUnder = [&] (const Path& trace)
    {
        auto area = trace;
        area.lineTo (400.0f, 250.0f);
        if (grid && grid->coversWholeGraph())
        {
            for (auto step = tops.size(); step-- > 0;)
            {
                const auto column = grid->firstColumn + static_cast<int> (step) * columnsPerStep;
                area.lineTo (grid->x (std::min (column + columnsPerStep, grid->endColumn)), grid->y (tops[step]));
                area.lineTo (grid->x (column), grid->y (tops[step]));
            }
        }
        area.lineTo (0.0f, 250.0f);
        area.closeSubPath();
        if (! hole.isEmpty())
        {
            area.addPath (hole);
            area.setUsingNonZeroWinding (false);
        }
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

    shadowCache.drawInside (g, getLocalBounds(), innerShadow);
}

std::optional<MainScreenGraph::PixelGrid> MainScreenGraph::pixelGridOf (Graphics& g)
{
    PixelGrid grid;
    auto& device = grid.device;
    if (! DevicePixelLayer::deviceTransformOf (g, device) || device.mat01 != 0.0f || device.mat10 != 0.0f || ! (device.mat00 > 0.0f) ||
        ! (device.mat11 > 0.0f))
        return {};

    grid.firstColumn = static_cast<int> (std::ceil (device.mat02));
    grid.endColumn = static_cast<int> (std::floor (device.mat00 * 400.0f + device.mat02));
    grid.firstRow = static_cast<int> (std::ceil (device.mat12));
    grid.endRow = static_cast<int> (std::floor (device.mat11 * 250.0f + device.mat12));
    if (grid.firstColumn >= grid.endColumn || grid.firstRow >= grid.endRow)
        return {};
    return grid;
}

// Blending the two translucent areas over most of the graph on every frame costs more than
// anything else it draws, so the pixels they both cover wholly are filled with what the blend gives
// there instead. Returns, for each step of a few screen columns, the first screen row of those
// pixels (endRow for none).
std::vector<int> MainScreenGraph::topsUnderBothAreas (const PixelGrid& grid, std::initializer_list<Reach> reaches)
{
    std::vector<int> tops;
    for (int column = grid.firstColumn; column < grid.endColumn; column += columnsPerStep)
    {
        const auto left = grid.x (column);
        const auto right = grid.x (std::min (column + columnsPerStep, grid.endColumn));
        auto lowest = -std::numeric_limits<float>::infinity();
        for (const auto& [points, reach] : reaches)
            lowest = std::max (lowest, lowestRowBetween (points, left - reach, right + reach) + reach);
        const auto below = grid.device.mat11 * lowest + grid.device.mat12;
        tops.push_back (std::isfinite (below) ? jlimit (grid.firstRow, grid.endRow, static_cast<int> (std::ceil (below))) : grid.endRow);
    }
    return tops;
}

// One outline along the bottom and up and down the steps: the areas' fill meets a few edges in a
// row, where a rectangle per step would give it two for every step.
Path MainScreenGraph::outlineUnder (const PixelGrid& grid, const std::vector<int>& tops)
{
    Path outline;
    outline.startNewSubPath (grid.x (grid.firstColumn), grid.y (grid.endRow));
    for (size_t step = 0; step < tops.size(); ++step)
    {
        const auto column = grid.firstColumn + static_cast<int> (step) * columnsPerStep;
        outline.lineTo (grid.x (column), grid.y (tops[step]));
        outline.lineTo (grid.x (std::min (column + columnsPerStep, grid.endColumn)), grid.y (tops[step]));
    }
    outline.lineTo (grid.x (grid.endColumn), grid.y (grid.endRow));
    outline.closeSubPath();
    return outline;
}

// Fills an area whose edges lie on the screen's pixels, or beyond the clip. Where the graph's units
// are the screen's pixels the renderer fills whole rectangles faster than ones it must check for
// edges between pixels.
void MainScreenGraph::fillOnPixels (Graphics& g, const PixelGrid& grid, Rectangle<float> area)
{
    if (area.isEmpty())
        return;
    if (grid.device.isOnlyTranslation() && grid.coversWholeGraph())
        g.fillRect (area.toNearestInt());
    else
        g.fillRect (area);
}

// The pixels under both areas are filled whole afterwards, so the background goes only around them:
// filling all of it first would write most of the graph's pixels twice on every frame.
void MainScreenGraph::paintBackgroundAround (Graphics& g, const PixelGrid& grid, const std::vector<int>& tops)
{
    g.setColour (backgroundColour);
    const auto fill = [&g, &grid] (float left, float top, float right, float bottom)
    { fillOnPixels (g, grid, Rectangle<float>::leftTopRightBottom (left, top, right, bottom)); };

    // The clip's whole pixels contain every pixel the graph paints, those it covers only partly too.
    const auto clip = g.getClipBounds().toFloat();
    const auto left = grid.x (grid.firstColumn);
    const auto right = grid.x (grid.endColumn);
    fill (clip.getX(), clip.getY(), left, clip.getBottom());
    fill (right, clip.getY(), clip.getRight(), clip.getBottom());
    fill (left, grid.y (grid.endRow), right, clip.getBottom());

    // Above the steps, one rectangle for each run of steps at one height.
    const auto numSteps = static_cast<int> (tops.size());
    for (int step = 0; step < numSteps;)
    {
        const auto top = tops[static_cast<size_t> (step)];
        auto end = step + 1;
        while (end < numSteps && tops[static_cast<size_t> (end)] == top)
            ++end;
        fill (grid.x (grid.firstColumn + step * columnsPerStep),
              clip.getY(),
              grid.x (std::min (grid.firstColumn + end * columnsPerStep, grid.endColumn)),
              grid.y (top));
        step = end;
    }
}

// The background and its scale lines run the whole width, so under both areas each screen row has
// one colour. The colours are blended once for a scale and position within a pixel, and the pixels
// filled a band of rows of one colour at a time.
void MainScreenGraph::paintUnderBothAreas (Graphics& g, const PixelGrid& grid, const std::vector<int>& tops)
{
    const auto offset = grid.device.mat12 - static_cast<float> (grid.firstRow);
    if (rowColours.size() != static_cast<size_t> (grid.endRow - grid.firstRow) || rowColoursScale != grid.device.mat11 ||
        rowColoursOffset != offset)
    {
        rowColoursScale = grid.device.mat11;
        rowColoursOffset = offset;
        Image column (Image::ARGB, 1, grid.endRow - grid.firstRow, true);
        {
            Graphics kept (column);
            kept.addTransform (AffineTransform (grid.device.mat00, 0.0f, -200.0f * grid.device.mat00, 0.0f, grid.device.mat11, offset));
            kept.fillAll (backgroundColour);
            kept.setColour (scaleLineColour);
            fillScaleLines (kept);
            kept.fillAll (outputAreaColour());
            kept.fillAll (inputAreaColour());
        }
        rowColours.clear();
        for (int row = 0; row < column.getHeight(); ++row)
            rowColours.push_back (column.getPixelAt (0, row));
    }

    const auto fill = [&g, &grid] (int firstStep, int endStep, int top, int bottom)
    {
        fillOnPixels (g,
                      grid,
                      Rectangle<float>::leftTopRightBottom (grid.x (grid.firstColumn + firstStep * columnsPerStep),
                                                            grid.y (top),
                                                            grid.x (std::min (grid.firstColumn + endStep * columnsPerStep, grid.endColumn)),
                                                            grid.y (bottom)));
    };

    const auto numSteps = static_cast<int> (tops.size());
    for (int bandTop = grid.firstRow; bandTop < grid.endRow;)
    {
        const auto colour = rowColours[static_cast<size_t> (bandTop - grid.firstRow)];
        auto bandEnd = bandTop + 1;
        while (bandEnd < grid.endRow && rowColours[static_cast<size_t> (bandEnd - grid.firstRow)] == colour)
            ++bandEnd;
        g.setColour (colour);

        // Steps whose pixels fill the band's full height are filled together, the others one by one.
        int run = -1;
        for (int step = 0; step <= numSteps; ++step)
        {
            const auto top = step < numSteps ? tops[static_cast<size_t> (step)] : grid.endRow;
            if (top <= bandTop)
            {
                if (run < 0)
                    run = step;
                continue;
            }
            if (run >= 0)
                fill (run, step, bandTop, bandEnd);
            run = -1;
            if (top < bandEnd)
                fill (step, step + 1, top, bandEnd);
        }
        bandTop = bandEnd;
    }
}
