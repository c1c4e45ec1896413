#include <benchmark/benchmark.h>

#include "plugin/FullView.h"
#include "plugin/ParamsManager.h"
#include "plugin/SmallView.h"

namespace
{
// The 18 meter values one main frame from the unit brings, in the order they reach the hub.
void applyMeterFrame (TarnelParamsManager& hub, double level)
{
    for (int index = ParamData::INPUT_PEAK_L; index <= ParamData::GR_R; ++index)
        hub.setNonAutomatableParamValue (nullptr, index, index >= ParamData::GR_L ? 40.0 + level : level);
}

// Paints what a meter frame marks dirty in a full view: its meters and the history graph.
void paintMeterArea (FullView& view, juce::Graphics& g)
{
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &view.inputMeter, &view.outputMeter, &view.grMeter, &view.historyGraph })
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (c->getPosition());
        c->paintEntireComponent (g, false);
    }
}

void meterFrameOnBothChannels (benchmark::State& state)
{
    TarnelParamsManager hub (nullptr);
    FullView full0 (hub, 0), full1 (hub, 1);
    SmallView small0 (hub, 0), small1 (hub, 1);
    juce::Image canvas (juce::Image::ARGB, 1100, 550, true);
    juce::Graphics g (canvas);
    double level = -20.0;

    for (auto _ : state)
    {
        level = level > 0.0 ? -20.0 : level + 0.7;
        applyMeterFrame (hub, level);
        paintMeterArea (full0, g);
        paintMeterArea (full1, g);
    }
}
BENCHMARK (meterFrameOnBothChannels)->Unit (benchmark::kMicrosecond);

// The hub and view work of a meter frame alone, without painting.
void meterFrameWithoutPaint (benchmark::State& state)
{
    TarnelParamsManager hub (nullptr);
    FullView full0 (hub, 0), full1 (hub, 1);
    SmallView small0 (hub, 0), small1 (hub, 1);
    double level = -20.0;
    for (auto _ : state)
    {
        level = level > 0.0 ? -20.0 : level + 0.7;
        applyMeterFrame (hub, level);
    }
}
BENCHMARK (meterFrameWithoutPaint)->Unit (benchmark::kMicrosecond);

void paintOneFullView (benchmark::State& state)
{
    TarnelParamsManager hub (nullptr);
    FullView view (hub, 0);
    for (int i = 0; i < 201; ++i)
        applyMeterFrame (hub, -20.0 + (i % 30));
    juce::Image canvas (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (canvas);

    for (auto _ : state)
        view.paintEntireComponent (g, false);
}
BENCHMARK (paintOneFullView)->Unit (benchmark::kMicrosecond);
} // namespace
