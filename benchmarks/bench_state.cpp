#include <benchmark/benchmark.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

namespace
{
// The host asks for the whole state on every save of its project, built afresh each time.
void saveState (benchmark::State& state)
{
    TarnelPluginInstance instance;
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        instance.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (block.getSize()));
}
BENCHMARK (saveState)->Unit (benchmark::kMicrosecond);

// Opening a project: the state is read, checked and restored into the model.
void restoreState (benchmark::State& state)
{
    TarnelPluginInstance source;
    source.getTarnelParamsManager().applySystemValue (ParamData::THRESHOLD_1, -20.0f);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    TarnelPluginInstance instance;
    for (auto _ : state)
        instance.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (block.getSize()));
}
BENCHMARK (restoreState)->Unit (benchmark::kMicrosecond);

// The costliest block to reject: a whole state cut short by its last byte.
void rejectTruncatedState (benchmark::State& state)
{
    TarnelPluginInstance instance;
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    const auto truncated = static_cast<int> (block.getSize()) - 1;

    for (auto _ : state)
        instance.setStateInformation (block.getData(), truncated);
}
BENCHMARK (rejectTruncatedState)->Unit (benchmark::kMicrosecond);
} // namespace
