/*
 * Checks how HidPlatform::createFor and createDefault choose between simulated units and real
 * hidraw devices from a list of serials, and how VirtualHidPlatform reports replugs and carries
 * output reports. The test thread plays the HID thread: BusRecorder's static callbacks get the
 * recorder back through the context pointer passed to open or registerInputReportCallback, and
 * nothing is reported until runSlice is called. Each test opens the platform, runs slices to
 * collect arrivals, opens a device by the reference it arrived with, and closes the platform at
 * the end.
 */
#include <gtest/gtest.h>

#include "kv_core/HidPlatform.h"
#include "kv_core/HidrawPlatform.h"
#include "kv_core/VirtualHidPlatform.h"

#include <cstdlib>

using namespace juce;

namespace
{
constexpr uint16 vendorId = 0x1209;
constexpr uint16 productId = 0x7A11;

// Stands in for the HID thread: the test thread runs the slices and records the callbacks.
struct BusRecorder
{
    std::vector<HidPlatform::DeviceRef> arrivals;
    std::vector<HidPlatform::DeviceRef> removals;
    std::vector<std::vector<uint8>> reports;

    // Each callback casts the context pointer back to the recorder it was registered with and
    // appends what it got; the int argument is not used.
    static void arrived (void* context, int, HidPlatform::DeviceRef device)
    {
        static_cast<BusRecorder*> (context)->arrivals.push_back (device);
    }
    static void removed (void* context, int, HidPlatform::DeviceRef device)
    {
        static_cast<BusRecorder*> (context)->removals.push_back (device);
    }
    static void report (void* context, int, HidPlatform::DeviceRef, HidPlatform::ReportType, uint32, const uint8* bytes, int64 length)
    {
        // Copies exactly length bytes, so each entry holds one whole report.
        static_cast<BusRecorder*> (context)->reports.emplace_back (bytes, bytes + length);
    }

    // A failing ASSERT_TRUE here returns only from this helper, and the calling test keeps
    // running.
    void open (HidPlatform& platform) { ASSERT_TRUE (platform.open (vendorId, productId, &arrived, &removed, this)); }

    void runSlices (HidPlatform& platform, int count)
    {
        for (int i = 0; i < count; ++i)
            platform.runSlice (10);
    }
};

// Reads each arrived unit's serial from its first input report, one device at a time: open,
// listen, wait, stop listening, close.
std::vector<int> serialsOf (HidPlatform& platform, BusRecorder& bus)
{
    bus.open (platform);
    // Two slices are enough in these tests for the units attached at open to arrive.
    bus.runSlices (platform, 2);

    std::vector<int> serials;
    std::vector<uint8> buffer (64);
    for (auto device : bus.arrivals)
    {
        // Cleared per device so front() is this device's first report and not one left over from
        // the previous device.
        bus.reports.clear();
        EXPECT_TRUE (platform.openDevice (device));
        platform.registerInputReportCallback (device, buffer.data(), 64, &BusRecorder::report, &bus);
        while (bus.reports.empty())
            platform.runSlice (10);
        // The serial is big-endian in bytes 1 and 2: serial 258 gives bytes 0x01 and 0x02, and (1
        // << 8) | 2 is 258.
        serials.push_back ((bus.reports.front()[1] << 8) | bus.reports.front()[2]);
        // Listening stops and the device closes before the next one is opened, so each serial
        // comes from its own device's report.
        platform.registerInputReportCallback (device, nullptr, 0, nullptr, nullptr);
        platform.closeDevice (device);
    }
    return serials;
}
} // namespace

