/*
 * Tests a HidManager whose HID thread runs over a VirtualHidPlatform: it lists units matching a
 * vendor and product id, folds a burst of arrivals and removals into one devicesChanged call,
 * opens a unit once its owner sets it to openRequested, passes reports to listeners and sends
 * replies back, closes units and stops. The fixture keeps a platform until start() hands it to
 * initIO, plugs in SimulatedUnits, pumps the message loop until a condition holds and checks what
 * each RecordingListener heard. The later tests swap in platforms whose slices stall, run slowly
 * or are counted, to check that stopIO wakes and then waits for the thread, and that the thread
 * sleeps while no unit is present.
 */
#include <gtest/gtest.h>

#include "kv_core/HidManager.h"
#include "kv_core/VirtualHidPlatform.h"
#include "support/MessageLoop.h"
#include "support/SliceCounting.h"

#include <functional>
#include <mutex>

using namespace juce;
using tarnel::test::pumpFor;
using tarnel::test::pumpUntil;

namespace
{
// Used both for attach and for initIO; the matching test attaches units that differ from these by
// one in either id and expects them to be ignored.
constexpr uint16 vendorId = 0x1209;
constexpr uint16 productId = 0x7A11;

// Records what a unit's owner hears, in order; reports of one run are folded into one entry.
class RecordingListener : public HidDevice::Listener
{
public:
    using ReportHandler = std::function<void (const uint8*, int, uint8*, int&)>;

    // An empty handler means the listener only records.
    explicit RecordingListener (ReportHandler handler = {})
        : onReport (std::move (handler))
    {
    }

    // Runs on the HID thread while the test reads from the message thread, hence the lock; the
    // handler runs after the lock is released and is given the reply pointer by value, so it
    // writes into the buffer rather than repointing it.
    void hidDeviceReceiveCallback (const uint8* report, int length, uint8*& reply, int& replyLength) override
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            ++reports;
            lastLength = length;
            // Consecutive reports share one entry, so open, report, report, close is logged as
            // open, report, closed, which lets tests check events[1] and back().
            if (events.empty() || events.back() != "report")
                events.push_back ("report");
        }
        if (onReport)
            onReport (report, length, reply, replyLength);
    }

    void hidConnectionCallback (bool connected) override
    {
        const std::lock_guard<std::mutex> sl (lock);
        events.push_back (connected ? "open" : "closed");
    }

    int getReports() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return reports;
    }

    std::vector<std::string> getEvents() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return events;
    }

    int getLastLength() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return lastLength;
    }

private:
    // Const and set at construction, so it is read without the lock.
    const ReportHandler onReport;
    // Mutable so that the const getters can lock it.
    mutable std::mutex lock;
    int reports = 0;
    int lastLength = 0;
    std::vector<std::string> events;
};

// Answers every main frame with a copy of it that has one more bit set.
RecordingListener::ReportHandler replyWithBit (size_t byte, uint8 mask)
{
    return [byte, mask] (const uint8* report, int length, uint8* reply, int& replyLength)
    {
        // Short reports, and those whose first byte has any of its low four bits set, get no reply
        // because replyLength is left as it was.
        if (length < 64 || (report[0] & 0x0F) != 0)
            return;
        // The reply is a zero byte followed by the 64 report bytes, 65 in all; the copied first
        // byte is cleared, then the bit is set at reply[1 + byte], so replyWithBit (60, 0x01) sets
        // bit 0 of report byte 60.
        reply[0] = 0;
        std::copy (report, report + 64, reply + 1);
        reply[1] = 0;
        reply[1 + byte] |= mask;
        replyLength = 65;
    };
}

class HidTransport : public ::testing::Test
{
protected:
    // Destroys the manager, and with it the HID thread, while the listeners it may call still
    // exist.
    void TearDown() override { manager.reset(); }

    // The shared pointer is returned so the test can later unplug the unit or set its faults.
    std::shared_ptr<SimulatedUnit> plugIn (int serial)
    {
        auto unit = std::make_shared<SimulatedUnit> (serial);
        platform->attach (unit, vendorId, productId);
        return unit;
    }

    // initIO takes the platform, so start() works once per fixture; the looping tests call it only
    // while ownedPlatform is still set, and the raw platform pointer stays usable because the
    // manager now owns it.
    void start()
    {
        manager->devicesChanged = [this] { ++devicesChangedCalls; };
        ASSERT_TRUE (manager->initIO (vendorId, productId, std::move (ownedPlatform)));
    }

