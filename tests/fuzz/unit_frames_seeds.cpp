// Writes the seed inputs of the unit-frames fuzz target into the folder given as the argument. The
// reports come from a simulated unit talking to a real bridge (each reply goes back to the unit),
// so the seeds walk the whole protocol: the attach on bank A and on bank B, mirroring with knobs
// turned and meters moving, a restore, a revert, the unit coming back; then frames of other
// types, and short and long reports.
#include "SeedFolder.h"
#include "UnitFrameScript.h"
#include "kv_core/SimulatedUnit.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/link/HidBridge.h"
#include "plugin/link/HidFieldMap.h"

#include <functional>
#include <vector>

using namespace juce;
namespace script = fuzz::unitFrames;
using Bytes = std::vector<uint8>;

namespace
{
void writeSeed (const File& folder, const String& name, const Bytes& bytes)
{
    folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}

void appendReport (Bytes& seed, const Bytes& report)
{
    seed.push_back (static_cast<uint8> (report.size()));
    seed.insert (seed.end(), report.begin(), report.end());
}

// A unit and an insert's bridge exchanging reports; every report is also recorded in the seed.
class Session
{
public:
    explicit Session (const std::function<void (SimulatedUnit&)>& prepare = nullptr)
        : unit (4321)
    {
        instance.getTarnelParamsManager().setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, false);
        if (prepare)
            prepare (unit);
        bridge = std::make_unique<TarnelHidBridge> (instance);
        instance.setPresetLoadTarget (bridge.get());
        bridge->hidConnectionCallback (true);
    }

    ~Session()
    {
        instance.setPresetLoadTarget (nullptr);
        bridge.reset();
    }

    void exchange (int reports)
    {
        for (int i = 0; i < reports; ++i)
        {
            const auto report = unit.nextInputReport();
            appendReport (seed, report);
            Bytes reply (TarnelHidBridge::replySize);
            auto* replyData = reply.data();
            int replyLength = -1;
            bridge->hidDeviceReceiveCallback (report.data(), static_cast<int> (report.size()), replyData, replyLength);
            if (replyLength > 0)
                unit.receiveOutputReport (reply[0], reply.data() + 1, replyLength - 1);
        }
        act (script::deliverPosted);
    }

    void act (uint8 action) { seed.push_back (action); }

    // The unit closes and comes back: a new bridge, which attaches afresh.
    void reattach()
    {
        act (script::reattach);
        bridge->hidConnectionCallback (false);
        instance.setPresetLoadTarget (nullptr);
        bridge = std::make_unique<TarnelHidBridge> (instance);
        instance.setPresetLoadTarget (bridge.get());
        bridge->hidConnectionCallback (true);
    }

    TarnelPluginInstance instance;
    SimulatedUnit unit;
    std::unique_ptr<TarnelHidBridge> bridge;
    Bytes seed;
};

Bytes frame (uint8 typeByte)
{
    Bytes f (TarnelHidFieldMap::frameSize, 0);
    f[0] = typeByte;
    return f;
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = fuzz::seedFolder (argc, argv);
    if (folder == File())
        return 2;

    const ScopedJuceInitialiser_GUI juce;
    {
        Session s;
        s.exchange (12);
        writeSeed (folder, "attach_bank_a", s.seed);
    }
    {
        Session s ([] (SimulatedUnit& unit) { unit.setSwitch (SimulatedUnit::Switch::paramAb, true); });
        s.exchange (12);
        writeSeed (folder, "attach_bank_b", s.seed);
    }
    {
        Session s;
        s.exchange (12);
        s.unit.turnControl (1, SimulatedUnit::Control::threshold, 0xff00);
        s.unit.turnControl (2, SimulatedUnit::Control::compMode, 1);
        s.unit.setSwitch (SimulatedUnit::Switch::channelFocus, true);
        s.unit.setMeters ({ -200, -180, -150, -120, 0, 5, 10, 20, -300, -250, -10, 3, 7, 9, 11, 13, 40, 60 });
        s.exchange (8);
        s.act (script::viewWrite);
        s.act (ParamData::KNEE_1);
        s.act (200);
        s.act (script::secondPasses);
        s.exchange (8);
        writeSeed (folder, "mirror_changes", s.seed);
    }
    {
        Session s;
        s.exchange (12);
        s.act (script::beginLoading);
        s.act (script::switchWrite);
        s.act (0);
        s.act (2);
        s.act (script::endLoading);
        s.exchange (6);
        s.act (script::revert);
        s.exchange (8);
        writeSeed (folder, "restore_and_revert", s.seed);
    }

    {
        Session s;
        s.exchange (12);
        s.unit.setMeters ({ 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180 });
        s.exchange (2);
        s.reattach();
        s.exchange (12);
        writeSeed (folder, "unit_comes_back", s.seed);
    }

    Bytes others;
    for (const int typeByte : { 0x03, 0x0f, 0x10, 0x21, 0x72, 0xf0 })
        appendReport (others, frame (static_cast<uint8> (typeByte)));
    writeSeed (folder, "other_types", others);

    Bytes lengths;
    appendReport (lengths, {});
    appendReport (lengths, { 0x01 });
    appendReport (lengths, Bytes (TarnelHidFieldMap::frameSize - 1, 0x00));
    appendReport (lengths, Bytes (TarnelHidFieldMap::frameSize + 1, 0x01));
    appendReport (lengths, Bytes (script::firstAction - 1, 0x02));
    writeSeed (folder, "short_and_long", lengths);
    return 0;
}
