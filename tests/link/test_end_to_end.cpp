/*
 * Runs whole paths between plugin instances and simulated units through a UnitRig. It covers
 * choosing among several units, the state push on attach, and user edits with a resend of dropped
 * writes. It also covers unit-side turns becoming host gestures, bank switches and meters, revert,
 * unplug and replug, and churn across several instances. The tests move time by pumping the
 * message loop and by advancing rig.clock, which the tests use to expire the write watchdog and
 * the gesture timeouts. View gives edits a listener source, as an editor would.
 * unitHoldsInstanceState compares each parameter from ParamData::CHANNEL onward with what the unit
 * shows in one bank.
 */
#include <gtest/gtest.h>

#include "support/HubRecorder.h"
#include "support/MessageLoop.h"
#include "support/UnitRig.h"

#include <random>

using namespace juce;
using tarnel::test::HubRecorder;
using tarnel::test::pumpFor;
using tarnel::test::pumpPending;
using tarnel::test::pumpUntil;
using tarnel::test::UnitRig;
using tarnel::test::unitShows;
using Bank = SimulatedUnit::Bank;
using Control = SimulatedUnit::Control;
using Switch = SimulatedUnit::Switch;

namespace
{
// Empty listener used only as the source pointer for edits, so they are not made with a nullptr
// source.
struct View : KvParamsManager::AutomatableParamListener
{
};

// Wraps the set in a begin/end gesture pair, so the change takes the same route as a drag in the
// editor.
void setFromView (KvParamsManager& hub, View& view, int index, float value)
{
    hub.beginParamGesture (&view, index);
    hub.setParamValue (&view, index, value);
    hub.endParamGesture (&view, index);
}

// Every control of the instance as the unit holds it in the bank.
bool unitHoldsInstanceState (const SimulatedUnit& unit, Bank bank, TarnelPluginInstance& instance)
{
    // Returns false at the first index whose hub value unitShows does not find in the bank; true
    // only when every index matches.
    auto& hub = instance.getParamsManager();
    for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
        if (! unitShows (unit, bank, index, hub.getParamValue (index)))
            return false;
    return true;
}

class EndToEnd : public ::testing::Test
{
protected:
    // Runs the instance's connect tick now and waits until it drives the unit.
    void attach (TarnelPluginInstance& instance, SimulatedUnit& unit)
    {
        // A unit just released by another instance is idle again after the HID thread's next pass.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                // The tick is rerun on each poll while this instance's bridge does not own the
                // entry. One tick can find the unit still held or not yet listed. Once owned, no
                // further ticks are issued.
                const auto* entry = rig.entryFor (unit.getSerial());
                if (entry == nullptr || instance.hidBridge == nullptr || entry->owner != instance.hidBridge.get())
                    instance.timerCallback();
                return rig.drives (instance, unit);
            }))
            << "unit " << unit.getSerial();
        // Waiting for settled means later write counts start from a link with nothing outstanding.
        ASSERT_TRUE (pumpUntil ([&] { return rig.settled (instance); }));
    }

    // The unit takes no write for a while.
    bool quiet (const SimulatedUnit& unit)
    {
        // Treats 80 ms of pumping without an accepted write as quiet; a unit that was never
        // written to also counts as quiet.
        const int writes = unit.getAcceptedWrites();
        pumpFor (80);
        return unit.getAcceptedWrites() == writes;
    }

    UnitRig rig;
    View view;
};
} // namespace

TEST_F (EndToEnd, AttachesTheRememberedUnitAmongSeveralAndPushesTheWholeState)
{
    auto unitA = rig.plug (258);
    auto unitB = rig.plug (1234);
    auto unitC = rig.plug (77);
    // Unit B is given its own mix before attaching, so the push must overwrite a value that
    // differs from the instance.
    unitB->turnControl (1, Control::mix, 90);
    auto& instance = rig.makeInstance (1234);
    auto& hub = instance.getParamsManager();
    // Instance-side changes made before attach, one automatable and one switch, must both arrive
    // in the push.
    hub.setParamValue (nullptr, ParamData::THRESHOLD_1, -24.0f);
    hub.setNonAutomatableParamValue (nullptr, ParamData::SIDECHAIN_LISTEN, true);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (3); }));

    attach (instance, *unitB);
    EXPECT_TRUE (quiet (*unitB));
    // Captured unanswered, then exactly two writes: the switches and the full bank-A frame.
    EXPECT_EQ (unitB->getAcceptedWrites(), 2);
    EXPECT_EQ (unitB->getProtocolErrors(), 0);
    EXPECT_TRUE (unitB->getSwitch (Switch::sidechainListen));
    EXPECT_TRUE (unitHoldsInstanceState (*unitB, Bank::a, instance));
    EXPECT_EQ (static_cast<int> (hub.getNonAutomatableParamValue (ParamData::CONNECTED_DEV_SN)), 1234);

    // The units not chosen receive no write and stay unowned.
    for (auto* other : { unitA.get(), unitC.get() })
    {
        EXPECT_EQ (other->getAcceptedWrites(), 0) << other->getSerial();
        EXPECT_EQ (rig.entryFor (other->getSerial())->owner, nullptr);
    }
}

