// Feeds arbitrary input reports to one insert's bridge as the HID thread hands them over: main
// frames, settings frames of both banks, frames of other types, short and long reports, with
// restores, reverts, view writes, time passing and the unit coming back in between (see
// UnitFrameScript.h). Every reply must be one whole frame of a known type behind report id 0,
// written within the reply buffer the transport holds; afterwards the parameter model must hold
// only usable values.
#include "ModelCheck.h"
#include "UnitFrameScript.h"
#include "kv_core/HidSyncClock.h"
#include "plugin/core/Main.h"
#include "plugin/editor/ViewBinding.h"
#include "plugin/link/HidBridge.h"
#include "plugin/link/HidFieldMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace juce;
namespace script = fuzz::unitFrames;

namespace
{
// A clock that moves only when the input says so; its timers fire then, in time order.
class StepClock final : public HidSyncClock
{
public:
    int64 getMilliseconds() const override { return now; }

    std::unique_ptr<Timer> createTimer (std::function<void()> callback) override
    {
        return std::make_unique<StepTimer> (*this, std::move (callback));
    }

    void advance (int64 milliseconds)
    {
        const auto target = now + milliseconds;
        for (;;)
        {
            StepTimer* next = nullptr;
            for (auto* t : timers)
                if (t->running && t->due <= target && (next == nullptr || t->due < next->due))
                    next = t;
            if (next == nullptr)
                break;
            now = next->due;
            next->due += next->interval;
            const auto callback = next->callback;
            callback();
        }
        now = target;
    }

private:
    struct StepTimer final : Timer
    {
        StepTimer (StepClock& c, std::function<void()> cb)
            : clock (c),
              callback (std::move (cb))
        {
            clock.timers.push_back (this);
        }

        ~StepTimer() override { clock.timers.erase (std::find (clock.timers.begin(), clock.timers.end(), this)); }

        void start (int intervalMs) override
        {
            interval = std::max (1, intervalMs);
            due = clock.now + interval;
            running = true;
        }

        void stop() override { running = false; }

        StepClock& clock;
        const std::function<void()> callback;
        bool running = false;
        int interval = 1;
        int64 due = 0;
    };

    int64 now = 0;
    std::vector<StepTimer*> timers;
};

struct View : KvParamsManager::AutomatableParamListener
{
};

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    StepClock clock;
    View view;
    std::unique_ptr<TarnelPluginInstance> instance;

    Fixture()
    {
        instance = std::make_unique<TarnelPluginInstance>();
        // The harness attaches its own bridge; the instance's connect tick stays out of the way.
        instance->getTarnelParamsManager().setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, false);
    }

    ~Fixture() { instance.reset(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void checkReply (const std::vector<uint8>& reply, int length)
{
    if (length == -1)
        return;
    if (length != TarnelHidBridge::replySize || reply[0] != 0 || reply[1] > TarnelHidFieldMap::settingsFrameTypeB)
        std::abort();
}

// A value of the index at a position 0..255 along its range, as a view would write it.
float valueAt (int index, uint8 position)
{
    const auto& info = ParamData::paramInfo[static_cast<size_t> (index)];
    if (info.kind == ParamData::Kind::floating)
        return info.minimum + (info.maximum - info.minimum) * static_cast<float> (position) / 255.0f;
    return static_cast<float> (position % ParamData::numChoices (index));
}

class Script
{
public:
    Script (const uint8_t* d, size_t n)
        : data (d),
          size (n)
    {
    }

    bool done() const { return pos >= size; }
    uint8 next() { return pos < size ? data[pos++] : 0; }

    // The next report, in a block of exactly its size, so a read past its end is seen.
    std::unique_ptr<uint8[]> report (size_t length, int& taken)
    {
        const auto n = std::min (length, size - pos);
        auto bytes = std::make_unique<uint8[]> (n);
        std::copy_n (data + pos, n, bytes.get());
        pos += n;
        taken = static_cast<int> (n);
        return bytes;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Attached as the connect tick attaches one.
std::unique_ptr<TarnelHidBridge> attach (TarnelPluginInstance& instance)
{
    auto bridge = std::make_unique<TarnelHidBridge> (instance, fixture().clock);
    instance.setPresetLoadTarget (bridge.get());
    bridge->hidConnectionCallback (true);
    return bridge;
}

// Released as the registry releases it when the unit closes: at once, whatever is still posted.
void release (TarnelPluginInstance& instance, std::unique_ptr<TarnelHidBridge>& bridge)
{
    bridge->hidConnectionCallback (false);
    instance.setPresetLoadTarget (nullptr);
    bridge.reset();
}

void run (TarnelPluginInstance& instance, std::unique_ptr<TarnelHidBridge>& attached, Script& script)
{
    auto& f = fixture();
    auto& hub = instance.getTarnelParamsManager();
    while (! script.done())
    {
        auto& bridge = *attached;
        const auto step = script.next();
        if (step < script::firstAction)
        {
            int length = 0;
            const auto report = script.report (step, length);
            // The transport's buffer: no larger than a reply.
            std::vector<uint8> reply (TarnelHidBridge::replySize, 0xee);
            auto* replyData = reply.data();
            int replyLength = -1;
            bridge.hidDeviceReceiveCallback (report.get(), length, replyData, replyLength);
            checkReply (reply, replyLength);
            continue;
        }

        switch (step)
        {
            case script::deliverPosted: fuzz::deliverPosted(); break;
            case script::secondPasses: f.clock.advance (1000); break;
            case script::beginLoading: bridge.beginLoadingPreset(); break;
            case script::endLoading: bridge.endLoadingPreset(); break;
            case script::revert: bridge.revertHardwareSettings(); break;
            case script::viewWrite:
            {
                const int index = script.next() % ParamData::numParams;
                ViewBinding::writeValue (hub, &f.view, index, valueAt (index, script.next()));
                break;
            }
            case script::switchWrite:
            {
                const auto sw = TarnelHidFieldMap::switches[script.next() % TarnelHidFieldMap::switches.size()];
                hub.setNonAutomatableParamValue (nullptr, sw, var (static_cast<int> (script.next()) - 1));
                break;
            }
            case script::reattach:
                release (instance, attached);
                attached = attach (instance);
                break;
            default: break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();
    auto& instance = *f.instance;
    auto& hub = instance.getTarnelParamsManager();

    auto bridge = attach (instance);
    Script script (data, size);
    run (instance, bridge, script);

    fuzz::deliverPosted();
    f.clock.advance (1000);
    fuzz::deliverPosted();
    fuzz::checkModel (hub);

    release (instance, bridge);
    fuzz::deliverPosted();
    fuzz::checkModel (hub);
    return 0;
}
