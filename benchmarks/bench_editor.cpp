#include <benchmark/benchmark.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/editor/PluginEditor.h"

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

// From createEditor until the first complete frame of the window is painted into an image.
std::unique_ptr<juce::AudioProcessorEditor> openAndPaintFirstFrame (TarnelPluginInstance& instance)
{
    auto editor = openEditor (instance);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    return editor;
}

// The first window of a process, when nothing of the skins, the fonts or the look exists yet; it
// means that only as the one benchmark of its process (--benchmark_filter=firstWindowOfProcess).
void firstWindowOfProcess (benchmark::State& state)
{
    TarnelPluginInstance instance;
    for (auto _ : state)
    {
        auto editor = openAndPaintFirstFrame (instance);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (firstWindowOfProcess)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

// A window opened after the last one closed and the image cache let go of the skins.
void windowAfterEveryOtherClosed (benchmark::State& state)
{
    TarnelPluginInstance instance;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        auto editor = openAndPaintFirstFrame (instance);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (windowAfterEveryOtherClosed)->Unit (benchmark::kMillisecond)->UseRealTime();

// A further window while another one is open.
void laterWindowWhileOneIsOpen (benchmark::State& state)
{
    TarnelPluginInstance instance;
    const auto keepsCachesWarm = openEditor (instance);
    for (auto _ : state)
    {
        auto editor = openAndPaintFirstFrame (instance);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (laterWindowWhileOneIsOpen)->Unit (benchmark::kMillisecond)->UseRealTime();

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
