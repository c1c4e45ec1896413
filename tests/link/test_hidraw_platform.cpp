/*
 * Tests HidrawPlatform against FakeHidrawTree, which holds device entries with ids and a
 * descriptor and, for each, a socket end that plays the unit. Discovery, open flags, refused
 * opens, whole-report transfer both ways, hang-ups and reused node names are driven by the test
 * thread calling runSlice and rescan itself. Two tests instead run the platform under HidManager's
 * HID thread and pump the message loop until the expected state shows. The watched-directory tests
 * push periodic rescans an hour apart, so only a change to the device directory can end a slice.
 */
#include <gtest/gtest.h>

#include "kv_core/HidManager.h"
#include "kv_core/HidrawPlatform.h"
#include "support/FakeHidrawTree.h"
#include "support/MessageLoop.h"
#include "support/SliceCounting.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace juce;
using tarnel::test::pumpFor;
using tarnel::test::pumpUntil;

namespace
{
constexpr uint16 vendorId = tarnel::test::unitVendorId;
constexpr uint16 productId = tarnel::test::unitProductId;
using tarnel::test::FakeHidrawTree;
using tarnel::test::unitDescriptor;

// The test thread stands in for the HID thread and records what the platform calls back.
struct Bus
{
    std::vector<HidPlatform::DeviceRef> arrivals;
    std::vector<HidPlatform::DeviceRef> removals;
    std::vector<std::vector<uint8>> reports;
    // Each report's real length, kept apart because the copy in reports is cut at the buffer size.
    std::vector<int64> lengths;
    std::vector<uint8> buffer = std::vector<uint8> (64);

    static void arrived (void* c, int, HidPlatform::DeviceRef d) { static_cast<Bus*> (c)->arrivals.push_back (d); }
    static void removed (void* c, int, HidPlatform::DeviceRef d) { static_cast<Bus*> (c)->removals.push_back (d); }
    static void report (void* c, int, HidPlatform::DeviceRef, HidPlatform::ReportType, uint32, const uint8* bytes, int64 length)
    {
        auto& bus = *static_cast<Bus*> (c);
        bus.lengths.push_back (length);
        // A report longer than the 64-byte buffer is copied only up to 64 bytes, while its length
        // is recorded as given.
        bus.reports.emplace_back (bytes, bytes + jmin<int64> (length, static_cast<int64> (bus.buffer.size())));
    }

    void open (HidPlatform& platform) { ASSERT_TRUE (platform.open (vendorId, productId, &arrived, &removed, this)); }

    void listen (HidPlatform& platform, HidPlatform::DeviceRef device)
    {
        // The same 64-byte buffer serves every report; report copies out of it before the next one
        // arrives.
        platform.registerInputReportCallback (device, buffer.data(), static_cast<int64> (buffer.size()), &report, this);
    }
};

// Writes one report from the unit's side, length bytes of 0x55 with the first replaced, and
// requires it to go out in a single write.
void sendFromUnit (int unitEnd, size_t length, uint8 first)
{
    std::vector<uint8> report (length, 0x55);
    report[0] = first;
    ASSERT_EQ (::write (unitEnd, report.data(), report.size()), static_cast<ssize_t> (length));
}

std::vector<uint8> receiveAtUnit (int unitEnd)
{
    std::vector<uint8> bytes (256);
    // MSG_DONTWAIT returns at once when nothing was written, so callers can poll; an error or zero
    // bytes gives an empty vector.
    const auto n = ::recv (unitEnd, bytes.data(), bytes.size(), MSG_DONTWAIT);
    bytes.resize (n > 0 ? static_cast<size_t> (n) : 0);
    return bytes;
}
} // namespace

TEST (HidrawPlatform, FindsTheMatchingDevicesPresentAtOpen)
{
    FakeHidrawTree tree;
    // Only hidraw0 should arrive: hidraw1 has another product id, hidraw2 has no node yet, and
    // hidraw3's HID_ID text holds no ids.
    tree.addDevice ("hidraw0", vendorId, productId);
    tree.addDevice ("hidraw1", vendorId, static_cast<uint16> (productId + 1));
    tree.addDevice ("hidraw2", vendorId, productId, 2, unitDescriptor, false); // node not created yet
    tree.addDevice ("hidraw3", vendorId, productId, 3, unitDescriptor, true, "HID_ID=garbage\n");

    HidrawPlatform platform (tree.options());
    Bus bus;
    bus.open (platform);
    // One slice after open reports the devices present at open.
    platform.runSlice (10);

    ASSERT_EQ (bus.arrivals.size(), 1u);
    EXPECT_TRUE (platform.isDevice (bus.arrivals[0]));
    EXPECT_TRUE (bus.removals.empty());
    platform.close();
}

