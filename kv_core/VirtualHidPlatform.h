#pragma once

#include "kv_core/HidPlatform.h"
#include "kv_core/SimulatedUnit.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace juce
{
// A HID bus with simulated units plugged into it. Units are attached from any thread and then
// driven through their own front panel (turning controls, unplugging); the platform notices
// within one slice, and a slice without a time limit looks every presencePollMs while a matching
// unit is attached. With none attached such a slice sleeps until attach() or wake(). An open unit
// sends its input reports at its own report interval, timed by the millisecond clock; a unit
// whose reports fall far behind (a stalled thread) skips ahead rather than sending a burst. A
// simulated unit has one owner on the computer, as a real one does.
class VirtualHidPlatform : public HidPlatform
{
public:
    static constexpr int presencePollMs = 10;

    VirtualHidPlatform();
    ~VirtualHidPlatform() override;

    // Any thread. Plugs the unit in under these ids; only units matching the ids the platform is
    // opened with are ever reported.
    void attach (std::shared_ptr<SimulatedUnit> unit, uint16 vendorId, uint16 productId);

    // Any thread. Reports a present unit's arrival once more, as a platform may do.
    void repeatArrival (const SimulatedUnit& unit);

    // Any thread. Whether the unit is open on this platform.
    bool isOpen (const SimulatedUnit& unit) const;

    bool open (uint16 vendorId, uint16 productId, DeviceCallback arrival, DeviceCallback removal, void* context) override;
    void close() override;
    void runSlice (int maxMilliseconds) override;
    void wake() override;
    bool isDevice (DeviceRef device) override;
    bool openDevice (DeviceRef device) override;
    void closeDevice (DeviceRef device) override;
    std::optional<int64> getMaxInputReportSize (DeviceRef device) override;
    std::optional<int64> getMaxOutputReportSize (DeviceRef device) override;
    void
    registerInputReportCallback (DeviceRef device, uint8* buffer, int64 bufferSize, InputReportCallback callback, void* context) override;
    bool setReport (DeviceRef device, ReportType type, uint32 reportId, const uint8* data, int64 length) override;
    // A file per serial in the user's runtime folder (RuntimeLockFolder): each of our binaries in a
    // host, and each host, simulates units of its own, and the serial is what makes them one unit.
    // None when no safe folder is found; the unit then has an owner per registry only.
    File getOwnershipLockFile (DeviceRef device) override;

private:
    struct Port
    {
        std::shared_ptr<SimulatedUnit> unit;
        uint16 vendorId = 0;
        uint16 productId = 0;
        DeviceRef device = 0; // 0 while not reported as present
        int plugGeneration = 0;
        bool arrivalRepeated = false;
        bool isOpen = false;
        uint8* buffer = nullptr;
        int64 bufferSize = 0;
        InputReportCallback callback = nullptr;
        void* callbackContext = nullptr;
        double nextReportMs = 0.0;
    };

    struct PresenceEvent
    {
        bool arrived;
        DeviceRef device;
    };

    bool deliverPresenceChanges();
    bool deliverDueReports (double now);
    bool hasMatchingPort() const;
    double millisecondsUntilNextReport (double now) const;
    Port* findPort (DeviceRef device);
    void forget (Port& port);

    mutable std::mutex lock;
    std::vector<Port> ports;
    bool matching = false;
    uint16 matchVendorId = 0;
    uint16 matchProductId = 0;
    DeviceCallback arrivalCallback = nullptr;
    DeviceCallback removalCallback = nullptr;
    void* callbackContext = nullptr;
    DeviceRef nextDevice = 1;
    WaitableEvent wakeEvent;
};
} // namespace juce
