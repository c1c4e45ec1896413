/*
 * Checks the unit registry end to end against simulated units on a virtual HID platform, with a
 * manual clock standing in for time. `plug` queues units and `start` attaches them and builds the
 * registry. The tests then pump the message loop until the connection list reaches the expected
 * state. The list order follows the order units were plugged. The tests cover the one-at-a-time
 * serial probe, the probe timeout, claiming by `connect`, release, unplug and replug, notification
 * of list listeners, and the HID thread sleeping while no unit exists.
 */
#include <gtest/gtest.h>

#include "kv_core/SimulatedUnit.h"
#include "kv_core/VirtualHidPlatform.h"
#include "plugin/link/HidManager.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/SliceCounting.h"

#include <atomic>

using namespace juce;
using tarnel::test::ManualClock;
using tarnel::test::pumpFor;
using tarnel::test::pumpPending;
using tarnel::test::pumpUntil;
using Info = TarnelHidManager::ConnectionInfo;

namespace
{
// Stands in for a bridge: counts what reaches it.
struct Owner : HidDevice::Listener
{
    void hidDeviceReceiveCallback (const uint8*, int, uint8*&, int&) override { ++reports; }
    void hidConnectionCallback (bool connected) override { ++(connected ? opens : closes); }

    // Atomic because the tests read these counters while callbacks may arrive from the registry's
    // own thread; `disconnect` is expected to bump `closes` before it returns.
    std::atomic<int> reports { 0 }, opens { 0 }, closes { 0 };
};

struct ListCounter : TarnelHidManager::ConnectionListListener
{
    void connectionListChanged() override { ++calls; }
    int calls = 0;
};

class RegistryTest : public ::testing::Test
{
protected:
    // Units must be plugged before `start`, which attaches only the units already in `units`.
    // Faults default to none.
    std::shared_ptr<SimulatedUnit> plug (int serial, SimulatedUnit::Faults faults = {})
    {
        auto unit = std::make_shared<SimulatedUnit> (serial);
        unit->setFaults (faults);
        units.push_back (unit);
        return unit;
    }

    // Ownership of the platform moves into the registry, so `platform` is a borrowed pointer that
    // stays valid only while `registry` lives. Attaching happens before construction so the
    // registry sees the units from its first scan.
    void start()
    {
        auto virtualPlatform = std::make_unique<VirtualHidPlatform>();
        platform = virtualPlatform.get();
        for (auto& unit : units)
            platform->attach (unit, TarnelHidManager::unitVendorId, TarnelHidManager::unitProductId);
        registry = std::make_unique<TarnelHidManager> (std::move (virtualPlatform), clock);
    }

    std::vector<Info> list() const { return registry->getConnectionList(); }

    // True only when the list holds exactly `expectedUnits` entries and each one is `available`
    // with no owner. A unit still being probed has the registry itself as owner, so it fails this
    // check.
    bool allIdle (size_t expectedUnits) const
    {
        const auto entries = list();
        if (entries.size() != expectedUnits)
            return false;
        for (auto& e : entries)
            if (e.status != TarnelHidManager::available || e.owner != nullptr)
                return false;
        return true;
    }

    // Every listed unit has been probed and closed again.
    bool probed (size_t expectedUnits) const
    {
        if (! allIdle (expectedUnits))
            return false;
        for (auto& unit : units)
            if (platform->isOpen (*unit))
                return false;
        return true;
    }

    ManualClock clock;
    std::vector<std::shared_ptr<SimulatedUnit>> units;
    VirtualHidPlatform* platform = nullptr;
    std::unique_ptr<TarnelHidManager> registry;
};
} // namespace

