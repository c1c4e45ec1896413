#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace juce
{
// What the HID transport needs of the operating system's HID layer, and nothing more. A backend
// matches devices by USB vendor and product id, reports their arrivals and removals, opens and
// closes one device, tells its report sizes, delivers input reports and sends output reports.
//
// Threading: every operation except wake() is called on the HID thread, and every callback is made
// on the HID thread from inside runSlice(). wake() may be called from any thread.
class HidPlatform
{
public:
    // Names one device for as long as the platform is open; never reused for another device (a
    // device that leaves and comes back gets a new reference). 0 is never a device.
    using DeviceRef = uint64;

    enum class ReportType
    {
        input,
        output,
        feature
    };

    // An arrival or a removal; result 0 means success, anything else is to be ignored.
    using DeviceCallback = void (*) (void* context, int result, DeviceRef device);

    // One input report, written into the buffer given to registerInputReportCallback. length is
    // the report's real length, which may exceed the buffer: then only the buffer's size was
    // written, and a receiver must not read past the length it expects.
    using InputReportCallback =
        void (*) (void* context, int result, DeviceRef device, ReportType type, uint32 reportId, const uint8* report, int64 length);

    virtual ~HidPlatform() = default;

    // Starts matching devices with these ids. Arrivals follow in later slices, one per device,
    // also for devices already present; removals as devices leave. False when the platform cannot
    // match at all; close() is still called then.
    virtual bool open (uint16 vendorId, uint16 productId, DeviceCallback arrival, DeviceCallback removal, void* context) = 0;

    // Stops matching and closes whatever is still open.
    virtual void close() = 0;

    // Given to runSlice: no time limit.
    static constexpr int untilEvent = -1;

    // Waits for and delivers events for at most maxMilliseconds, returning early once a callback
    // ran or wake() was called. With untilEvent (any negative time) it waits for as long as it
    // takes: until an arrival, a removal, an input report or wake(). A backend that cannot be told
    // of arrivals looks for them at its own interval then.
    virtual void runSlice (int maxMilliseconds) = 0;

    // Makes a running or the next slice return at once. Any thread.
    virtual void wake() = 0;

    // False once the reference no longer names a present device.
    virtual bool isDevice (DeviceRef device) = 0;

    virtual bool openDevice (DeviceRef device) = 0;
    virtual void closeDevice (DeviceRef device) = 0;

    // As the device declares them; none when it declares nothing. Not validated here.
    virtual std::optional<int64> getMaxInputReportSize (DeviceRef device) = 0;
    virtual std::optional<int64> getMaxOutputReportSize (DeviceRef device) = 0;

    // Input reports of an open device go into the buffer and to the callback; a null callback
    // stops them.
    virtual void
    registerInputReportCallback (DeviceRef device, uint8* buffer, int64 bufferSize, InputReportCallback callback, void* context) = 0;

    // Sends one report synchronously; true when the device took it.
    virtual bool setReport (DeviceRef device, ReportType type, uint32 reportId, const uint8* data, int64 length) = 0;

    // The file whose advisory lock marks the device as owned by one process on this computer
    // (HidOwnershipLock); none when the backend's devices are not shared with other processes.
    // Asked once, when the device arrives.
    virtual File getOwnershipLockFile (DeviceRef device)
    {
        ignoreUnused (device);
        return {};
    }

    // The backend the product runs on: simulated units when the environment variable
    // TARNEL_SIMULATED_UNITS lists serial numbers (such as "258,1234"), their meters moving as
    // with music playing, else the real devices through hidraw.
    static std::unique_ptr<HidPlatform> createDefault (uint16 vendorId, uint16 productId);

    // Simulated units are for demonstrations and tests, which need a few; a longer list is taken
    // up to this many, so a stray value cannot fill the bus with thousands of units.
    static constexpr size_t maxSimulatedUnits = 16;

    // As createDefault, with the variable's value given.
    static std::unique_ptr<HidPlatform> createFor (const String& simulatedUnits, uint16 vendorId, uint16 productId);
};
} // namespace juce