TEST_F (EndToEnd, WithNothingRememberedTheOnlyFreeUnitIsClaimedAndNeverAnotherInstancesUnit)
{
    auto unitA = rig.plug (258);
    auto unitB = rig.plug (1234);
    auto& first = rig.makeInstance (1234);
    // Serial 0 means nothing is remembered. Once first holds 1234, unit 258 is the only unowned
    // one, and second claims it and stores 258.
    auto& second = rig.makeInstance (0);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
    attach (first, *unitB);

    attach (second, *unitA);
    EXPECT_EQ (static_cast<int> (second.getParamsManager().getNonAutomatableParamValue (ParamData::CONNECTED_DEV_SN)), 258);
    EXPECT_TRUE (rig.drives (first, *unitB));

    // A third instance finds no free unit: it takes nothing and asks for no selector.
    auto& third = rig.makeInstance (0);
    // With both units owned, the third tick must neither claim a unit nor disturb the two existing
    // links.
    third.timerCallback();
    pumpPending();
    EXPECT_EQ (third.hidBridge, nullptr);
    EXPECT_TRUE (rig.drives (first, *unitB));
    EXPECT_TRUE (rig.drives (second, *unitA));
}

TEST_F (EndToEnd, TwoFreeUnitsAskForTheDeviceSelectorEveryTickAndNothingIsClaimed)
{
    rig.plug (258);
    rig.plug (1234);
    auto& instance = rig.makeInstance (0);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));

    // Counts only showDeviceSelector commands and reports them as handled; any other command is
    // left to other listeners.
    struct SelectorRequests : CommandListener
    {
        bool commandListenerCallback (KvCommand* command) override
        {
            if (command->id != Ids::kvTarnel::showDeviceSelector)
                return false;
            ++count;
            return true;
        }
        int count = 0;
    } requests;
    instance.addCommandListener (&requests);

    // Each of the three ticks must raise exactly one more selector request. With two free units
    // and no remembered serial, none is claimed.
    for (int tick = 1; tick <= 3; ++tick)
    {
        instance.timerCallback();
        pumpPending();
        EXPECT_EQ (requests.count, tick);
        EXPECT_EQ (instance.hidBridge, nullptr);
    }
    for (auto& entry : rig.registry().getConnectionList())
        EXPECT_EQ (entry.owner, nullptr);
    // No choice was made, so the remembered serial stays 0.
    EXPECT_EQ (static_cast<int> (instance.getParamsManager().getNonAutomatableParamValue (ParamData::CONNECTED_DEV_SN)), 0);
    instance.removeCommandListener (&requests);
}

TEST_F (EndToEnd, AUserChangeReachesTheUnitAndADroppedWriteIsSentAgain)
{
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    auto& hub = instance.getParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);

    setFromView (hub, view, ParamData::RATIO_FLOAT_2, 4.0f);
    ASSERT_TRUE (pumpUntil ([&] { return unitShows (*unit, Bank::a, ParamData::RATIO_FLOAT_2, 4.0f); }));
    // After the unit confirms 4, the value is not written again.
    EXPECT_TRUE (quiet (*unit)) << "confirmed: not written again";

    // dropWrites makes the unit discard writes. It is cleared after 60 ms, but the write of 8 is
    // already lost.
    auto faults = unit->getFaults();
    faults.dropWrites = true;
    unit->setFaults (faults);
    setFromView (hub, view, ParamData::RATIO_FLOAT_2, 8.0f);
    pumpFor (60);
    faults.dropWrites = false;
    unit->setFaults (faults);
    EXPECT_FALSE (unitShows (*unit, Bank::a, ParamData::RATIO_FLOAT_2, 8.0f));
    EXPECT_TRUE (quiet (*unit)) << "in flight: waits for the watchdog";

    // Advancing rig.clock by 1000 ms lets the watchdog expire, and the resend brings 8 to the
    // unit.
    rig.clock.advance (1000);
    EXPECT_TRUE (pumpUntil ([&] { return unitShows (*unit, Bank::a, ParamData::RATIO_FLOAT_2, 8.0f); }));
}

