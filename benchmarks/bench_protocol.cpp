#include <benchmark/benchmark.h>

#include "kv_core/SimulatedUnit.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/link/HidBridge.h"
#include "plugin/link/HidFieldMap.h"

#include <algorithm>
#include <random>

namespace
{
using juce::uint8;

struct View : juce::KvParamsManager::AutomatableParamListener
{
};

// An instance and its bridge wired to a simulated unit, one report at a time: the unit's report
// goes to the bridge, the reply back to the unit.
class Wire
{
public:
    Wire()
    {
        auto& hub = instance.getTarnelParamsManager();
        hub.setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, false);
        bridge = std::make_unique<TarnelHidBridge> (instance);
        instance.setPresetLoadTarget (bridge.get());
        bridge->hidConnectionCallback (true);
        hub.setNonAutomatableParamValue (nullptr, ParamData::IS_CONNECTED, true);
        for (int i = 0; i < 16; ++i)
            step();
    }

    ~Wire()
    {
        instance.setPresetLoadTarget (nullptr);
        bridge.reset();
    }

    // One report of the unit; true when the bridge replied.
    bool step()
    {
        report = unit.nextInputReport();
        auto* out = reply.data();
        int length = -1;
        bridge->hidDeviceReceiveCallback (report.data(), static_cast<int> (report.size()), out, length);
        if (length <= 0)
            return false;
        unit.receiveOutputReport (reply[0], reply.data() + 1, length - 1);
        return true;
    }

    int reportType() const { return report[0] & 0x0F; }
    const uint8* replyFrame() const { return reply.data() + 1; }

    TarnelPluginInstance instance;
    juce::SimulatedUnit unit { 258 };
    std::unique_ptr<TarnelHidBridge> bridge;
    std::vector<uint8> report;
    std::vector<uint8> reply = std::vector<uint8> (TarnelHidBridge::replySize);
};

// How many settings frames of the active bank the unit sends, from a change made in the editor at
// any point of the unit's cycle, until the reply that carries it: 1 means the very next one.
void settingsFramesUntilAUserChangeIsCarried (benchmark::State& state)
{
    Wire wire;
    auto& hub = wire.instance.getTarnelParamsManager();
    View view;
    std::mt19937 random (1);
    int most = 0;
    int64_t total = 0, changes = 0;
    float mix = 10.0f;

    for (auto _ : state)
    {
        const int phase = static_cast<int> (random() % 4);
        for (int i = 0; i < phase; ++i)
            wire.step();

        mix = mix > 50.0f ? 10.0f : mix + 1.0f;
        hub.setParamValue (&view, ParamData::MIX_1, mix);
        const int expected = TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::MIX_1) (mix);

        int activeFrames = 0;
        for (;;)
        {
            const bool replied = wire.step();
            if (wire.reportType() != wire.bridge->getActiveSettingsType())
                continue;
            ++activeFrames;
            if (replied && TarnelHidFieldMap::readRaw (wire.replyFrame(), ParamData::MIX_1) == expected)
                break;
        }
        most = std::max (most, activeFrames);
        total += activeFrames;
        ++changes;
    }
    state.counters["activeSettingsFramesMax"] = most;
    state.counters["activeSettingsFramesMean"] = changes > 0 ? static_cast<double> (total) / static_cast<double> (changes) : 0.0;
}
BENCHMARK (settingsFramesUntilAUserChangeIsCarried)->Unit (benchmark::kMicrosecond);

// Two complete settings of indices 1..61 that differ in every index; the first has both channels
// in "KV" mode, so its knees may be written at once. The second's knees wait for that mode, so
// the unit still holds the knees of the recall before: the first set's knees are switched
// between two values from one recall to the next.
std::array<std::array<float, ParamData::numParams>, 2> twoDifferentSettings()
{
    std::array<std::array<float, ParamData::numParams>, 2> sets {};
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
    {
        const auto& info = ParamData::paramInfo[i];
        const auto first = static_cast<float> (info.defaultValue);
        float second = 0.0f;
        switch (info.kind)
        {
            case ParamData::Kind::floating: second = first != info.maximum ? info.maximum : info.minimum; break;
            case ParamData::Kind::onOff: second = first > 0.5f ? 0.0f : 1.0f; break;
            case ParamData::Kind::choice: second = first > 0.5f ? 0.0f : 1.0f; break;
        }
        sets[0][static_cast<size_t> (i)] = first;
        sets[1][static_cast<size_t> (i)] = second;
    }
    sets[0][ParamData::COMP_MODE_1] = sets[0][ParamData::COMP_MODE_2] = 0.0f;
    sets[1][ParamData::COMP_MODE_1] = sets[1][ParamData::COMP_MODE_2] = 1.0f;
    return sets;
}

// A recall that changes all 61 controls: how many settings replies carry it, and how many
// controls the one reply changes.
void recallOfAllControls (benchmark::State& state)
{
    Wire wire;
    auto& model = wire.instance.getTarnelParamsManager();
    const auto sets = twoDifferentSettings();

    const auto recall = [&] (const std::array<float, ParamData::numParams>& values)
    {
        model.beginLoadingPreset();
        for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
            model.applySystemValue (i, values[static_cast<size_t> (i)]);
        model.endLoadingPreset();
    };
    const auto runUntilMirroring = [&] (int& settingsReplies, int& controlsInReply)
    {
        while (wire.bridge->getState() != TarnelHidBridge::ProtocolState::mirrorFrames)
        {
            if (! wire.step() || wire.reportType() == 0)
                continue;
            ++settingsReplies;
            controlsInReply = 0;
            for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
                controlsInReply +=
                    TarnelHidFieldMap::readRaw (wire.replyFrame(), i) != TarnelHidFieldMap::readRaw (wire.report.data(), i) ? 1 : 0;
        }
        for (int i = 0; i < 8; ++i)
            wire.step();
    };

    auto target = sets[0];
    const auto otherKnee = [] (int index, float value)
    {
        const auto& info = ParamData::paramInfo[index];
        return value != info.maximum ? info.maximum : info.minimum;
    };

    int mostReplies = 0, fewestControls = ParamData::numParams, most = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        int ignoredReplies = 0, ignoredControls = 0;
        recall (sets[1]);
        runUntilMirroring (ignoredReplies, ignoredControls);
        for (int knee : { ParamData::KNEE_1, ParamData::KNEE_2 })
            target[static_cast<size_t> (knee)] = otherKnee (knee, target[static_cast<size_t> (knee)]);
        state.ResumeTiming();

        int replies = 0, controls = 0;
        recall (target);
        runUntilMirroring (replies, controls);
        mostReplies = std::max (mostReplies, replies);
        fewestControls = std::min (fewestControls, controls);
        most = std::max (most, controls);
    }
    state.counters["settingsRepliesPerRecall"] = mostReplies;
    state.counters["controlsInTheReplyMin"] = fewestControls;
    state.counters["controlsInTheReplyMax"] = most;
}
BENCHMARK (recallOfAllControls)->Unit (benchmark::kMicrosecond);
} // namespace