// The expected values show the decoding. 0x0102 gives 258. Words from 0x8001 up map to the word
// minus 65536, so 0x8001 gives -32767 and 0xFFFF gives -1. 0x8000 stays 32768.
TEST (RegistrySerial, DecodesTheProbeWord)
{
    const std::pair<int, int> cases[] = { { 0x0102, 258 }, { 0x8000, 32768 }, { 0x8001, -32767 }, { 0xFFFF, -1 }, { 0, 0 } };
    for (auto [word, serial] : cases)
        EXPECT_EQ (TarnelHidManager::decodeSerial (word), serial) << word;
}

TEST_F (RegistryTest, ReadsEverySerialOneUnitAtATime)
{
    plug (258);
    plug (1234);
    plug (77);
    start();

    // Tracks the largest number of entries owned by the registry at any one pump. The registry
    // owns an entry while probing it, so a maximum of 1 means units are probed one after another,
    // never together.
    size_t mostUnderProbe = 0;
    const bool done = pumpUntil (
        [&]
        {
            size_t underProbe = 0;
            for (auto& e : list())
                underProbe += e.owner == registry.get() ? 1u : 0u;
            mostUnderProbe = std::max (mostUnderProbe, underProbe);
            const auto entries = list();
            // Entries keep plug order, and the expected serials show each unit's own serial was
            // read, not just that three entries exist.
            return entries.size() == 3 && entries[0].serial == 258 && entries[1].serial == 1234 && entries[2].serial == 77 && probed (3);
        });
    EXPECT_TRUE (done);
    EXPECT_EQ (mostUnderProbe, 1u);
}

TEST_F (RegistryTest, UnitsWhoseSerialsReadNegativeAreProbedOnlyOnce)
{
    // Serials are given as raw words here; the list must show them decoded, as -32767 and -1.
    plug (0x8001);
    plug (0xFFFF);
    start();
    ASSERT_TRUE (pumpUntil ([&] { return list().size() == 2 && list()[0].serial == -32767 && list()[1].serial == -1 && probed (2); }));

    // Left alone they stay closed and free; the probe does not pass between them for ever.
    for (int i = 0; i < 20; ++i)
    {
        // Twenty rounds of 10 ms each: if the probe kept cycling between units whose serials read
        // negative, some round would catch an entry owned by the registry.
        pumpFor (10);
        for (auto& e : list())
            EXPECT_EQ (e.owner, nullptr);
    }

    Owner owner;
    int taken = 0;
    // A decoded -1 is a real serial and can be claimed by asking for it, unlike the -1 of a unit
    // whose serial was never read.
    EXPECT_TRUE (registry->connect (&owner, -1, taken));
    EXPECT_EQ (taken, -1);
    registry->disconnect (&owner);
}

TEST_F (RegistryTest, AUnitThatSendsNoMainFrameDoesNotHoldUpTheOthers)
{
    SimulatedUnit::Faults silent;
    silent.noMainFrames = true;
    plug (11, silent);
    plug (22);
    start();

    ASSERT_TRUE (pumpUntil (
        [&] { return list().size() == 2 && list()[0].owner == registry.get() && list()[0].status == TarnelHidManager::connected; }));
    pumpFor (50);
    EXPECT_EQ (list()[1].serial, -1) << "waits for the silent unit";

    // Only the manual clock can end the wait; pumping alone leaves unit 22 unread, which the check
    // above proves.
    clock.advance (TarnelHidManager::probeTimeoutMs);
    ASSERT_TRUE (pumpUntil ([&] { return list()[1].serial == 22 && probed (2); }));
    EXPECT_EQ (list()[0].serial, -1);

    Owner owner;
    int taken = 0;
    // Unit 11 still reads -1 after its probe timed out, yet asking for -1 fails, so an unread unit
    // cannot be claimed by that serial.
    EXPECT_FALSE (registry->connect (&owner, -1, taken)) << "an unread unit is never claimed";
    EXPECT_FALSE (registry->connect (&owner, 0, taken)) << "two free units: nothing taken";
}