TEST_F (EndToEnd, RecallResetAndRestoreEachReachTheUnitAsOnePush)
{
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    auto& model = instance.getTarnelParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);

    // Snapshot 3 is first copied from snapshot 0 at every index. Three values are then changed, so
    // recalling it alters the instance in a way the unit must follow.
    for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
        model.setSnapshotValue (3, index, model.getSnapshotValue (0, index));
    model.setSnapshotValue (3, ParamData::THRESHOLD_1, -30.0f);
    model.setSnapshotValue (3, ParamData::MIX_2, 20.0f);
    model.setSnapshotValue (3, ParamData::COMP_MODE_2, 2.0f);

    // Requires a quiet unit before the action and the full instance state after it. Exactly two
    // accepted writes may occur in between. A failed ASSERT returns only from this lambda.
    const auto onePush = [&] (const char* what, const std::function<void()>& action)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (quiet (*unit));
        const int writes = unit->getAcceptedWrites();
        action();
        pumpPending();
        ASSERT_TRUE (pumpUntil ([&] { return unitHoldsInstanceState (*unit, Bank::a, instance); }));
        EXPECT_TRUE (quiet (*unit));
        EXPECT_EQ (unit->getAcceptedWrites() - writes, 2) << "the main frame and one settings frame";
    };

    // Setting SNAPSHOT to 3 recalls the snapshot, which brings THRESHOLD_1 to -30.
    onePush ("recall", [&] { model.applySystemValue (ParamData::SNAPSHOT, 3.0f); });
    EXPECT_FLOAT_EQ (model.getParamValue (ParamData::THRESHOLD_1), -30.0f);

    MemoryBlock saved;
    // Saved right after the recall, so it holds the snapshot 3 values that the restore must bring
    // back.
    instance.getStateInformation (saved);

    onePush ("reset", [&] { instance.sendCommand (std::make_unique<KvCommand> (Ids::kvTarnel::resetPreset)); });
    // Reset returns THRESHOLD_1 to the default from ParamData::paramInfo.
    EXPECT_FLOAT_EQ (model.getParamValue (ParamData::THRESHOLD_1),
                     static_cast<float> (ParamData::paramInfo[ParamData::THRESHOLD_1].defaultValue));

    // The same snapshot stays current, so the restore alone reaches the unit.
    onePush ("restore", [&] { instance.setStateInformation (saved.getData(), static_cast<int> (saved.getSize())); });
    EXPECT_FLOAT_EQ (model.getParamValue (ParamData::THRESHOLD_1), -30.0f);
}

TEST_F (EndToEnd, AControlTurnedOnTheUnitBecomesAHostGestureAndIsNotSentBack)
{
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    auto& hub = instance.getParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);

    // Counts gesture begins and ends on one host parameter; value changes are ignored.
    struct HostGestures : AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        int begins = 0, ends = 0;
    } host;
    auto* parameter = hub.getHostParameter (ParamData::ATTACK_1);
    parameter->addListener (&host);
    // ATTACK_2 is captured so the test can show that a channel 1 turn does not move the other
    // channel.
    const float twin = hub.getParamValue (ParamData::ATTACK_2);
    const int writes = unit->getAcceptedWrites();

    // The unit turns channel 1's attack, ending at raw 400; the poll waits for the field map's
    // conversion of 400 in the hub.
    unit->sweepControl (1, Control::attack, 100, 400, 100);
    ASSERT_TRUE (pumpUntil (
        [&] { return hub.getParamValue (ParamData::ATTACK_1) == TarnelHidFieldMap::getLambdaHidIntToFloat (ParamData::ATTACK_1) (400); }));
    pumpFor (50);
    // A whole turn opens one gesture, which stays open until time passes.
    EXPECT_EQ (host.begins, 1) << "one gesture for the whole turn";
    EXPECT_EQ (host.ends, 0);
    EXPECT_EQ (unit->getAcceptedWrites(), writes) << "not echoed";
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::ATTACK_2), twin) << "not linked to the twin";

    // Moving the clock by 1000 ms lets the gesture time out and end.
    rig.clock.advance (1000);
    EXPECT_EQ (host.ends, 1);
    parameter->removeListener (&host);
}