TEST (HidrawPlatform, OpensReadWriteNonBlockingAndReadsTheReportSizes)
{
    FakeHidrawTree tree;
    tree.addDevice ("hidraw0", vendorId, productId);
    HidrawPlatform platform (tree.options());
    Bus bus;
    bus.open (platform);
    platform.runSlice (10);
    const auto device = bus.arrivals.at (0);

    ASSERT_TRUE (platform.openDevice (device));
    // The flags of the fake tree's last open must be exactly read-write, non-blocking and
    // close-on-exec.
    EXPECT_EQ (tree.lastFlags.load(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Both sizes come from the fake device's descriptor.
    EXPECT_EQ (platform.getMaxInputReportSize (device), std::optional<int64> (64));
    EXPECT_EQ (platform.getMaxOutputReportSize (device), std::optional<int64> (64));
    platform.close();
}

TEST (HidrawPlatform, ARefusedOpenIsAFailedOpen)
{
    // A fresh tree and platform for each errno, so the first refusal cannot affect the second.
    for (int error : { EACCES, ENOENT })
    {
        FakeHidrawTree tree;
        tree.addDevice ("hidraw0", vendorId, productId);
        // The fake open fails with this errno; whether the node is denied or gone, openDevice
        // returns false.
        tree.refuseWith = error;
        HidrawPlatform platform (tree.options());
        Bus bus;
        bus.open (platform);
        platform.runSlice (10);
        EXPECT_FALSE (platform.openDevice (bus.arrivals.at (0))) << error;
        platform.close();
    }
}

TEST (HidrawPlatform, CarriesReportsWholeInBothDirections)
{
    FakeHidrawTree tree;
    tree.addDevice ("hidraw0", vendorId, productId);
    HidrawPlatform platform (tree.options());
    Bus bus;
    bus.open (platform);
    platform.runSlice (10);
    const auto device = bus.arrivals.at (0);
    ASSERT_TRUE (platform.openDevice (device));
    bus.listen (platform, device);
    const auto unitEnd = tree.unitEnd ("hidraw0");

    // Three reports are queued before a single slice, and all must arrive in that slice, in order.
    sendFromUnit (unitEnd, 64, 0x10);
    sendFromUnit (unitEnd, 64, 0x21);
    sendFromUnit (unitEnd, 65, 0x30); // one byte too long: shown as such, not cut to fit
    platform.runSlice (10);

    // The 65-byte report keeps its real length while its copy is cut to 64, so an oversized report
    // stays recognisable.
    ASSERT_EQ (bus.lengths, (std::vector<int64> { 64, 64, 65 }));
    EXPECT_EQ (bus.reports[0][0], 0x10);
    EXPECT_EQ (bus.reports[1][0], 0x21);
    EXPECT_EQ (bus.reports[1][63], 0x55);

    std::vector<uint8> frame (64, 0xA7);
    frame[0] = 0x01;
    // A 64-byte frame given with report id 0 reaches the unit as 65 bytes, the id byte then the
    // frame unchanged, so index 64 holds the frame's last byte.
    EXPECT_TRUE (platform.setReport (device, HidPlatform::ReportType::output, 0, frame.data(), 64));
    const auto written = receiveAtUnit (unitEnd);
    ASSERT_EQ (written.size(), 65u);
    EXPECT_EQ (written[0], 0); // the report id first, as hidraw expects
    EXPECT_EQ (written[1], 0x01);
    EXPECT_EQ (written[64], 0xA7);

    // Feature reports are refused even on an open device.
    EXPECT_FALSE (platform.setReport (device, HidPlatform::ReportType::feature, 0, frame.data(), 64));
    platform.close();
}

TEST (HidrawPlatform, AHangUpIsOneRemovalAndTheDeadNodeDoesNotComeBack)
{
    FakeHidrawTree tree;
    tree.addDevice ("hidraw0", vendorId, productId);
    HidrawPlatform platform (tree.options());
    Bus bus;
    bus.open (platform);
    platform.runSlice (10);
    const auto device = bus.arrivals.at (0);
    ASSERT_TRUE (platform.openDevice (device));
    bus.listen (platform, device);

    // The unit's end hangs up while the node stays listed, so the rescans below keep finding the
    // node.
    tree.unplugUnitEnd ("hidraw0");
    for (int i = 0; i < 6; ++i)
        platform.runSlice (10); // several rescans while the tree still shows the node

    // Exactly one removal, and no new arrival from the node that is still listed.
    EXPECT_EQ (bus.removals, std::vector<HidPlatform::DeviceRef> { device });
    EXPECT_EQ (bus.arrivals.size(), 1u);
    EXPECT_FALSE (platform.isDevice (device));

    // Gone from the tree, then back: a new arrival.
    tree.removeDevice ("hidraw0");
    // Removing the node after its removal was already reported must not add a second removal.
    platform.rescan();
    platform.runSlice (10);
    // Added back under the same name; it must come in as a second arrival under a new reference.
    tree.addDevice ("hidraw0", vendorId, productId, 2);
    platform.rescan();
    platform.runSlice (10);
    ASSERT_EQ (bus.arrivals.size(), 2u);
    EXPECT_NE (bus.arrivals[1], device);
    EXPECT_EQ (bus.removals.size(), 1u);
    platform.close();
}

TEST (HidrawPlatform, AReusedNodeNumberGetsANewReference)
{
    FakeHidrawTree tree;
    tree.addDevice ("hidraw0", vendorId, productId, 1);
    HidrawPlatform platform (tree.options());
    Bus bus;
    bus.open (platform);
    platform.runSlice (10);
    const auto first = bus.arrivals.at (0);

    // Unplugged and plugged in again between two looks at the tree.
    tree.removeDevice ("hidraw0");
    tree.addDevice ("hidraw0", vendorId, productId, 2);
    platform.rescan();
    platform.runSlice (10);

    EXPECT_EQ (bus.removals, std::vector<HidPlatform::DeviceRef> { first });
    ASSERT_EQ (bus.arrivals.size(), 2u);
    EXPECT_NE (bus.arrivals[1], first);
    EXPECT_FALSE (platform.isDevice (first));
    EXPECT_TRUE (platform.isDevice (bus.arrivals[1]));
    platform.close();
}

namespace
{
// Answers each input report with an output: id byte 0, then the report with its first byte zeroed
// and frame byte 61 set to 1. Counters are atomic because the HID thread calls in while the test
// thread reads.
class ReplyingListener : public HidDevice::Listener
{
public:
    void hidDeviceReceiveCallback (const uint8* report, int length, uint8*& reply, int& replyLength) override
    {
        reports = reports + 1;
        reply[0] = 0;
        std::copy (report, report + length, reply + 1);
        reply[1] = 0;
        reply[62] = 0x01; // frame byte 61
        // One more than the report for the id byte, so 64 in gives 65 out; the reply buffer must
        // hold length + 1 bytes.
        replyLength = length + 1;
    }

    // Opens and closes are counted separately so each can be checked to happen once.
    void hidConnectionCallback (bool connected) override { (connected ? opens : closes) += 1; }

    std::atomic<int> reports { 0 }, opens { 0 }, closes { 0 };
};
} // namespace

TEST (HidrawPlatform, CarriesAUnitThroughTheTransport)
{
    FakeHidrawTree tree;
    tree.addDevice ("hidraw0", vendorId, productId);
    ReplyingListener listener;
    HidManager manager ("TestHidThread");
    // The manager takes ownership of the platform and runs it on the HID thread named here.
    ASSERT_TRUE (manager.initIO (vendorId, productId, std::make_unique<HidrawPlatform> (tree.options())));
    ASSERT_TRUE (pumpUntil ([&] { return manager.getDevices().size() == 1; }));
    const auto device = manager.getDevices().front();
    device->addListener (&listener);
    // Setting openRequested asks the HID thread to open the device; the wait also needs a valid
    // unit end before a report is sent to it.
    device->state = HidDevice::openRequested;
    ASSERT_TRUE (pumpUntil ([&] { return listener.opens.load() == 1 && tree.unitEnd ("hidraw0") >= 0; }));

    const auto unitEnd = tree.unitEnd ("hidraw0");
    // One 64-byte report from the unit should bring one listener call and one written reply.
    sendFromUnit (unitEnd, 64, 0x00);
    std::vector<uint8> written;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            written = receiveAtUnit (unitEnd);
            return ! written.empty();
        }));
    // The reply comes as 65 bytes, id 0 first and the listener's 0x01 at index 62, which is frame
    // byte 61.
    ASSERT_EQ (written.size(), 65u);
    EXPECT_EQ (written[0], 0);
    EXPECT_EQ (written[62], 0x01);
    EXPECT_EQ (listener.reports.load(), 1);

    // Hanging up the unit's end must remove the device from the manager and close the listener
    // exactly once.
    tree.unplugUnitEnd ("hidraw0");
    ASSERT_TRUE (pumpUntil ([&] { return manager.getDevices().empty(); }));
    EXPECT_EQ (listener.closes.load(), 1);
    manager.stopIO();
}

