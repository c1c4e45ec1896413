#include <benchmark/benchmark.h>

#include "plugin/controls/Skins.h"

namespace
{
// The first knob of the process: every frame of the three modes decoded from the documents. Wall
// time and the whole process's CPU time, since the decoding is spread over the cores.
void firstKnobColdCache (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        auto skin = std::make_unique<KnobSkin>();
        state.ResumeTiming();
        loadKnobSkin (*skin);
        benchmark::DoNotOptimize (skin.get());
        state.PauseTiming();
        skin.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (firstKnobColdCache)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What the first window pays for its knobs when both channels show one mode: that mode's strip.
void firstKnobModeColdCache (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        auto skin = std::make_unique<KnobSkin>();
        state.ResumeTiming();
        loadKnobSkinMode (*skin, 0);
        benchmark::DoNotOptimize (skin.get());
        state.PauseTiming();
        skin.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (firstKnobModeColdCache)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Every knob after it: 453 cache look-ups.
void laterKnobWarmCache (benchmark::State& state)
{
    juce::ImageCache::releaseUnusedImages();
    KnobSkin first;
    loadKnobSkin (first);
    for (auto _ : state)
    {
        KnobSkin skin;
        loadKnobSkin (skin);
        benchmark::DoNotOptimize (skin[2][150].getPixelData());
    }
}
BENCHMARK (laterKnobWarmCache)->Unit (benchmark::kMicrosecond);

// What the first editor of the process pays for its pictures: both skins and both shadows, cold.
void allSkinsColdCache (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        auto knob = std::make_unique<KnobSkin>();
        auto button = std::make_unique<ButtonSkin>();
        state.ResumeTiming();
        loadKnobSkin (*knob);
        loadButtonSkin (*button);
        benchmark::DoNotOptimize (Skins::buttonShadow().getPixelData());
        benchmark::DoNotOptimize (Skins::knobShadow().getPixelData());
        state.PauseTiming();
        knob.reset();
        button.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (allSkinsColdCache)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
