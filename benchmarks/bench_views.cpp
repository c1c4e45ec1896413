#include <benchmark/benchmark.h>

#include "kv_core/SimulatedProgram.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/PluginEditor.h"
#include "support/RecordingWindow.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace
{
// The 18 meter values one main frame from the unit brings, in the order they reach the hub.
void applyMeterFrame (juce::KvParamsManager& hub, double level)
{
    for (int index = ParamData::INPUT_PEAK_L; index <= ParamData::GR_R; ++index)
        hub.setNonAutomatableParamValue (nullptr, index, index >= ParamData::GR_L ? 40.0 + level : level);
}

// The meter values of the next main frame of music playing through a simulated unit, 20 ms on.
void applyPlayingFrame (juce::KvParamsManager& hub, juce::SimulatedProgram& music)
{
    const auto words = music.advance (20);
    for (int index = ParamData::INPUT_PEAK_L; index <= ParamData::GR_R; ++index)
    {
        const auto word = static_cast<std::int16_t> (words[static_cast<size_t> (index - ParamData::INPUT_PEAK_L)]);
        hub.setNonAutomatableParamValue (nullptr, index, static_cast<double> (word) / 10.0);
    }
}

// A meter frame on an open editor in the default view type, with music playing through the unit:
// the meter values of one main frame, then the repaint of what they marked dirty, painted as the
// window system's next display frame paints it; at the scale given in percent.
void meterFrameOnOpenEditor (benchmark::State& state)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = static_cast<float> (state.range (0)) / 100.0f;
    std::unique_ptr<TarnelAudioProcessorEditor> editor (dynamic_cast<TarnelAudioProcessorEditor*> (instance.createEditor()));
    tarnel::test::RecordingWindow window (*editor);
    juce::Image canvas (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    auto& hub = instance.getParamsManager();
    juce::SimulatedProgram music;
    for (int i = 0; i < 201; ++i)
        applyPlayingFrame (hub, music);
    window.getRecordingPeer().takeDirtyRegion();
    std::int64_t paintedPixels = 0;
    std::int64_t paintedRectangles = 0;

    for (auto _ : state)
    {
        applyPlayingFrame (hub, music);
        const auto dirty = window.getRecordingPeer().takeDirtyRegion();
        for (const auto& r : dirty)
            paintedPixels += r.getWidth() * r.getHeight();
        paintedRectangles += dirty.getNumRectangles();
        juce::Graphics g (canvas);
        g.reduceClipRegion (dirty);
        window.paintEntireComponent (g, false);
    }
    state.counters["pixels"] = benchmark::Counter (static_cast<double> (paintedPixels), benchmark::Counter::kAvgIterations);
    // Each rectangle is one image the window system is sent, and one reply it sends back.
    state.counters["rectangles"] = benchmark::Counter (static_cast<double> (paintedRectangles), benchmark::Counter::kAvgIterations);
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