namespace
{
// Without a udev monitor, and with rescans too far apart to find anything within a test: only the
// watch on the device directory can tell of a unit.
HidrawPlatform::Options watchedOptions (FakeHidrawTree& tree)
{
    auto options = tree.options();
    options.watchDeviceDirectory = true;
    // 3600 * 1000 ms is one hour, far beyond any wait in these tests.
    options.rescanIntervalMs = 3600 * 1000;
    return options;
}
} // namespace

TEST (HidrawPlatform, WithoutAMonitorANodeThatComesOrGoesEndsTheSlice)
{
    FakeHidrawTree tree;
    HidrawPlatform platform (watchedOptions (tree));
    Bus bus;
    bus.open (platform);
    platform.runSlice (10);
    ASSERT_TRUE (bus.arrivals.empty());

    tree.addDevice ("hidraw3", vendorId, productId);
    // A slice given the generous timeout must return once the node appears, and that one slice
    // reports the arrival.
    platform.runSlice (tarnel::test::generousTimeoutMs);
    ASSERT_EQ (bus.arrivals.size(), 1u);

    tree.removeDevice ("hidraw3");
    platform.runSlice (tarnel::test::generousTimeoutMs);
    // The single reference that arrived is the one removed.
    EXPECT_EQ (bus.removals, bus.arrivals);
    platform.close();
}