    // Returns nullptr rather than indexing past the end when the wait times out; callers assert on
    // that.
    std::shared_ptr<HidDevice> waitForDevice (size_t index = 0)
    {
        EXPECT_TRUE (pumpUntil ([&] { return manager->getDevices().size() > index; }));
        const auto devices = manager->getDevices();
        return index < devices.size() ? devices[index] : nullptr;
    }

    // What an owner does to claim a unit.
    static void request (HidDevice& device, HidDevice::Listener& listener)
    {
        // The listener goes in before the state changes, so it is there to hear "open" when the
        // HID thread acts on the request.
        device.addListener (&listener);
        device.state = HidDevice::openRequested;
    }

    static bool waitUntilOpenWithReports (const HidDevice& device, const RecordingListener& listener)
    {
        // More than two reports shows that several passes ran after the open, not just the first.
        return pumpUntil ([&] { return device.state == HidDevice::open && listener.getReports() > 2; });
    }

    // Owned here, so they outlive the HID thread that calls them.
    RecordingListener& listen (RecordingListener::ReportHandler handler = {})
    {
        listeners.push_back (std::make_unique<RecordingListener> (std::move (handler)));
        return *listeners.back();
    }

    // Held by unique_ptr so the references listen() returns stay valid as the vector grows.
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    std::unique_ptr<VirtualHidPlatform> ownedPlatform = std::make_unique<VirtualHidPlatform>();
    VirtualHidPlatform* platform = ownedPlatform.get();
    std::unique_ptr<HidManager> manager = std::make_unique<HidManager> ("TestHidThread");
    int devicesChangedCalls = 0;
};
} // namespace

TEST_F (HidTransport, ReportsABurstOfArrivalsAndRemovalsOnce)
{
    // The message thread stays busy through the burst, as a loaded machine may keep it, so the
    // settle timer cannot fire between the changes however slowly the HID thread sees them.
    const auto seenByTheHidThread = [this] (size_t devices)
    {
        // Waits by sleeping this thread rather than pumping, which is what keeps the message loop
        // busy.
        const auto deadline = Time::getMillisecondCounter() + static_cast<uint32> (tarnel::test::generousTimeoutMs);
        while (manager->getDevices().size() != devices && Time::getMillisecondCounter() < deadline)
            Thread::sleep (1);
        return manager->getDevices().size() == devices;
    };

    start();
    auto first = plugIn (1);
    ASSERT_TRUE (seenByTheHidThread (1));
    plugIn (2);
    ASSERT_TRUE (seenByTheHidThread (2));
    first->unplug();
    const auto unplugged = Time::getMillisecondCounter();
    ASSERT_TRUE (seenByTheHidThread (1));

    // Only now is the loop pumped, so the settle timer can fire.
    ASSERT_TRUE (pumpUntil ([&] { return devicesChangedCalls > 0; }));
    // Timed from the last change, so the test expects the settle wait to restart at the removal
    // rather than run from the first arrival.
    EXPECT_GE (Time::getMillisecondCounter() - unplugged, static_cast<uint32> (HidManager::settleMilliseconds));
    // A further 250 ms in which no second notification may come.
    pumpFor (250);
    EXPECT_EQ (devicesChangedCalls, 1);
    EXPECT_EQ (manager->getDevices().size(), 1u);
}

TEST_F (HidTransport, MatchesOnlyItsVendorAndProductId)
{
    // Each unit differs from the wanted ids by one in a single id; only serial 7 should be listed.
    platform->attach (std::make_shared<SimulatedUnit> (5), vendorId, static_cast<uint16> (productId + 1));
    platform->attach (std::make_shared<SimulatedUnit> (6), static_cast<uint16> (vendorId + 1), productId);
    plugIn (7);
    start();

    ASSERT_TRUE (pumpUntil ([&] { return devicesChangedCalls > 0; }));
    EXPECT_EQ (manager->getDevices().size(), 1u);
    // A second initIO while running is expected to fail.
    EXPECT_FALSE (manager->initIO (vendorId, productId));
}

TEST_F (HidTransport, IgnoresARepeatedArrival)
{
    auto unit = plugIn (1);
    start();
    ASSERT_TRUE (pumpUntil ([&] { return devicesChangedCalls > 0; }));

    // The same unit is announced again; neither the list nor the notification count may change.
    platform->repeatArrival (*unit);
    pumpFor (250);
    EXPECT_EQ (manager->getDevices().size(), 1u);
    EXPECT_EQ (devicesChangedCalls, 1);
}

