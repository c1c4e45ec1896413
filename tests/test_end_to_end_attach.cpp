#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "support/UnitRig.h"

#include <thread>

using namespace juce;
using tarnel::test::pumpUntil;
using tarnel::test::UnitRig;

namespace
{
// Waits, without running the message loop, until the HID thread has seen this many units; the
// registry's resync, which runs on the message thread, stays out meanwhile.
bool hidThreadSees (UnitRig& rig, size_t numUnits)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (rig.registry().getDevices().size() == numUnits)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}
} // namespace

TEST (EndToEndAttach, AUnitUnpluggedJustBeforeAConnectTickIsNotClaimedAndIsAttachedWhenBack)
{
    UnitRig rig;
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258, false);
    auto& hub = instance.getParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1) && rig.entryFor (258)->status == TarnelHidManager::available; }));

    // The tick comes after the unit left but before the registry dropped its entry.
    unit->unplug();
    ASSERT_TRUE (hidThreadSees (rig, 0));
    ASSERT_NE (rig.entryFor (258), nullptr);
    hub.setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, true);
    instance.timerCallback();
    EXPECT_EQ (instance.hidBridge, nullptr);
    EXPECT_EQ (rig.entryFor (258)->owner, nullptr);

    // The instance's own connect timer attaches the unit once it is back.
    unit->plugIn();
    EXPECT_TRUE (pumpUntil ([&] { return rig.drives (instance, *unit); }, 5000));
}

TEST (EndToEndAttach, AUnitUnpluggedWhileAnotherIsProbedDoesNotStallTheProbe)
{
    UnitRig rig;
    auto silent = rig.plug (11); // sends no main frame: its probe runs until given up
    auto leaving = rig.plug (22);
    auto remembered = rig.plug (33);
    auto faults = silent->getFaults();
    faults.noMainFrames = true;
    silent->setFaults (faults);
    auto& instance = rig.makeInstance (33);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto list = rig.registry().getConnectionList();
            return list.size() == 3 && list[0].owner == &rig.registry();
        }));

    // The probe gives the silent unit up just after the next one left, before the resync.
    leaving->unplug();
    ASSERT_TRUE (hidThreadSees (rig, 2));
    rig.clock.advance (TarnelHidManager::probeTimeoutMs);

    EXPECT_TRUE (pumpUntil ([&] { return rig.drives (instance, *remembered); }, 5000));
    EXPECT_EQ (rig.entryFor (22), nullptr);
}
