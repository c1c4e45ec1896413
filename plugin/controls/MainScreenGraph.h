#pragma once

#include "kv_gui/FigmaShadow.h"
#include "kv_gui/InnerShadowCache.h"
#include "plugin/controls/LevelHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <optional>
#include <vector>

// The 400 x 250 scrolling history of the last 201 samples of input level, output level and gain
// reduction. The full view pushes pixel rows onto the three histories and repaints; the graph draws
// each as a trace simplified to half a pixel, the two levels with a filled area under them.
class MainScreenGraph : public juce::Component
{
public:
    MainScreenGraph();
    ~MainScreenGraph() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // Asks for a repaint after new samples, unless the histories draw exactly the rows last painted:
    // once the traces have rested on the same rows for a whole history, as with no signal, a new
    // sample moves nothing.
    void repaintTraces();

    // Every history back on its rest row, as after construction: nothing of the signal drawn so far
    // is left. Repaints nothing; repaintTraces does, if the traces were not at rest.
    void restTraces();

    // Ramer-Douglas-Peucker with a tolerance of 0.5: keeps the end points and every point that lies
    // more than the tolerance away from the simplified line.
    static void ramerDouglasPeucker (const std::vector<juce::Point<float>>& points, std::vector<juce::Point<float>>& simplified);

    static constexpr float gainReductionRestRow = 5.0f;
    static constexpr float levelRestRow = 250.0f;

    LevelHistory grHistory { gainReductionRestRow };
    LevelHistory inputHistory { levelRestRow };
    LevelHistory outputHistory { levelRestRow };
    juce::FigmaShadow innerShadow;
    bool grZoom = false;

private:
    // A trace and how far from it, to either side and below, the drawing that must keep out of the
    // filled pixels reaches.
    struct Reach
    {
        const std::vector<juce::Point<float>>& points;
        float distance;
    };
    static constexpr float levelStroke = 1.0f;
    static constexpr float reductionStroke = 4.0f;
    // Pixels of the screen. Narrower steps leave fewer pixels to the areas' blending but give their
    // outlines and the fills around them more edges and rectangles; with music, steps of 24 to 64
    // pixels cost the least.
    static constexpr int columnsPerStep = 32;

    // The rows of the three histories as drawn, oldest first.
    struct DrawnRows
    {
        std::vector<float> reduction, input, output;
        bool operator== (const DrawnRows& other) const
        {
            return reduction == other.reduction && input == other.input && output == other.output;
        }
    };
    DrawnRows drawnRows() const;
    static std::vector<float> rowsOf (const LevelHistory& history, float restRow, bool zoomed);
    // Rows' points as drawn: simplified, at 2 px per sample.
    static std::vector<juce::Point<float>> tracePoints (const std::vector<float>& rows);

    // The screen's pixels the graph covers wholly, where its drawing lies on an upright grid of them.
    struct PixelGrid
    {
        juce::AffineTransform device;
        int firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;

        // Where a screen column's or row's edge lies in the graph.
        float x (int column) const { return (static_cast<float> (column) - device.mat02) / device.mat00; }
        float y (int row) const { return (static_cast<float> (row) - device.mat12) / device.mat11; }
        // True when the graph's edges lie on the screen's pixels.
        bool coversWholeGraph() const
        {
            return x (firstColumn) == 0.0f && x (endColumn) == 400.0f && y (firstRow) == 0.0f && y (endRow) == 250.0f;
        }
    };
    static std::optional<PixelGrid> pixelGridOf (juce::Graphics& g);
    static std::vector<int> topsUnderBothAreas (const PixelGrid& grid, std::initializer_list<Reach> reaches);
    static juce::Path outlineUnder (const PixelGrid& grid, const std::vector<int>& tops);
    static void fillOnPixels (juce::Graphics& g, const PixelGrid& grid, juce::Rectangle<float> area);
    void paintBackgroundAround (juce::Graphics& g, const PixelGrid& grid, const std::vector<int>& tops);
    void paintUnderBothAreas (juce::Graphics& g, const PixelGrid& grid, const std::vector<int>& tops);

    juce::InnerShadowCache shadowCache;
    // The rows the last paint drew.
    DrawnRows paintedRows;
    // The colour of each screen row under both areas, for the scale and offset they were blended at.
    std::vector<juce::Colour> rowColours;
    float rowColoursScale = 0.0f;
    float rowColoursOffset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenGraph)
};
