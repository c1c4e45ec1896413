/*
 * Measures the HID-thread work per received frame: decoding fields into parameter objects, then
 * writing pending values into a reply frame. Controls builds one HidAutomatableParameter per
 * index, each with the field map's conversion and frame-update lambdas, and registers it on the
 * hub. It unregisters every object in its destructor. Each timed iteration marks every object
 * pending with the hub's current value, decodes the received frame into the objects, then copies
 * that frame into a reply. Each object then writes its pending value into the reply, and the
 * benchmark counts how many did.
 */
#include <benchmark/benchmark.h>

#include "kv_core/HidAutomatableParameter.h"
#include "kv_core/HidNonAutomatableParameter.h"
#include "kv_core/ThreadBarierNonAutomatableParameter.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/link/HidFieldMap.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
using Frame = std::array<juce::uint8, TarnelHidFieldMap::frameSize>;

// The synchronised controls of one attached unit, registered with the hub like the bridge does.
struct Controls
{
    explicit Controls (TarnelParamsManager& h)
        : hub (h)
    {
        // Objects exist only for indices CHANNEL up to numParams - 1; indices below CHANNEL get
        // none.
        for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        {
            objects.push_back (std::make_unique<juce::HidAutomatableParameter> (hub,
                                                                                i,
                                                                                TarnelHidFieldMap::getLambdaHidIntToFloat (i),
                                                                                TarnelHidFieldMap::getLambdaHidFloatToInt (i),
                                                                                TarnelHidFieldMap::getLambdaUpdateFrame (i)));
            // Each object is registered under its own index, so the destructor can remove it again
            // through getIndex.
            hub.addParamListener (objects.back().get(), i, juce::KvParamsManager::subscribeSilently);
        }
    }

    ~Controls()
    {
        // Removal happens in the body, before the vector destroys the objects, so the hub never
        // keeps a pointer to a deleted listener.
        for (auto& o : objects)
            hub.removeParamListener (o.get(), o->getIndex());
    }

    // A reference, so the hub must outlive this struct. In the benchmark the hub is declared first
    // and so is destroyed last.
    TarnelParamsManager& hub;
    std::vector<std::unique_ptr<juce::HidAutomatableParameter>> objects;
};

// A settings frame of the active bank arrives on the HID thread: every field is decoded, then the
// reply carries every control (the push after attaching or loading a preset).
void decodeSettingsFrameAndReplyWithEveryControlPending (benchmark::State& state)
{
    TarnelParamsManager hub (nullptr);
    Controls controls (hub);

    // The frame is zero-filled except for its type byte, so every field decodes from zero bytes.
    Frame received {};
    received[0] = TarnelHidFieldMap::settingsFrameTypeA;
    // Decoding once before timing brings every object in line with the frame before the first
    // measured iteration.
    for (auto& o : controls.objects)
        o->checkAndSendHidChanges (TarnelHidFieldMap::readRaw (received.data(), o->getIndex()));

    for (auto _ : state)
    {
        // Re-marking each iteration means every measured reply has all controls pending, not only
        // the first one.
        for (auto& o : controls.objects)
            o->markPending (hub.getParamValue (o->getIndex()));

        for (auto& o : controls.objects)
            o->checkAndSendHidChanges (TarnelHidFieldMap::readRaw (received.data(), o->getIndex()));

        // The reply starts as a copy of the received frame, so any field an object does not write
        // keeps the received bytes.
        Frame reply = received;
        int written = 0;
        // This counts only the objects whose writePending reports that it wrote.
        for (auto& o : controls.objects)
            written += o->writePending (reply.data()) ? 1 : 0;

        // Both are marked as used so the decode and write work is not optimised away.
        benchmark::DoNotOptimize (reply);
        benchmark::DoNotOptimize (written);
    }
    // One item per iteration, so the items rate is frames per second.
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (decodeSettingsFrameAndReplyWithEveryControlPending)->Unit (benchmark::kMicrosecond);

// A main frame arrives: the 18 meters are handed over, the six switches decoded, and the reply
// carries every switch.
void decodeMainFrameAndReplyWithEverySwitchPending (benchmark::State& state)
{
    TarnelParamsManager hub (nullptr);
    std::vector<std::unique_ptr<juce::HidNonAutomatableParameter>> switches;
    for (const auto s : TarnelHidFieldMap::switches)
        switches.push_back (std::make_unique<juce::HidNonAutomatableParameter> (hub,
                                                                                s,
                                                                                TarnelHidFieldMap::getNonAutomatableLambdaHidIntToFloat (s),
                                                                                TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (s),
                                                                                TarnelHidFieldMap::getNonAutomatableLambdaUpdateFrame (s)));
    std::vector<std::unique_ptr<juce::ThreadBarierNonAutomatableParameter>> meters;
    // One barrier parameter per meter index, from INPUT_PEAK_L through GR_R inclusive.
    for (int m = ParamData::INPUT_PEAK_L; m <= ParamData::GR_R; ++m)
        meters.push_back (std::make_unique<juce::ThreadBarierNonAutomatableParameter> (hub, m));

    Frame received {};
    received[0] = TarnelHidFieldMap::mainFrameType;

    for (auto _ : state)
    {
        for (auto& s : switches)
            s->markPending (hub.getNonAutomatableParamValue (s->getIndex()));

        for (auto& m : meters)
            m->setValue (static_cast<double> (TarnelHidFieldMap::readMeter (received.data(), m->getIndex())));
        for (auto& s : switches)
            s->checkAndSendHidChanges (TarnelHidFieldMap::readSwitchRaw (received.data(), s->getIndex()));

        // As in the settings benchmark, only the switches write into the reply; the meters only
        // receive values.
        Frame reply = received;
        int written = 0;
        for (auto& s : switches)
            written += s->writePending (reply.data()) ? 1 : 0;

        benchmark::DoNotOptimize (reply);
        benchmark::DoNotOptimize (written);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (decodeMainFrameAndReplyWithEverySwitchPending)->Unit (benchmark::kMicrosecond);
} // namespace
