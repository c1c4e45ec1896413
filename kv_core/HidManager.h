#pragma once

#include "kv_core/HidDevice.h"
#include "kv_core/HidIO.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// The HID transport: one thread that finds the units with the configured vendor and product id,
// opens and closes them on request and carries their reports. Every input report of an open unit
// goes to the unit's listeners on the HID thread, and the one reply a listener may fill is sent
// back at once. It knows nothing about what the reports mean.
//
// While any unit is matched, the HID thread runs the platform in slices of at most 10 ms; at most
// once every 11 ms it makes a pass over the units that opens those marked openRequested (listeners
// hear hidConnectionCallback (true) before any report) and closes those marked closeRequested
// (listeners hear false; no report follows). A unit that cannot be opened, or that declares no
// sane report sizes, stays openRequested and is tried again in the next pass. With no unit matched
// the thread sleeps in the platform until a unit arrives or the thread is stopped; units can only
// be marked once they have arrived, so no request waits on a sleeping thread.
//
// Arrivals and removals restart a 100 ms timer; when it fires, devicesChanged runs once on the
// message thread, so a burst of changes gives one call. A removed unit leaves `devices` at once,
// its listeners hear false, and its record lives on for whoever still holds it.
//
// The registry lock is recursive and guards `devices`, every unit's listeners and serial, and
// whatever a subclass adds to them; the HID thread holds it while it changes `devices`, makes a
// pass or calls a listener, so a listener removed under it gets no later call.
//
// A subclass that is itself a listener of units, or that owns listeners, calls stopIO() first in
// its destructor, so the thread ends before any of them is destroyed.
class HidManager : public Thread, public Timer
{
public:
    static constexpr int sliceMilliseconds = 10;
    static constexpr int passIntervalMilliseconds = 11;
    static constexpr int settleMilliseconds = 100;

    explicit HidManager (const String& nameOfThread);
    ~HidManager() override;

    HidManager (const HidManager&) = delete;
    HidManager& operator= (const HidManager&) = delete;

    // Message thread. Starts the HID thread matching these ids, on the platform the environment
    // selects (HidPlatform::createDefault). False, doing nothing, when it was started before.
    bool initIO (uint16 vendorId, uint16 productId);

    // As above, on the given platform.
    bool initIO (uint16 vendorId, uint16 productId, std::unique_ptr<HidPlatform> platform);

    // Message thread. Stops the HID thread, which on its way out tells every unit's listeners
    // false and closes every unit. Wakes the thread rather than waiting for its slice, so it ends
    // well inside the 100 ms bound; true when it ended by itself. Safe to call more than once;
    // never call it holding the registry lock.
    bool stopIO();

    // A snapshot of the matched units in order of arrival.
    std::vector<std::shared_ptr<HidDevice>> getDevices() const;

    CriticalSection& getRegistryLock() const noexcept { return *registryLock; }

    // Message thread, 100 ms after the last arrival or removal.
    std::function<void()> devicesChanged;

    void run() override;
    void timerCallback() override;

private:
    friend class HidIOAccessor;

    void deviceArrived (HidPlatform::DeviceRef device);
    void deviceRemoved (HidPlatform::DeviceRef device);
    bool removeDevicesWith (HidPlatform::DeviceRef device);
    bool hasDevices() const;
    void makePass();
    bool openDevice (HidDevice& device);
    void closeDevice (HidDevice& device);
    void closeAllDevices();
    void restartSettleTimer();

    std::shared_ptr<CriticalSection> registryLock;
    std::atomic<uint32> lastDeviceChange { 0 };

protected:
    std::unique_ptr<HidIO> io;

    // In order of arrival; guarded by the registry lock.
    std::vector<std::shared_ptr<HidDevice>> devices;
};
} // namespace juce
