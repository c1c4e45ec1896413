#pragma once

#include "kv_gui/FigmaShadow.h"
#include "kv_gui/InnerShadowCache.h"
#include "plugin/controls/LevelHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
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
    struct Trace
    {
        const std::vector<juce::Point<float>>& points;
        float strokeWidth;
    };
    static constexpr float levelStroke = 1.0f;
    static constexpr float reductionStroke = 4.0f;
    static constexpr int columnsPerStep = 8;

    // A history's points as drawn: simplified, at 2 px per sample.
    std::vector<juce::Point<float>> tracePoints (const LevelHistory& history, float restRow, bool zoomed) const;
    std::vector<int> rowsUnderAllTraces (juce::Graphics& g, std::initializer_list<Trace> traces) const;
    void paintUnderAllTraces (juce::Graphics& g, const std::vector<int>& tops) const;

    juce::InnerShadowCache shadowCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenGraph)
};
