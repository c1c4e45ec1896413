#include <benchmark/benchmark.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace
{
// An instance is built and destroyed each time a host scans or inserts the plug-in.
void constructAndDestroyInstance (benchmark::State& state)
{
    for (auto _ : state)
    {
        TarnelPluginInstance instance;
        benchmark::DoNotOptimize (&instance);
    }
}
BENCHMARK (constructAndDestroyInstance)->Unit (benchmark::kMicrosecond);

// The host writes every parameter from its own thread; the message thread applies them.
void hostWriteBurst (benchmark::State& state)
{
    TarnelPluginInstance instance;
    auto& params = instance.getParameters();
    auto& hub = instance.getParamsManager();
    float flip = 0.0f;

    for (auto _ : state)
    {
        flip = flip > 0.5f ? 0.25f : 0.75f;
        std::thread host (
            [&]
            {
                for (auto* p : params)
                    p->setValue (flip);
            });
        host.join();

        // THRESHOLD 2 is written last; -35..5, step 0.1
        const float expected = flip > 0.5f ? -5.0f : -25.0f;
        while (hub.getParamValue (ParamData::THRESHOLD_2) != expected)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
}
BENCHMARK (hostWriteBurst)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