TEST_F (HidTransport, OpensOnTheNextPassAndTellsTheOwnerBeforeAnyReport)
{
    plugIn (0x0102);
    start();
    auto device = waitForDevice();
    ASSERT_NE (device, nullptr);

    auto& listener = listen();
    request (*device, listener);
    ASSERT_TRUE (waitUntilOpenWithReports (*device, listener));

    const auto events = listener.getEvents();
    ASSERT_GE (events.size(), 2u);
    EXPECT_EQ (events[0], "open");
    EXPECT_EQ (events[1], "report");
    // 64 is the report length the simulated unit sends.
    EXPECT_EQ (listener.getLastLength(), 64);
}

TEST_F (HidTransport, SendsNoReportAfterTheUnitIsClosed)
{
    auto unit = plugIn (1);
    start();
    auto device = waitForDevice();
    auto& listener = listen();
    request (*device, listener);
    ASSERT_TRUE (waitUntilOpenWithReports (*device, listener));

    // The owner asks for a close; the HID thread is expected to close the unit, tell the listener
    // and set the state to idle.
    device->state = HidDevice::closeRequested;
    ASSERT_TRUE (pumpUntil ([&] { return device->state == HidDevice::idle; }));
    const auto reportsAtClose = listener.getReports();
    EXPECT_EQ (listener.getEvents().back(), "closed");
    EXPECT_FALSE (platform->isOpen (*unit));

    // 60 ms for any late report to show up.
    pumpFor (60);
    EXPECT_EQ (listener.getReports(), reportsAtClose);
}

TEST_F (HidTransport, StoppingClosesEveryUnitAndTellsEveryOwner)
{
    auto first = plugIn (1);
    auto second = plugIn (2);
    start();
    auto a = waitForDevice (0);
    auto b = waitForDevice (1);
    auto& listenerA = listen();
    auto& listenerB = listen();
    request (*a, listenerA);
    request (*b, listenerB);
    ASSERT_TRUE (waitUntilOpenWithReports (*a, listenerA));
    ASSERT_TRUE (waitUntilOpenWithReports (*b, listenerB));

    // stopIO is expected to finish the close before it returns, so nothing is pumped before these
    // checks.
    EXPECT_TRUE (manager->stopIO());
    EXPECT_EQ (listenerA.getEvents().back(), "closed");
    EXPECT_EQ (listenerB.getEvents().back(), "closed");
    EXPECT_FALSE (platform->isOpen (*first));
    EXPECT_FALSE (platform->isOpen (*second));
    EXPECT_EQ (a->state, HidDevice::idle);
    EXPECT_EQ (b->state, HidDevice::idle);
}

TEST_F (HidTransport, TwoOwnersSeeEveryReportAndOnlyTheLastReplyIsSent)
{
    auto unit = plugIn (1);
    start();
    auto device = waitForDevice();
    // Both listeners reply, setting report byte 60 and 61 respectively; only the unit's
    // linkedEngage switch should end up set, showing that the reply of the listener called last is
    // the one written.
    auto& first = listen (replyWithBit (60, 0x01));  // "GR ZOOM"
    auto& second = listen (replyWithBit (61, 0x01)); // "LINKED ENGAGE"
    device->addListener (&first);
    request (*device, second);
    ASSERT_TRUE (waitUntilOpenWithReports (*device, second));
    // Waits for several accepted writes so the switch state reflects settled replies.
    ASSERT_TRUE (pumpUntil ([&] { return unit->getAcceptedWrites() > 2; }));

    // Stops the thread first so the report counts no longer move while compared.
    manager->stopIO();
    EXPECT_EQ (first.getReports(), second.getReports());
    EXPECT_TRUE (unit->getSwitch (SimulatedUnit::Switch::linkedEngage));
    EXPECT_FALSE (unit->getSwitch (SimulatedUnit::Switch::grZoom));
    EXPECT_EQ (unit->getProtocolErrors(), 0);
}

