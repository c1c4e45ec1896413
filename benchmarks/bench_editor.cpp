#include <benchmark/benchmark.h>

#include "plugin/Main.h"
#include "plugin/ParameterTools.h"
#include "plugin/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
std::unique_ptr<juce::AudioProcessorEditor> openEditor (TarnelPluginInstance& instance)
{
    return std::unique_ptr<juce::AudioProcessorEditor> (instance.createEditor());
}

// The first editor of a session: nothing of the skins is in the image cache yet.
void openEditorColdImageCache (benchmark::State& state)
{
    TarnelPluginInstance instance;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        auto editor = openEditor (instance);
        benchmark::DoNotOptimize (editor.get());

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (openEditorColdImageCache)->Unit (benchmark::kMillisecond);

// A further editor while another is open: every picture comes from the cache.
void openEditorWarmImageCache (benchmark::State& state)
{
    TarnelPluginInstance instance;
    const auto keepsCacheWarm = openEditor (instance);
    for (auto _ : state)
    {
        auto editor = openEditor (instance);
        benchmark::DoNotOptimize (editor.get());

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (openEditorWarmImageCache)->Unit (benchmark::kMillisecond);

// The whole window at full scale, snapshot bar open, drawn by the software renderer.
void paintWholeEditorFullScale (benchmark::State& state)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = 1.0f;
    instance.getParamsManager().setNonAutomatableParamValue (nullptr, ParamData::SNAPSHOT_VISIBLE, true);
    const auto editor = openEditor (instance);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (paintWholeEditorFullScale)->Unit (benchmark::kMillisecond);
} // namespace
