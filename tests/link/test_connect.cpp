/*
 * Checks how a plugin instance claims, switches, releases and gives back a simulated unit through
 * the shared HID registry. Each fixture test starts with units 258 and 1234 plugged into a
 * UnitRig. It makes an instance that remembers a serial and waits for rig.probed (2). It then runs
 * the connect tick by hand and pumps the message loop until the rig reports that the instance
 * drives the unit. Ownership is read from two places that must agree: the registry entry's owner
 * and the instance's hidBridge. The last test bypasses the rig and supplies units through the
 * environment variable the default backend reads.
 */
#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "support/UnitRig.h"

#include <cstdlib>

using namespace juce;
using tarnel::test::pumpFor;
using tarnel::test::pumpPending;
using tarnel::test::pumpUntil;
using tarnel::test::UnitRig;

namespace
{
class Connect : public ::testing::Test
{
protected:
    // Both units are plugged before any instance exists, so every test can wait on rig.probed (2)
    // before its first tick.
    void SetUp() override
    {
        unitA = rig.plug (258);
        unitB = rig.plug (1234);
    }

    // Calls timerCallback directly instead of waiting for the instance's own timer, then pumps
    // until the unit is driven. A failed ASSERT_TRUE here returns only from this helper, not from
    // the calling test.
    void attach (TarnelPluginInstance& instance, SimulatedUnit& unit)
    {
        instance.timerCallback();
        ASSERT_TRUE (pumpUntil ([&] { return rig.drives (instance, unit); }));
    }

    UnitRig rig;
    std::shared_ptr<SimulatedUnit> unitA, unitB;
};
} // namespace

TEST_F (Connect, TheTickDoesNothingWhileTheInstanceShouldNotBeConnected)
{
    // Created with false and never told to connect, so its tick must create no bridge and leave
    // the entry unowned.
    auto& instance = rig.makeInstance (258, false);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
    instance.timerCallback();
    pumpPending();
    EXPECT_EQ (instance.hidBridge, nullptr);
    EXPECT_EQ (rig.entryFor (258)->owner, nullptr);
}

TEST_F (Connect, ConnectWhileAttachedAttachesTheChosenUnitAtOnce)
{
    auto& instance = rig.makeInstance (258);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
    attach (instance, *unitA);

    instance.connectToUnit (1234);
    // Released and claimed within the one call, not a tick later.
    EXPECT_FALSE (static_cast<bool> (instance.getParamsManager().getNonAutomatableParamValue (ParamData::IS_CONNECTED)));
    ASSERT_NE (instance.hidBridge, nullptr);
    EXPECT_EQ (rig.entryFor (1234)->owner, instance.hidBridge.get());
    EXPECT_EQ (rig.entryFor (258)->owner, nullptr);
    // The new serial is stored at once, so later ticks aim at 1234 rather than the old 258.
    EXPECT_EQ (static_cast<int> (instance.getParamsManager().getNonAutomatableParamValue (ParamData::CONNECTED_DEV_SN)), 1234);

    EXPECT_TRUE (pumpUntil ([&] { return rig.drives (instance, *unitB); }));
    // Unit 258 only reports available again after later passes, hence a pump rather than a direct
    // check.
    EXPECT_TRUE (pumpUntil ([&] { return rig.entryFor (258)->status == TarnelHidManager::available; }));
}

TEST_F (Connect, DisconnectLeavesTheInstanceDetachedAndTheUnitFree)
{
    auto& instance = rig.makeInstance (258);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
    attach (instance, *unitA);

    instance.disconnectFromUnit();
    EXPECT_EQ (instance.hidBridge, nullptr);
    // Disconnecting also clears SHOULD_BE_CONNECTED, which is what keeps the next tick from
    // reclaiming the unit.
    EXPECT_FALSE (static_cast<bool> (instance.getParamsManager().getNonAutomatableParamValue (ParamData::SHOULD_BE_CONNECTED)));
    EXPECT_FALSE (static_cast<bool> (instance.getParamsManager().getNonAutomatableParamValue (ParamData::IS_CONNECTED)));
    EXPECT_EQ (rig.entryFor (258)->owner, nullptr);

    instance.timerCallback();
    pumpFor (50);
    EXPECT_EQ (instance.hidBridge, nullptr) << "stays detached";
    EXPECT_TRUE (pumpUntil ([&] { return rig.entryFor (258)->status == TarnelHidManager::available; }));

    // A fresh instance remembering 258 can claim it, which shows the release was complete.
    auto& other = rig.makeInstance (258);
    attach (other, *unitA);
}

TEST_F (Connect, ADestroyedInstanceGivesItsUnitBack)
{
    auto& first = rig.makeInstance (258);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
    attach (first, *unitA);
    // getCount follows the live instances: 1 with first, 2 once second exists, 1 again after first
    // is destroyed.
    EXPECT_EQ (TarnelHidConnection::getCount(), 1);

    auto& second = rig.makeInstance (258);
    EXPECT_EQ (TarnelHidConnection::getCount(), 2);
    second.timerCallback();
    EXPECT_EQ (second.hidBridge, nullptr) << "the unit is taken";

    rig.destroyInstance (first);
    EXPECT_EQ (TarnelHidConnection::getCount(), 1);
    EXPECT_EQ (rig.entryFor (258)->owner, nullptr);
    // Second keeps ticking inside the poll until it has a bridge, since the freed unit may not be
    // claimable on the first try.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            if (second.hidBridge == nullptr)
                second.timerCallback();
            return rig.drives (second, *unitA);
        }));
}

TEST_F (Connect, RevertWithoutAUnitDoesNothing)
{
    // Serial 0 and no wish to connect, so no bridge exists and the revert command must leave MIX_1
    // at its earlier value.
    auto& instance = rig.makeInstance (0, false);
    const float before = instance.getParamsManager().getParamValue (ParamData::MIX_1);
    instance.sendCommand (std::make_unique<KvCommand> (Ids::kvTarnel::revertHardwareSettings));
    pumpPending();
    EXPECT_FLOAT_EQ (instance.getParamsManager().getParamValue (ParamData::MIX_1), before);
}

// The Standalone app is started with TARNEL_SIMULATED_UNITS; the registry then sees those units.
TEST (ConnectDefaultBackend, SimulatedUnitsFromTheEnvironmentAreAttached)
{
    ::setenv ("TARNEL_SIMULATED_UNITS", "258,1234", 1);
    {
        // Built directly, not through the rig, so the registry is the default one filled from the
        // variable set above; the inner block destroys the instance before unsetenv runs.
        TarnelPluginInstance instance;
        auto& hub = instance.getParamsManager();
        // Remembering 258 lets the instance's own timer pick that unit out of the two.
        hub.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, 258);
        auto* registry = TarnelHidConnection::getManagerIfExists();
        ASSERT_NE (registry, nullptr);
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                const auto list = registry->getConnectionList();
                // Waits for both units in the variable's order, with 258 not yet owned.
                return list.size() == 2 && list[0].serial == 258 && list[1].serial == 1234 && list[0].owner == nullptr;
            }));
        // The instance's own connect timer attaches it, as in the app.
        EXPECT_TRUE (pumpUntil ([&] { return static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::IS_CONNECTED)); }));
        // The registry's record of ownership must be the same bridge the instance holds.
        EXPECT_EQ (registry->getConnectionList()[0].owner, instance.hidBridge.get());
    }
    ::unsetenv ("TARNEL_SIMULATED_UNITS");
}