TEST_F (HidTransport, SendsNoReplyOfNoLengthOrBeyondTheBuffer)
{
    // Lengths -1 and 0 and one past replyCapacity; each pass plugs a new unit, serial 100 +
    // length, and waits for it at the next index.
    for (int length : { -1, 0, HidDevice::replyCapacity + 1 })
    {
        SCOPED_TRACE (length);
        const auto index = manager->getDevices().size();
        auto unit = plugIn (100 + length);
        if (ownedPlatform != nullptr)
            start();
        auto device = waitForDevice (index);
        ASSERT_NE (device, nullptr);

        auto& listener = listen (
            [length] (const uint8* report, int, uint8* reply, int& replyLength)
            {
                // The handler fills the whole capacity, so it relies on the reply buffer holding
                // replyCapacity bytes.
                std::fill (reply, reply + HidDevice::replyCapacity, uint8 { 0 });
                std::copy (report, report + 64, reply + 1);
                replyLength = length;
            });
        request (*device, listener);
        ASSERT_TRUE (waitUntilOpenWithReports (*device, listener));

        device->removeListener (&listener);
        // None of the replies may reach the unit, and the unit may see no malformed write.
        EXPECT_EQ (unit->getAcceptedWrites(), 0);
        EXPECT_EQ (unit->getProtocolErrors(), 0);
    }
}

TEST_F (HidTransport, DropsReportsOfAnotherLength)
{
    // Report lengths of 63, 65 and 0; the unit still opens but the listener may hear none of them.
    for (int length : { 63, 65, 0 })
    {
        SCOPED_TRACE (length);
        const auto index = manager->getDevices().size();
        auto unit = plugIn (200 + length);
        SimulatedUnit::Faults faults;
        faults.reportLength = length;
        unit->setFaults (faults);
        if (ownedPlatform != nullptr)
            start();
        auto device = waitForDevice (index);
        ASSERT_NE (device, nullptr);

        auto& listener = listen();
        request (*device, listener);
        ASSERT_TRUE (pumpUntil ([&] { return device->state == HidDevice::open; }));
        pumpFor (60);
        EXPECT_EQ (listener.getReports(), 0);
        device->removeListener (&listener);
    }
}

TEST_F (HidTransport, AUnitWithoutSaneReportSizesIsNotOpenedButTriedAgain)
{
    // A nullopt size stands for a unit that reports no size at all.
    struct Case
    {
        const char* what;
        std::optional<int64> input;
        std::optional<int64> output;
    };
    const Case cases[] = {
        { "no input size", std::nullopt, 64 },
        { "no output size", 64, std::nullopt },
        { "input size 0", 0, 64 },
        { "output size -1", 64, -1 },
        { "input size beyond 4096", 4097, 64 },
        { "output size of a terabyte", 64, int64 { 1 } << 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto index = manager->getDevices().size();
        // Every pass plugs a unit with the same serial; the new record is picked out by its index.
        auto unit = plugIn (300);
        SimulatedUnit::Faults faults;
        faults.maxInputReportSize = c.input;
        faults.maxOutputReportSize = c.output;
        unit->setFaults (faults);
        if (ownedPlatform != nullptr)
            start();
        auto device = waitForDevice (index);
        ASSERT_NE (device, nullptr);

        auto& listener = listen();
        request (*device, listener);
        pumpFor (60);
        // The unit is not opened and the request stays pending, with no event sent to the
        // listener.
        EXPECT_EQ (device->state, HidDevice::openRequested);
        EXPECT_TRUE (listener.getEvents().empty());
        // Each retry opens the unit for a moment to read its sizes; one left open would stay open.
        EXPECT_TRUE (pumpUntil ([&] { return ! platform->isOpen (*unit); }));

        // Once the sizes are sane the pending request must succeed on a later pass without being
        // made again.
        unit->setFaults ({});
        EXPECT_TRUE (waitUntilOpenWithReports (*device, listener));
        EXPECT_EQ (listener.getEvents().front(), "open");
        device->removeListener (&listener);
        // Closes this pass's unit so it stops reporting while the next pass runs.
        device->state = HidDevice::closeRequested;
    }
}

TEST_F (HidTransport, AUnitThatFailsToOpenStaysRequestedAndIsRetried)
{
    auto unit = plugIn (1);
    SimulatedUnit::Faults faults;
    faults.openFails = true;
    unit->setFaults (faults);
    start();
    auto device = waitForDevice();
    auto& listener = listen();
    request (*device, listener);

    // While the open keeps failing, the request stays pending and nothing is announced.
    pumpFor (60);
    EXPECT_EQ (device->state, HidDevice::openRequested);
    EXPECT_TRUE (listener.getEvents().empty());

    unit->setFaults ({});
    ASSERT_TRUE (waitUntilOpenWithReports (*device, listener));
    EXPECT_EQ (listener.getEvents().front(), "open");
}

TEST_F (HidTransport, AListenerMayRemoveItselfOrAnotherDuringAReport)
{
    plugIn (1);
    start();
    auto device = waitForDevice();

    auto& counter = listen();
    auto& removedByOther = listen();
    // Set after the listener exists, since the handler captures it by reference.
    RecordingListener* self = nullptr;
    auto& remover = listen (
        [&] (const uint8*, int, uint8*, int&)
        {
            // During the first report the handler removes itself and removedByOther, which comes
            // after it in the listener order.
            device->removeListener (self);
            device->removeListener (&removedByOther);
        });
    self = &remover;
    auto& keeper = listen();
    device->addListener (&counter);
    device->addListener (&remover);
    device->addListener (&keeper);
    request (*device, removedByOther);
    ASSERT_TRUE (waitUntilOpenWithReports (*device, keeper));

    manager->stopIO();
    // Exactly one report, the one during which it removed itself.
    EXPECT_EQ (remover.getReports(), 1);
    // Removing listeners mid-report must not make the keeper miss or repeat one next to them.
    EXPECT_EQ (keeper.getReports(), counter.getReports());
    EXPECT_EQ (removedByOther.getReports(), 0);
    EXPECT_FALSE (device->hasListener (&remover));
}

TEST_F (HidTransport, ARemovedUnitsRecordStaysValidForWhoeverHoldsIt)
{
    auto unit = plugIn (1);
    start();
    auto held = waitForDevice();
    auto& listener = listen();
    request (*held, listener);
    ASSERT_TRUE (waitUntilOpenWithReports (*held, listener));

    // Unplugging an open unit: the manager drops it from the list, closes it and tells its
    // listener.
    unit->unplug();
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevices().empty(); }));
    EXPECT_EQ (listener.getEvents().back(), "closed");
    EXPECT_FALSE (platform->isOpen (*unit));

    // The registry still refers to it until its next resync.
    EXPECT_EQ (held->serial, -1);
    // The held record still works after removal: its listeners can be queried and removed.
    EXPECT_TRUE (held->hasListener (&listener));
    held->removeListener (&listener);
    EXPECT_EQ (held->getNumListeners(), 0u);
    held.reset();

    // Plugging back in yields a fresh record in the idle state, not the old request.
    unit->plugIn();
    auto again = waitForDevice();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->state, HidDevice::idle);
}

