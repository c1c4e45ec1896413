#pragma once

#include "kv_core/HidPlatform.h"

#include <functional>
#include <vector>

namespace juce
{
// Real HID devices through the Linux kernel's hidraw driver.
//
// Devices are found in sysfs: every class/hidraw/hidrawN whose HID parent's HID_ID carries the
// wanted vendor and product id, with its node hidrawN in the device directory. The tree is read at
// open and again whenever the udev monitor reports a hidraw device coming or going; without a
// monitor, whenever a hidraw node appears, changes or goes in the device directory (inotify, as the
// kernel makes the node after the sysfs entries), and only where that cannot be watched either,
// every rescan interval. Devices present at open arrive too. A device is known by its node and the
// HID parent's path, so a node number reused after a replug gives a new reference. A read error of
// ENODEV or EIO, or a hang-up, counts as the device's removal, once.
//
// One slice is a poll over the monitor (or the directory watch), the open devices and a wake-up
// descriptor, bounded by the slice length; a slice without a time limit sleeps until one of them
// is ready. Input reports are read until EAGAIN, one report per read; output reports are written
// as the report id byte followed by the report. Report sizes come from the device's report
// descriptor (HIDIOCGRDESC, else sysfs report_descriptor).
class HidrawPlatform : public HidPlatform
{
public:
    struct Options
    {
        File sysfsRoot { "/sys" };
        File deviceDirectory { "/dev" };
        bool useUdevMonitor = true;
        bool watchDeviceDirectory = true; // only without a udev monitor
        int rescanIntervalMs = 1000;      // only with neither a udev monitor nor a directory watch
        // Opens a device node; returns a descriptor or -1 with errno set.
        std::function<int (const File& node, int flags)> openNode;
    };

    HidrawPlatform();
    explicit HidrawPlatform (Options options);
    ~HidrawPlatform() override;

    HidrawPlatform (const HidrawPlatform&) = delete;
    HidrawPlatform& operator= (const HidrawPlatform&) = delete;

    // HID thread: reads the tree again in the next slice.
    void rescan();

    // The line "HID_ID=0003:00001209:00007A11" of a HID device's uevent -> true with the two ids.
    // Read as bytes up to the first NUL: the other lines, the device's own name among them, may
    // hold anything, and only this line is looked at.
    static bool parseHidId (const void* uevent, size_t numBytes, uint16& vendorId, uint16& productId);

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
    // The device node: every process that can use the device can lock it.
    File getOwnershipLockFile (DeviceRef device) override;

private:
    struct Device;
    struct Monitor;
    struct NodeWatch;

    struct Found
    {
        String identity;
        File node;
        File hidParent;
    };

    std::vector<Found> scanTree() const;
    void rescanTree();
    Device* find (DeviceRef device);
    void readSizes (Device& device);
    bool readReports (DeviceRef device);
    void removeDevice (DeviceRef device);
    void drainWakeups();

    Options options;
    std::unique_ptr<Monitor> monitor;
    std::unique_ptr<NodeWatch> nodeWatch;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<String> vanished; // identities removed after an I/O error, while still in the tree
    std::vector<std::pair<bool, DeviceRef>> pendingEvents;
    bool matching = false;
    bool rescanDue = false;
    uint32 lastRescan = 0;
    uint16 matchVendorId = 0;
    uint16 matchProductId = 0;
    DeviceCallback arrivalCallback = nullptr;
    DeviceCallback removalCallback = nullptr;
    void* callbackContext = nullptr;
    DeviceRef nextDevice = 1;
    int wakeFd = -1;
};
} // namespace juce