TEST_F (RegistryTest, ConnectTakesTheRememberedUnitOrTheOnlyFreeOne)
{
    plug (258);
    plug (1234);
    start();
    ASSERT_TRUE (pumpUntil ([&] { return probed (2); }));

    Owner first, second, third;
    int taken = 0;
    // A requested serial of 0 succeeds only when exactly one unit is free; with two free units it
    // claims nothing. A serial that matches no unit fails too.
    EXPECT_FALSE (registry->connect (&first, 0, taken)) << "two free units";
    EXPECT_FALSE (registry->connect (&first, 999, taken)) << "absent";

    ASSERT_TRUE (registry->connect (&first, 1234, taken));
    EXPECT_EQ (taken, 1234);
    EXPECT_FALSE (registry->connect (&second, 1234, taken)) << "owned by another";

    // Unit 1234 now belongs to `first`, so 258 is the only free unit and `taken` reports which one
    // was claimed.
    ASSERT_TRUE (registry->connect (&second, 0, taken)) << "the only free unit";
    EXPECT_EQ (taken, 258);
    EXPECT_FALSE (registry->connect (&third, 0, taken));

    // Claiming only records the owner; the open and the first reports arrive later on the
    // registry's side, hence the pump.
    ASSERT_TRUE (pumpUntil ([&] { return first.opens == 1 && second.opens == 1 && first.reports > 0 && second.reports > 0; }));
    const auto entries = list();
    EXPECT_EQ (entries[0].owner, &second);
    EXPECT_EQ (entries[1].owner, &first);
    EXPECT_EQ (entries[0].status, TarnelHidManager::connected);

    registry->disconnect (&first);
    // The close callback runs inside `disconnect` itself. The following 60 ms pump shows no
    // further reports reach the released owner.
    EXPECT_EQ (first.closes, 1) << "told at once, on this thread";
    const int reportsAfterRelease = first.reports;
    pumpFor (60);
    EXPECT_EQ (first.reports, reportsAfterRelease);
    EXPECT_TRUE (pumpUntil ([&] { return list()[1].status == TarnelHidManager::available && list()[1].owner == nullptr; }));
    registry->disconnect (&second);
}

TEST_F (RegistryTest, ReleasingAUnitStillWaitingToBeOpenedLeavesItIdleAndFree)
{
    plug (258);
    start();
    ASSERT_TRUE (pumpUntil ([&] { return probed (1); }));

    // The open fault is set after probing, so the serial is known and only the later open for the
    // owner fails.
    auto faults = units[0]->getFaults();
    faults.openFails = true;
    units[0]->setFaults (faults);

    Owner owner;
    int taken = 0;
    ASSERT_TRUE (registry->connect (&owner, 258, taken));
    pumpFor (40);
    // `connect` still succeeds; the entry stays `busy` while the open keeps failing.
    ASSERT_EQ (list()[0].status, TarnelHidManager::busy) << "cannot be opened yet";

    registry->disconnect (&owner);
    faults.openFails = false;
    units[0]->setFaults (faults);
    // After release the retried open must not happen for the departed owner: the unit ends closed
    // and free even though opens now work.
    EXPECT_TRUE (pumpUntil ([&] { return list()[0].status == TarnelHidManager::available; }));
    EXPECT_EQ (list()[0].owner, nullptr);
    EXPECT_FALSE (platform->isOpen (*units[0]));

    Owner next;
    EXPECT_TRUE (registry->connect (&next, 0, taken));
    registry->disconnect (&next);
}