TEST_F (EndToEnd, AHostGestureOpenedOnTheUnitLastsItsFullTimeThoughTimersFireEarly)
{
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    auto& hub = instance.getParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);

    struct HostGestures : AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        int begins = 0, ends = 0;
    } host;
    auto* parameter = hub.getHostParameter (ParamData::ATTACK_1);
    parameter->addListener (&host);
    // Timers now fire 100 early, but the gesture must still end only at its full time after the
    // last change.
    rig.clock.setTimerEarliness (100);

    struct Turn
    {
        const char* what;
        std::vector<int> gapsMs; // between the changes made on the unit
        int endsAfterLastMs;
    };
    // Each case gives the gaps between changes and how many ms after the last change the gesture
    // ends. A single change ends after 300. Changes 50 ms apart end 150 after the last, 250 after
    // the first. Two changes at once end 100 after the last.
    const Turn turns[] = {
        { "one change", {}, 300 },
        { "changes 50 ms apart", { 50, 50 }, 150 },
        { "changes at once", { 0 }, 100 },
    };

    int raw = 100;
    for (const auto& turn : turns)
    {
        SCOPED_TRACE (turn.what);
        // Counters restart per case, so each case must open exactly one gesture.
        host.begins = host.ends = 0;
        const auto change = [&]
        {
            // Adding 7 makes each change a new raw value; an equal value might not reach the hub
            // as a change.
            raw += 7;
            unit->turnControl (1, Control::attack, raw);
            return pumpUntil (
                [&] {
                    return hub.getParamValue (ParamData::ATTACK_1) == TarnelHidFieldMap::getLambdaHidIntToFloat (ParamData::ATTACK_1) (raw);
                });
        };

        ASSERT_TRUE (change());
        for (const int gap : turn.gapsMs)
        {
            rig.clock.advance (gap);
            ASSERT_TRUE (change());
        }
        // Advancing to one ms short of the end and then by one pins the end to the exact ms.
        rig.clock.advance (turn.endsAfterLastMs - 1);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 0) << "ended early";
        rig.clock.advance (1);
        EXPECT_EQ (host.ends, 1);
    }
    parameter->removeListener (&host);
}

TEST_F (EndToEnd, ABankSwitchOnTheUnitAndItsMetersReachTheHub)
{
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    auto& hub = instance.getParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);

    // Only two meter words are set; the rest stay 0.
    std::array<int, SimulatedUnit::numMeters> words {};
    words[0] = 0xFFF6; // input peak L -1.0
    words[17] = 35;    // gain reduction R 3.5
    unit->setMeters (words);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            return static_cast<double> (hub.getNonAutomatableParamValue (ParamData::INPUT_PEAK_L)) == static_cast<double> (-1.0f) &&
                   static_cast<double> (hub.getNonAutomatableParamValue (ParamData::GR_R)) == static_cast<double> (3.5f);
        }));

    // Switching the unit to bank B must reach the hub as PARAM_AB 1.
    unit->setSwitch (Switch::paramAb, true);
    ASSERT_TRUE (pumpUntil ([&] { return static_cast<int> (hub.getNonAutomatableParamValue (ParamData::PARAM_AB)) == 1; }));
    // With the unit on bank B, a channel 1 release turn still lands in RELEASE_1.
    unit->turnControl (1, Control::release, 9);
    EXPECT_TRUE (pumpUntil (
        [&] { return hub.getParamValue (ParamData::RELEASE_1) == TarnelHidFieldMap::getLambdaHidIntToFloat (ParamData::RELEASE_1) (9); }));
    setFromView (hub, view, ParamData::MIX_1, 55.0f);
    // An edit made while bank B is active is expected in bank B of the unit.
    EXPECT_TRUE (pumpUntil ([&] { return unitShows (*unit, Bank::b, ParamData::MIX_1, 55.0f); }));
}

TEST_F (EndToEnd, RevertRestoresTheSettingsTheUnitHadWhenAttached)
{
    auto unit = rig.plug (258);
    unit->turnControl (2, Control::threshold, 0xFF38); // -20.0 dB
    // Channel focus is on before attach; the attach push turns it off, as checked below.
    unit->setSwitch (Switch::channelFocus, true);
    auto& instance = rig.makeInstance (258);
    auto& hub = instance.getParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);
    ASSERT_FALSE (unit->getSwitch (Switch::channelFocus));

    // Revert brings back the threshold and focus the unit had before the attach push overwrote
    // them.
    instance.sendCommand (std::make_unique<KvCommand> (Ids::kvTarnel::revertHardwareSettings));
    ASSERT_TRUE (pumpUntil ([&] { return hub.getParamValue (ParamData::THRESHOLD_2) == -20.0f; }));
    EXPECT_TRUE (pumpUntil ([&] { return static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::CHANNEL_FOCUS)); }));
    // The hub may hear a frame's values before the link thread has handed the frame to the unit.
    EXPECT_TRUE (pumpUntil ([&] { return unit->getControl (Bank::a, 2, Control::threshold) == 0xFF38; }));
    EXPECT_TRUE (pumpUntil ([&] { return unit->getSwitch (Switch::channelFocus); }));
    // After the revert the bridge returns to mirrorFrames, and the unit then matches the instance
    // again.
    EXPECT_TRUE (pumpUntil ([&] { return instance.hidBridge->getState() == TarnelHidBridge::ProtocolState::mirrorFrames; }));
    EXPECT_TRUE (pumpUntil ([&] { return unitHoldsInstanceState (*unit, Bank::a, instance); }));
}

