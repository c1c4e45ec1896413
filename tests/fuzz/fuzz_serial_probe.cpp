// Feeds arbitrary runs of unit arrivals, removals, resyncs, transport passes, reports, probe
// timeouts and connects (SerialProbeScript.h) to the registry's serial probe, with this thread
// standing in for both the HID thread and the message thread, so every run is deterministic. The
// reports are arbitrary bytes of any length. After each step: the registry probes at most one
// unit and listens to no other; a unit's serial changes only by a main frame (frame type 0, at
// least a frame long) that the unit itself sends while under probe, and is then its bytes 1-2,
// read as the probe reads a serial; the probe never replies; a connect takes only a unit with the
// serial remembered.
#include "SerialProbeScript.h"
#include "kv_core/HidIOAccessor.h"
#include "plugin/link/HidFieldMap.h"
#include "plugin/link/HidManager.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

using namespace juce;
using namespace serial_probe_script;

namespace
{
// A platform that cannot match: the HID thread ends at once, and the harness makes its calls.
struct ScriptedPlatform final : HidPlatform
{
    bool open (uint16, uint16, DeviceCallback, DeviceCallback, void*) override { return false; }
    void close() override {}
    void runSlice (int) override {}
    void wake() override {}
    bool isDevice (DeviceRef) override { return true; }
    bool openDevice (DeviceRef) override { return true; }
    void closeDevice (DeviceRef) override {}
    std::optional<int64> getMaxInputReportSize (DeviceRef) override { return 64; }
    std::optional<int64> getMaxOutputReportSize (DeviceRef) override { return 64; }
    void registerInputReportCallback (DeviceRef, uint8*, int64, InputReportCallback, void*) override {}
    bool setReport (DeviceRef, ReportType, uint32, const uint8*, int64) override { return true; }
};

// Time stands still until a step lets the probe's time run out.
struct ScriptedClock final : HidSyncClock
{
    struct ScriptedTimer final : Timer
    {
        explicit ScriptedTimer (ScriptedClock& c)
            : clock (c)
        {
        }
        ~ScriptedTimer() override { clock.running = false; }
        void start (int) override { clock.running = true; }
        void stop() override { clock.running = false; }
        ScriptedClock& clock;
    };

    int64 getMilliseconds() const override { return now; }
    std::unique_ptr<Timer> createTimer (std::function<void()> callback) override
    {
        fire = std::move (callback);
        return std::make_unique<ScriptedTimer> (*this);
    }

    int64 now = 0;
    bool running = false;
    std::function<void()> fire;
};

struct Bridge final : HidDevice::Listener
{
    void hidDeviceReceiveCallback (const uint8*, int, uint8*&, int&) override {}
};

struct Fixture
{
    ScopedJuceInitialiser_GUI juce;
    ScriptedClock clock;
    std::unique_ptr<TarnelHidManager> registry = std::make_unique<TarnelHidManager> (std::make_unique<ScriptedPlatform>(), clock);
    Bridge bridge;
    HidPlatform::DeviceRef nextRef = 1;

