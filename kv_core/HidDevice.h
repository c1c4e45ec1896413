#pragma once

#include "kv_core/HidPlatform.h"
#include "kv_core/KvListenerList.h"

#include <atomic>
#include <memory>
#include <vector>

namespace juce
{
// One matched unit. Made by the HID thread when the unit arrives and held by shared pointer, so
// that whoever still refers to a unit that has left (the registry until its next resync) keeps a
// valid record.
//
// state: others ask for the unit with openRequested and give it back with closeRequested; the HID
// thread's next pass turns openRequested into open and closeRequested into idle.
// listeners and serial: guarded by the registry lock (HidManager::getRegistryLock()).
class HidDevice
{
public:
    enum State : int
    {
        idle = 0,          // matched, closed, nobody asked for it
        openRequested = 1, // to be opened by the next pass
        open = 2,          // open, its reports reach the listeners
        closeRequested = 3 // to be closed by the next pass
    };

    // A unit's owner. All calls come under the registry lock: on the HID thread, or for the
    // disconnect of the registry on the thread that disconnects.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // One input report of the unit's full input size. To reply, write the report id and then
        // the report into reply and set replyLength to the bytes written. The buffer holds at
        // least replyCapacity bytes (and at least the unit's output report size plus one); a
        // length beyond that is not sent, and nor is a length of 0 or less. With several listeners
        // the last reply wins. Replace nothing but the bytes: the transport always sends from its
        // own buffer.
        virtual void hidDeviceReceiveCallback (const uint8* report, int length, uint8*& reply, int& replyLength) = 0;

        // True after the unit was opened, before any report; false when it was closed, removed,
        // or the HID thread ended.
        virtual void hidConnectionCallback (bool connected) { ignoreUnused (connected); }
    };

    // The smallest reply buffer a listener is given: the report id plus a 64-byte report.
    static constexpr int replyCapacity = 65;

    // Report sizes outside this range are treated as missing: the unit is not opened.
    static constexpr int64 largestReportSize = 4096;

    HidDevice (HidPlatform::DeviceRef device, HidPlatform& platform, std::shared_ptr<CriticalSection> registryLock);

    HidDevice (const HidDevice&) = delete;
    HidDevice& operator= (const HidDevice&) = delete;

    // Without duplicates; both take the registry lock. After removeListener returns, the listener
    // gets no further call.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    bool hasListener (Listener* listener) const;
    size_t getNumListeners() const;

    // In registration order, under the registry lock. A listener may add or remove listeners
    // (itself included) from inside the call without disturbing the walk.
    template <typename Callback> void callListeners (Callback&& callback)
    {
        const ScopedLock sl (*registryLock);
        listeners.call (callback);
    }

    HidPlatform::DeviceRef getDeviceRef() const noexcept { return platformDevice.device; }

    // The platform side of the unit: HID thread only.
    struct PlatformDevice
    {
        HidPlatform::DeviceRef device = 0;
        HidPlatform* platform = nullptr;
        bool isOpen = false;
        int64 maxInputReportSize = 0;
        int64 maxOutputReportSize = 0;
        std::vector<uint8> inputBuffer;
        std::vector<uint8> replyBuffer;
    };

    PlatformDevice platformDevice;
    std::atomic<int> state { idle };
    int64 serial = -1; // the unit's serial number once read; -1 until then
    // Set under the registry lock when the unit leaves; its record may live on, but the unit is
    // gone for good (a replugged unit gets a new record).
    std::atomic<bool> removed { false };
    // Locked by whoever owns the unit, machine-wide (HidOwnershipLock); set when the unit arrives.
    File ownershipLockFile;

private:
    std::shared_ptr<CriticalSection> registryLock;
    KvListenerList<Listener> listeners;
};
} // namespace juce