TEST_F (HidTransport, AUnitThatLeavesBeforeItOpensIsRemoved)
{
    auto unit = plugIn (1);
    SimulatedUnit::Faults faults;
    faults.openFails = true;
    unit->setFaults (faults);
    start();
    auto device = waitForDevice();
    auto& listener = listen();
    request (*device, listener);

    // The unit leaves while its open request is still pending, so the listener hears only "closed"
    // and never "open".
    unit->unplug();
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevices().empty(); }));
    EXPECT_EQ (listener.getEvents(), std::vector<std::string> { "closed" });
}

namespace
{
// A slice held up in the platform far beyond its due length: only a wake-up ends it early.
class StallingPlatform : public VirtualHidPlatform
{
public:
    // Holds each slice for up to five seconds unless wake() signals the event.
    void runSlice (int) override { woken.wait (5000); }
    void wake() override { woken.signal(); }

private:
    WaitableEvent woken;
};

// A slice that a loaded machine holds up well past its due length, whether woken or not.
class SlowPlatform : public VirtualHidPlatform
{
public:
    void runSlice (int) override
    {
        // Sleeps 300 ms regardless of wake(), so a stop must wait out the slice.
        Thread::sleep (300);
        ++slicesCompleted;
    }

    std::atomic<int> slicesCompleted { 0 };
};

// A registry-like manager that owns units itself and so must stop its thread before it goes.
class OwningManager : public HidManager, public HidDevice::Listener
{
public:
    explicit OwningManager (std::vector<std::string>& logToUse)
        : HidManager ("TestHidThread"),
          log (logToUse)
    {
    }
    // Stops here, while the Listener part still exists, so the close callback reaches the log
    // before "destroyed"; the base destructor runs only after this object's own members are gone.
    ~OwningManager() override
    {
        stopIO();
        log.push_back ("destroyed");
    }

    void hidDeviceReceiveCallback (const uint8*, int, uint8*&, int&) override { reports = true; }
    void hidConnectionCallback (bool connected) override { log.push_back (connected ? "open" : "closed"); }

    std::atomic<bool> reports { false };

private:
    std::vector<std::string>& log;
};
} // namespace