    Fixture()
    {
        while (registry->isThreadRunning())
            Thread::yield();
        // The framework's timer thread, which arrivals use, is made before this fixture is
        // complete, so that at exit the framework's shutdown still finds it.
        registry->startTimer (HidManager::settleMilliseconds);
        registry->stopTimer();
    }
    ~Fixture() { registry.reset(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}

class Run
{
public:
    Run (const uint8_t* d, size_t s)
        : data (d),
          size (s),
          f (fixture()),
          registry (*f.registry)
    {
    }

    ~Run()
    {
        // Every unit leaves, and the registry forgets them, ready for the next input.
        for (auto& device : registry.getDevices())
            HidIOAccessor::Handle_RemovalCallback (&registry, 0, device->getDeviceRef());
        registry.devicesChanged();
        f.clock.now = 0;
        f.clock.running = false;
    }

    void play()
    {
        while (at < size)
        {
            const auto byte = data[at++];
            const auto op = static_cast<Op> (byte % numOps);
            const auto unit = (byte / numOps) % maxUnits;
            perform (op, unit);
            checkProbe();
        }
        check (registry.getConnectionList().size() <= seen.size());
    }

private:
    uint8_t next() { return at < size ? data[at++] : 0; }

    std::shared_ptr<HidDevice> present (int unit) const
    {
        const auto devices = registry.getDevices();
        return unit < static_cast<int> (devices.size()) ? devices[static_cast<size_t> (unit)] : nullptr;
    }

    void perform (Op op, int unit)
    {
        switch (op)
        {
            case Op::arrive:
                if (registry.getDevices().size() < maxUnits)
                {
                    HidIOAccessor::Handle_DeviceMatchingCallback (&registry, 0, f.nextRef++);
                    seen.push_back (registry.getDevices().back());
                }
                break;
            case Op::leave:
                if (auto device = present (unit))
                    HidIOAccessor::Handle_RemovalCallback (&registry, 0, device->getDeviceRef());
                break;
            case Op::resync: registry.devicesChanged(); break;
            case Op::pass: makePass(); break;
            case Op::report: sendReport (present (unit)); break;
            case Op::timeout:
                f.clock.now += TarnelHidManager::probeTimeoutMs;
                if (f.clock.running)
                    f.clock.fire();
                break;
            case Op::connect: connectAndRelease(); break;
            case Op::numOps: break;
        }
    }

    // What the transport's pass does with the units' requests.
    void makePass()
    {
        for (auto& device : registry.getDevices())
        {
            if (device->state == HidDevice::openRequested)
            {
                device->callListeners ([] (HidDevice::Listener& l) { l.hidConnectionCallback (true); });
                device->state = HidDevice::open;
            }
            else if (device->state == HidDevice::closeRequested)
            {
                device->callListeners ([] (HidDevice::Listener& l) { l.hidConnectionCallback (false); });
                device->state = HidDevice::idle;
            }
        }
    }

    void sendReport (const std::shared_ptr<HidDevice>& device)
    {
        const auto length = static_cast<size_t> (next());
        const auto available = std::min (length, size - at);
        // A copy of exactly the report's length, so a read past it is caught.
        const std::unique_ptr<uint8[]> bytes (new uint8[length]);
        std::fill (bytes.get(), bytes.get() + length, uint8 { 0 });
        std::copy (data + at, data + at + available, bytes.get());
        at += available;
        if (device == nullptr || device->state != HidDevice::open)
            return;

        const bool probed = device->hasListener (&registry);
        std::vector<int64> serialsBefore;
        for (auto& d : seen)
            serialsBefore.push_back (d->serial);
        std::array<uint8, HidDevice::replyCapacity> replyBuffer {};
        int replyLength = -1;
        device->callListeners (
            [&] (HidDevice::Listener& l)
            {
                auto* reply = replyBuffer.data();
                l.hidDeviceReceiveCallback (bytes.get(), static_cast<int> (length), reply, replyLength);
            });
        check (replyLength == -1);

        // Only the sender's serial may change, and only by a main frame while it is probed.
        const bool mainFrame = length >= TarnelHidFieldMap::frameSize && (bytes[0] & 0x0f) == 0;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            if (seen[i] == device && probed && mainFrame)
            {
                const auto word = (bytes[1] << 8) | bytes[2];
                check (device->serial == (word > 0x8000 ? word - 65536 : word));
                check (! device->hasListener (&registry));
            }
            else
            {
                check (seen[i]->serial == serialsBefore[i]);
            }
        }
    }

    void connectAndRelease()
    {
        const int high = next();
        const int low = next();
        const auto remembered = TarnelHidManager::decodeSerial ((high << 8) | low);
        int taken = 0;
        if (registry.connect (&f.bridge, remembered, taken))
        {
            check (remembered == 0 || taken == remembered);
            check (std::any_of (seen.begin(), seen.end(), [&] (auto& d) { return d->hasListener (&f.bridge) && d->serial == taken; }));
        }
        registry.disconnect (&f.bridge);
        check (std::none_of (seen.begin(), seen.end(), [&] (auto& d) { return d->hasListener (&f.bridge); }));
    }

    void checkProbe()
    {
        const auto listened = std::count_if (seen.begin(), seen.end(), [&] (auto& d) { return d->hasListener (&registry); });
        const auto list = registry.getConnectionList();
        const auto owned = std::count_if (list.begin(), list.end(), [&] (auto& c) { return c.owner == &registry; });
        check (listened <= 1 && owned <= 1 && listened == owned);
    }

    const uint8_t* data;
    size_t size;
    size_t at = 0;
    Fixture& f;
    TarnelHidManager& registry;
    std::vector<std::shared_ptr<HidDevice>> seen;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Run (data, size).play();
    return 0;
}
