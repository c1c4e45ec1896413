#include <benchmark/benchmark.h>

#include "plugin/FullView.h"
#include "plugin/Main.h"
#include "plugin/ParameterTools.h"
#include "plugin/ParamsManager.h"
#include "plugin/PluginEditor.h"

#include <memory>

namespace
{
// The 18 meter values one main frame from the unit brings, in the order they reach the hub.
void applyMeterFrame (juce::KvParamsManager& hub, double level)
{
    for (int index = ParamData::INPUT_PEAK_L; index <= ParamData::GR_R; ++index)
        hub.setNonAutomatableParamValue (nullptr, index, index >= ParamData::GR_L ? 40.0 + level : level);
}

// The window's area that a meter frame marks dirty: the meters and the graph of the full views.
juce::Rectangle<int> meterArea (juce::AudioProcessorEditor& editor, FullView& view)
{
    juce::Rectangle<int> area;
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &view.inputMeter, &view.outputMeter, &view.grMeter, &view.historyGraph })
        area = area.getUnion (editor.getLocalArea (c, c->getLocalBounds()));
    return area;
}

// A meter frame on an open editor in the default view type, with the repaint of the area it
// marks dirty, as the window system would ask for it; at the scale given in percent.
void meterFrameOnOpenEditor (benchmark::State& state)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = static_cast<float> (state.range (0)) / 100.0f;
    std::unique_ptr<TarnelAudioProcessorEditor> editor (dynamic_cast<TarnelAudioProcessorEditor*> (instance.createEditor()));
    auto& front = editor->getFullView (1);
    const auto dirty = meterArea (*editor, front);
    juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    auto& hub = instance.getParamsManager();
    double level = -20.0;

    for (auto _ : state)
    {
        level = level > 0.0 ? -20.0 : level + 0.7;
        applyMeterFrame (hub, level);
        juce::Graphics g (canvas);
        g.reduceClipRegion (dirty);
        editor->paintEntireComponent (g, false);
    }
}
BENCHMARK (meterFrameOnOpenEditor)->Arg (100)->Arg (75)->Unit (benchmark::kMicrosecond);

// The hub and view work of a meter frame alone, without painting.
void meterFrameWithoutPaint (benchmark::State& state)
{
    TarnelPluginInstance instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditor());
    auto& hub = instance.getParamsManager();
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