TEST (HidrawPlatform, TheHidThreadSleepsUntilAUnitsNodeAppears)
{
    FakeHidrawTree tree;
    // SliceCounting counts the slices run; platform stays a reference into the object the manager
    // owns after the move, usable while the manager holds it.
    auto owned = std::make_unique<tarnel::test::SliceCounting<HidrawPlatform>> (watchedOptions (tree));
    auto& platform = *owned;
    ReplyingListener listener;
    HidManager manager ("TestHidThread");
    ASSERT_TRUE (manager.initIO (vendorId, productId, std::move (owned)));
    // Waits for the first slice so the count read next is taken with the HID thread already
    // running.
    ASSERT_TRUE (pumpUntil ([&] { return platform.slices.load() > 0; }));
    const int asleep = platform.slices.load();
    pumpFor (200);
    // With no unit, pumpFor (200) must not see another slice start: the HID thread stays inside
    // one slice.
    EXPECT_EQ (platform.slices.load(), asleep) << "no unit: the HID thread does not wake";

    tree.addDevice ("hidraw0", vendorId, productId);
    ASSERT_TRUE (pumpUntil ([&] { return manager.getDevices().size() == 1; }));
    const auto device = manager.getDevices().front();
    device->addListener (&listener);
    device->state = HidDevice::openRequested;
    ASSERT_TRUE (pumpUntil ([&] { return listener.opens.load() == 1 && tree.unitEnd ("hidraw0") >= 0; }));

    tree.unplugUnitEnd ("hidraw0");
    // After the hang-up the thread must both drop the device and go back to sleeping in a slice.
    ASSERT_TRUE (pumpUntil ([&] { return manager.getDevices().empty() && platform.isSleeping(); }));
    EXPECT_EQ (listener.closes.load(), 1);
    EXPECT_TRUE (manager.stopIO());
}