TEST (HidTransportStop, WakesTheThreadInsteadOfWaitingForItsSlice)
{
    HidManager manager ("TestHidThread");
    ASSERT_TRUE (manager.initIO (vendorId, productId, std::make_unique<StallingPlatform>()));
    ASSERT_TRUE (pumpUntil ([&] { return manager.isThreadRunning(); }));
    pumpFor (20);
    // Expected to return with the thread stopped even though its slice would last five seconds
    // unwoken.
    EXPECT_TRUE (manager.stopIO());
    EXPECT_FALSE (manager.isThreadRunning());
}

TEST (HidTransportStop, ASlowThreadIsWaitedForNeverKilled)
{
    auto platform = std::make_unique<SlowPlatform>();
    auto& slow = *platform;
    HidManager manager ("TestHidThread");
    ASSERT_TRUE (manager.initIO (vendorId, productId, std::move (platform)));
    ASSERT_TRUE (pumpUntil ([&] { return manager.isThreadRunning(); }));
    pumpFor (20);
    // Read after the thread has run briefly, so a slice is likely under way when stopIO is called.
    const int before = slow.slicesCompleted;
    EXPECT_TRUE (manager.stopIO());
    EXPECT_FALSE (manager.isThreadRunning());
    EXPECT_GT (slow.slicesCompleted.load(), before) << "the slice under way ran to its end";
}

TEST (HidTransportStop, AnOwningSubclassHearsTheCloseBeforeItIsDestroyed)
{
    std::vector<std::string> log;
    {
        auto platform = std::make_unique<VirtualHidPlatform>();
        platform->attach (std::make_shared<SimulatedUnit> (1), vendorId, productId);
        OwningManager manager (log);
        ASSERT_TRUE (manager.initIO (vendorId, productId, std::move (platform)));
        ASSERT_TRUE (pumpUntil ([&] { return ! manager.getDevices().empty(); }));
        const auto device = manager.getDevices().front();
        device->addListener (&manager);
        device->state = HidDevice::openRequested;
        ASSERT_TRUE (pumpUntil ([&] { return manager.reports.load(); }));
    }
    // Open, then the close during stopIO, then destruction, in that order.
    EXPECT_EQ (log, (std::vector<std::string> { "open", "closed", "destroyed" }));
}

namespace
{
using CountingVirtualPlatform = tarnel::test::SliceCounting<VirtualHidPlatform>;

// The thread's slices over a stretch of the message loop; none when it sleeps through it.
int slicesDuring (const CountingVirtualPlatform& platform, int milliseconds)
{
    // The count of slices the platform started, before and after pumping for the given time.
    const int before = platform.slices.load();
    pumpFor (milliseconds);
    return platform.slices.load() - before;
}
} // namespace

TEST (HidTransportIdle, SleepsWithNoUnitWakesForOneAndSleepsAgainWhenItLeaves)
{
    auto owned = std::make_unique<CountingVirtualPlatform>();
    auto& platform = *owned;
    HidManager manager ("TestHidThread");
    ASSERT_TRUE (manager.initIO (vendorId, productId, std::move (owned)));
    ASSERT_TRUE (pumpUntil ([&] { return platform.slices.load() > 0; }));
    // After its first slice finds no unit, the thread must run no slice for 200 ms.
    EXPECT_EQ (slicesDuring (platform, 200), 0) << "no unit: the thread sleeps";

    auto unit = std::make_shared<SimulatedUnit> (1);
    platform.attach (unit, vendorId, productId);
    ASSERT_TRUE (pumpUntil ([&] { return manager.getDevices().size() == 1; }));
    const auto device = manager.getDevices().front();
    RecordingListener listener;
    device->addListener (&listener);
    device->state = HidDevice::openRequested;
    ASSERT_TRUE (pumpUntil ([&] { return device->state == HidDevice::open && listener.getReports() > 2; }));
    // lastLimit is the limit passed to the most recent slice, which with a unit present should be
    // sliceMilliseconds.
    EXPECT_EQ (platform.lastLimit.load(), HidManager::sliceMilliseconds) << "a unit present: the usual slices";

    unit->unplug();
    // Waits until the unit is gone and the platform reports the thread asleep before counting
    // again.
    ASSERT_TRUE (pumpUntil ([&] { return manager.getDevices().empty() && platform.isSleeping(); }));
    EXPECT_EQ (slicesDuring (platform, 200), 0) << "the unit gone: asleep again";

    // Even while asleep the thread must be woken and joined by stopIO.
    EXPECT_TRUE (manager.stopIO()) << "woken to stop";
    EXPECT_FALSE (manager.isThreadRunning());
}