TEST_F (EndToEnd, AnUnpluggedUnitIsAttachedAgainWithTheInstancesCurrentState)
{
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    auto& hub = instance.getParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);

    unit->unplug();
    // Both the instance's link and the registry list must clear before the test edits anything.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.isConnected (instance) && rig.registry().getConnectionList().empty(); }));

    // The instance and the unit change in different directions while apart. After replug, the unit
    // must show the instance's value 3, not the 0 set on the unit.
    setFromView (hub, view, ParamData::DRIVE_VALUE_1, 3.0f);
    unit->turnControl (1, Control::driveValue, 0);
    unit->plugIn();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);
    EXPECT_TRUE (unitShows (*unit, Bank::a, ParamData::DRIVE_VALUE_1, 3.0f));
    EXPECT_TRUE (unitHoldsInstanceState (*unit, Bank::a, instance));
}

TEST_F (EndToEnd, SeveralInstancesAndUnitsComeAndGoWhileReportsFlow)
{
    // Units take serials 100, 101 and 102, and instance i remembers serial 100 + i.
    constexpr int numUnits = 3;
    for (int i = 0; i < numUnits; ++i)
        rig.plug (100 + i);
    std::vector<TarnelPluginInstance*> live;
    for (int i = 0; i < numUnits; ++i)
        live.push_back (&rig.makeInstance (100 + i));
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (numUnits); }));
    for (int i = 0; i < numUnits; ++i)
        attach (*live[static_cast<size_t> (i)], *rig.units[static_cast<size_t> (i)]);

    // Fixed seed 7, so the order of replaced slots repeats from run to run.
    std::mt19937 random (7);
    for (int round = 0; round < 6; ++round)
    {
        const auto slot = static_cast<size_t> (random() % numUnits);
        for (int i = 0; i < numUnits; ++i)
        {
            auto& hub = live[static_cast<size_t> (i)]->getParamsManager();
            // Every instance and unit gets a different value each round. For round 1 and i = 2,
            // MIX_1 is (13 + 14) % 100 = 27 and the raw release is (5 + 2) % 250 = 7.
            setFromView (hub, view, ParamData::MIX_1, static_cast<float> ((round * 13 + i * 7) % 100));
            rig.units[static_cast<size_t> (i)]->turnControl (2, Control::release, (round * 5 + i) % 250);
        }
        pumpFor (15);

        // One instance goes and a new one takes its unit over, while the others keep trading.
        rig.destroyInstance (*live[slot]);
        live[slot] = &rig.makeInstance (100 + static_cast<int> (slot));
        attach (*live[slot], *rig.units[slot]);
    }

    for (int i = 0; i < numUnits; ++i)
    {
        auto& instance = *live[static_cast<size_t> (i)];
        // After six replacements each unit is driven by the instance in its slot, holds that
        // instance's state and saw no protocol error.
        EXPECT_TRUE (rig.drives (instance, *rig.units[static_cast<size_t> (i)])) << i;
        EXPECT_TRUE (pumpUntil ([&] { return unitHoldsInstanceState (*rig.units[static_cast<size_t> (i)], Bank::a, instance); })) << i;
        EXPECT_EQ (rig.units[static_cast<size_t> (i)]->getProtocolErrors(), 0);
    }
}

TEST_F (EndToEnd, TheLastInstanceOutStopsTheLinkAndTheNextStartsOver)
{
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (instance, *unit);
    EXPECT_EQ (TarnelHidConnection::getCount(), 1);

    rig.destroyInstance (instance);
    // Destroying the only instance also tears down the shared manager.
    EXPECT_EQ (TarnelHidConnection::getManagerIfExists(), nullptr);

    // The next instance brings the registry up again, so probing and attaching start from scratch.
    auto& next = rig.makeInstance (258);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    attach (next, *unit);
}