TEST_F (RegistryTest, AnUnpluggedUnitLeavesTheListAndIsProbedAgainWhenBack)
{
    plug (258);
    start();
    ASSERT_TRUE (pumpUntil ([&] { return probed (1); }));
    ListCounter counter;
    registry->addConnectionListListener (&counter);

    Owner owner;
    int taken = 0;
    ASSERT_TRUE (registry->connect (&owner, 258, taken));
    ASSERT_TRUE (pumpUntil ([&] { return owner.reports > 0; }));

    // Unplugging reaches the owner through one close callback, and the entry later leaves the
    // list; the check after both confirms the removal does not send a second close.
    units[0]->unplug();
    ASSERT_TRUE (pumpUntil ([&] { return owner.closes == 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return list().empty(); }));
    EXPECT_EQ (owner.closes, 1) << "the removal does not tell the owner twice";
    EXPECT_GT (counter.calls, 0);
    // Disconnecting an owner whose unit has already left the list is part of the normal sequence
    // here.
    registry->disconnect (&owner);

    // Replugging the same unit gives a new entry that goes through the probe again before it can
    // be claimed.
    units[0]->plugIn();
    ASSERT_TRUE (pumpUntil ([&] { return list().size() == 1 && list()[0].serial == 258 && probed (1); }));
    Owner again;
    EXPECT_TRUE (registry->connect (&again, 258, taken));
    registry->disconnect (&again);
    registry->removeConnectionListListener (&counter);
}

TEST_F (RegistryTest, ListenersHearChangesOnTheMessageThreadAndMayLeaveWhileTold)
{
    plug (258);
    start();
    ASSERT_TRUE (pumpUntil ([&] { return probed (1); }));

    struct Leaving : TarnelHidManager::ConnectionListListener
    {
        void connectionListChanged() override
        {
            ++calls;
            // Removes the other listener and then itself from inside the notification; `after` was
            // added later, so it must not be called in this same round.
            registry->removeConnectionListListener (other);
            registry->removeConnectionListListener (this);
        }
        TarnelHidManager* registry = nullptr;
        ListCounter* other = nullptr;
        int calls = 0;
    };

    Leaving leaving;
    ListCounter after;
    leaving.registry = registry.get();
    leaving.other = &after;
    registry->addConnectionListListener (&leaving);
    registry->addConnectionListListener (&after);

    Owner owner;
    int taken = 0;
    // Claim and release both change the list before any pump. The expected single call to
    // `leaving` shows these changes are delivered as one notification on the message loop.
    ASSERT_TRUE (registry->connect (&owner, 0, taken));
    registry->disconnect (&owner);
    pumpPending();
    EXPECT_EQ (leaving.calls, 1) << "changes before the update collapse into one";
    EXPECT_EQ (after.calls, 0);
}

TEST_F (RegistryTest, WithNoUnitTheThreadSleepsAndAUnitThatAppearsIsProbedAndClaimed)
{
    // The counting platform records each slice of HID thread work; with no unit attached the count
    // must stop rising once the thread has gone to sleep.
    auto counting = std::make_unique<tarnel::test::SliceCounting<VirtualHidPlatform>>();
    auto& slices = counting->slices;
    platform = counting.get();
    registry = std::make_unique<TarnelHidManager> (std::move (counting), clock);
    ASSERT_TRUE (pumpUntil ([&] { return slices.load() > 0; }));
    const int asleep = slices.load();
    pumpFor (200);
    EXPECT_EQ (slices.load(), asleep) << "no unit: the HID thread does not wake";

    Owner owner;
    int taken = 0;
    EXPECT_FALSE (registry->connect (&owner, 258, taken));
    // `plug` also adds the unit to `units`, so `probed` checks it; attaching to the running
    // platform must wake the sleeping thread.
    platform->attach (plug (258), TarnelHidManager::unitVendorId, TarnelHidManager::unitProductId);
    ASSERT_TRUE (pumpUntil ([&] { return list().size() == 1 && list()[0].serial == 258 && probed (1); }));
    ASSERT_TRUE (registry->connect (&owner, 258, taken));
    EXPECT_TRUE (pumpUntil ([&] { return owner.opens == 1 && owner.reports > 0; }));
    registry->disconnect (&owner);

    // The single close already came from `disconnect`; destroying the registry afterwards must not
    // report the owner closed again.
    registry.reset();
    EXPECT_EQ (owner.closes, 1);
}