TEST (HidPlatformSelection, SimulatedUnitsComeFromTheListOfSerials)
{
    struct Case
    {
        const char* list;
        std::vector<int> serials;
    };
    // The second list shows the parsing rules: blanks around an entry are trimmed, and a
    // non-number, an empty entry, a negative and 70000 (above 65535) make no unit, while 65535
    // still does.
    const Case cases[] = {
        { "258,1234", { 258, 1234 } },
        { " 7 , x, 70000,,-3, 65535", { 7, 65535 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        auto platform = HidPlatform::createFor (c.list, vendorId, productId);
        // A list that yields at least one unit gives the simulated platform.
        ASSERT_NE (dynamic_cast<VirtualHidPlatform*> (platform.get()), nullptr);
        BusRecorder bus;
        EXPECT_EQ (serialsOf (*platform, bus), c.serials);
        platform->close();
    }
}

// Someone trying the product without the hardware sees meters that move.
TEST (HidPlatformSelection, SimulatedUnitsFromTheListPlayMusic)
{
    auto platform = HidPlatform::createFor ("258", vendorId, productId);
    BusRecorder bus;
    bus.open (*platform);
    bus.runSlices (*platform, 2);
    ASSERT_EQ (bus.arrivals.size(), 1u);

    std::vector<uint8> buffer (64);
    ASSERT_TRUE (platform->openDevice (bus.arrivals[0]));
    platform->registerInputReportCallback (bus.arrivals[0], buffer.data(), 64, &BusRecorder::report, &bus);
    std::vector<std::vector<uint8>> mainFrames;
    // A main frame is a report whose byte 0 has its low four bits clear; other reports are skipped
    // until three main frames are in.
    while (mainFrames.size() < 3)
    {
        // Cleared before each slice so every report is looked at only once.
        bus.reports.clear();
        platform->runSlice (10);
        for (auto& report : bus.reports)
            if ((report[0] & 0x0F) == 0)
                mainFrames.push_back (report);
    }
    platform->close();

    // The low four bits of byte 0 are zero in every main frame, so neighbouring frames can only
    // differ in its upper bits; bytes 12 to 49 must change between them too.
    for (size_t i = 1; i < mainFrames.size(); ++i)
    {
        EXPECT_NE (mainFrames[i][0], mainFrames[i - 1][0]) << "a new meter sample in every main frame";
        EXPECT_NE (std::vector<uint8> (mainFrames[i].begin() + 12, mainFrames[i].begin() + 50),
                   std::vector<uint8> (mainFrames[i - 1].begin() + 12, mainFrames[i - 1].begin() + 50));
    }
}

TEST (HidPlatformSelection, NoListMeansRealDevicesThroughHidraw)
{
    // None of these yields a serial, so the real-device platform is chosen.
    for (const char* list : { "", " , ", "abc" })
        EXPECT_NE (dynamic_cast<HidrawPlatform*> (HidPlatform::createFor (list, vendorId, productId).get()), nullptr) << list;
}

// A stray value (a script's loop, a pasted file) must not fill the bus with thousands of units.
TEST (HidPlatformSelection, ALongListMakesOnlyTheFirstFewUnits)
{
    std::vector<int> firstFew;
    StringArray list;
    // The list is "1,2,...,1000"; firstFew keeps the first maxSimulatedUnits serials, which are
    // the only ones allowed to appear.
    for (int serial = 1; serial <= 1000; ++serial)
    {
        list.add (String (serial));
        if (firstFew.size() < HidPlatform::maxSimulatedUnits)
            firstFew.push_back (serial);
    }
    auto platform = HidPlatform::createFor (list.joinIntoString (","), vendorId, productId);
    BusRecorder bus;
    EXPECT_EQ (serialsOf (*platform, bus), firstFew);
    platform->close();
}

// Whoever starts the host sets the environment, as any bytes; a value that is not text is no list.
TEST (HidPlatformSelection, AListThatIsNoTextMeansRealDevices)
{
    struct RestoredVariable
    {
        // Removes the variable when the test ends, even after a failed expectation, so later tests
        // and createDefault calls see no list.
        ~RestoredVariable() { ::unsetenv ("TARNEL_SIMULATED_UNITS"); }
    } restored;

    // Each value is not valid text, whole or in part; even the one that begins with a usable
    // serial gives the real-device platform.
    for (const char* list : { "\xf9\xff", "258,\xf9\xff", "258\xc2" })
    {
        ::setenv ("TARNEL_SIMULATED_UNITS", list, 1);
        EXPECT_NE (dynamic_cast<HidrawPlatform*> (HidPlatform::createDefault (vendorId, productId).get()), nullptr);
    }
    ::setenv ("TARNEL_SIMULATED_UNITS", "258", 1);
    EXPECT_NE (dynamic_cast<VirtualHidPlatform*> (HidPlatform::createDefault (vendorId, productId).get()), nullptr);
}

TEST (VirtualHidPlatform, AReplugIsARemovalAndAnArrivalUnderANewReference)
{
    VirtualHidPlatform platform;
    auto unit = std::make_shared<SimulatedUnit> (1);
    platform.attach (unit, vendorId, productId);
    BusRecorder bus;
    bus.open (platform);
    bus.runSlices (platform, 1);
    ASSERT_EQ (bus.arrivals.size(), 1u);
    const auto first = bus.arrivals.front();

    // The reference stops being a device at once on unplug, before any slice has run.
    unit->unplug();
    EXPECT_FALSE (platform.isDevice (first));
    unit->plugIn();
    // One slice then reports both the removal of the old reference and the arrival of a new one.
    bus.runSlices (platform, 1);

    EXPECT_EQ (bus.removals, std::vector<HidPlatform::DeviceRef> { first });
    ASSERT_EQ (bus.arrivals.size(), 2u);
    EXPECT_NE (bus.arrivals[1], first);
    EXPECT_TRUE (platform.isDevice (bus.arrivals[1]));
    EXPECT_FALSE (platform.isDevice (first));
    platform.close();
}

TEST (VirtualHidPlatform, OutputReportsReachTheUnitOnlyWhileOpen)
{
    VirtualHidPlatform platform;
    auto unit = std::make_shared<SimulatedUnit> (1);
    platform.attach (unit, vendorId, productId);
    BusRecorder bus;
    bus.open (platform);
    bus.runSlices (platform, 1);
    const auto device = bus.arrivals.at (0);

    std::vector<uint8> frame (64, 0);
    frame[61] = 1; // "LINKED ENGAGE"
    // Before openDevice the output report is refused and the unit's switch stays off.
    EXPECT_FALSE (platform.setReport (device, HidPlatform::ReportType::output, 0, frame.data(), 64));
    EXPECT_FALSE (unit->getSwitch (SimulatedUnit::Switch::linkedEngage));

    ASSERT_TRUE (platform.openDevice (device));
    // Once open, only output reports are accepted: the feature report is refused and the output
    // frame sets the switch.
    EXPECT_FALSE (platform.setReport (device, HidPlatform::ReportType::feature, 0, frame.data(), 64));
    EXPECT_TRUE (platform.setReport (device, HidPlatform::ReportType::output, 0, frame.data(), 64));
    EXPECT_TRUE (unit->getSwitch (SimulatedUnit::Switch::linkedEngage));
    platform.close();
}
