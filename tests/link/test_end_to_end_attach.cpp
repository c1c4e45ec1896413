/*
 * Covers attach cases beyond the basic path. It checks knees held back by the compressor mode and
 * which bank the attach push writes. It also checks races between unplugging and the registry's
 * resync on the message thread. Tests build a fresh UnitRig per case, so nothing carries over
 * between cases. The local attach ticks only while the instance has no bridge. hidThreadSees
 * sleeps without pumping, so the resync cannot run. settledButKnees reads each parameter's
 * exchange for in-flight or pending writes and skips the knees.
 */
#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "support/UnitRig.h"

#include <thread>

using namespace juce;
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
struct View : KvParamsManager::AutomatableParamListener
{
};

void setFromView (KvParamsManager& hub, View& view, int index, float value)
{
    hub.beginParamGesture (&view, index);
    hub.setParamValue (&view, index, value);
    hub.endParamGesture (&view, index);
}

// Counts gesture begins and ends on one host parameter; value changes are ignored.
struct HostGestures : AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0;
};

// Every control of both channels as the unit holds it in one bank.
std::vector<int> bankContents (const SimulatedUnit& unit, Bank bank)
{
    // Collects channel 1 and then channel 2, controls 0 through scMfQ, so two snapshots of a bank
    // compare element by element.
    std::vector<int> contents;
    for (int channel = 1; channel <= 2; ++channel)
        for (int control = 0; control <= static_cast<int> (Control::scMfQ); ++control)
            contents.push_back (unit.getControl (bank, channel, static_cast<Control> (control)));
    return contents;
}

// Waits, without running the message loop, until the HID thread has seen this many units; the
// registry's resync, which runs on the message thread, stays out meanwhile.
bool hidThreadSees (UnitRig& rig, size_t numUnits)
{
    // Polls up to 5000 times with 1 ms sleeps, about five seconds, then gives up with false.
    for (int i = 0; i < 5000; ++i)
    {
        if (rig.registry().getDevices().size() == numUnits)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

// Runs the instance's connect tick until it drives the unit.
bool attach (UnitRig& rig, TarnelPluginInstance& instance, const SimulatedUnit& unit)
{
    return pumpUntil (
        [&]
        {
            // Ticks only while no bridge exists, so an attach already under way is not disturbed.
            if (instance.hidBridge == nullptr)
                instance.timerCallback();
            return rig.drives (instance, unit);
        });
}

// Everything but the knees has reached the unit and been seen back.
bool settledButKnees (TarnelPluginInstance& instance)
{
    for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
    {
        // Knees are skipped because, while the mode holds them back, their exchanges are not
        // expected to settle.
        if (index == ParamData::KNEE_1 || index == ParamData::KNEE_2)
            continue;
        const auto& exchange = instance.hidBridge->getSyncParameter (index).getExchange();
        // A write either sent and not yet seen back or still queued means the link is not settled.
        if (exchange.isInFlight() || exchange.isPending())
            return false;
    }
    return true;
}
} // namespace

TEST (EndToEndAttach, AKneeItsModeKeepsFromTheUnitStaysTheInstancesAndReachesTheUnitInKvMode)
{
    struct Case
    {
        const char* what;
        int channel;
        float mode; // "RQ" or "WN"
        float knee;
        bool restoredByTheHost; // a saved session reopened before the unit is attached
    };
    const Case cases[] = {
        { "set in the instance, RQ", 2, 1.0f, 13.0f, false },
        { "restored session, RQ", 1, 1.0f, 5.0f, true },
        { "restored session, WN", 2, 2.0f, 5.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UnitRig rig;
        View view;
        auto unit = rig.plug (258);
        // The unit's own knee, 10, differs from every case's instance knee, so any leak from the
        // unit would show.
        unit->turnControl (c.channel, Control::knee, 10);
        const int kneeIndex = c.channel == 1 ? ParamData::KNEE_1 : ParamData::KNEE_2;
        const int modeIndex = c.channel == 1 ? ParamData::COMP_MODE_1 : ParamData::COMP_MODE_2;

        auto& instance = rig.makeInstance (258);
        auto& hub = instance.getTarnelParamsManager();
        // The mode is applied before the knee.
        hub.applySystemValue (modeIndex, c.mode);
        hub.applySystemValue (kneeIndex, c.knee);
        // The state goes through getStateInformation, a reset and setStateInformation, so the
        // values checked below come from the restore, not from the direct applies.
        if (c.restoredByTheHost)
        {
            MemoryBlock saved;
            instance.getStateInformation (saved);
            instance.resetPreset();
            instance.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        }
        ASSERT_FLOAT_EQ (hub.getParamValue (kneeIndex), c.knee);
        ASSERT_FLOAT_EQ (hub.getParamValue (modeIndex), c.mode);

        HostGestures host;
        hub.getHostParameter (kneeIndex)->addListener (&host);
        ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
        ASSERT_TRUE (attach (rig, instance, *unit));
        ASSERT_TRUE (pumpUntil ([&] { return settledButKnees (instance); }));
        pumpFor (50); // more frames of the unit, all showing its own knee

        EXPECT_FLOAT_EQ (hub.getParamValue (kneeIndex), c.knee) << "the instance keeps its knee";
        // The knee must not move because of the unit's frames, so no gesture starts.
        EXPECT_EQ (host.begins, 0) << "no gesture: nothing was changed on the unit";
        EXPECT_TRUE (unitShows (*unit, Bank::a, modeIndex, c.mode));
        EXPECT_EQ (unit->getControl (Bank::a, c.channel, Control::knee), 10) << "held back in this mode";

        // Mode 0 is KV, in which the knee is no longer held back and the instance's value is sent.
        setFromView (hub, view, modeIndex, 0.0f);
        EXPECT_TRUE (pumpUntil ([&] { return unitShows (*unit, Bank::a, kneeIndex, c.knee); })) << "sent once the mode is KV";
        EXPECT_TRUE (pumpUntil ([&] { return rig.settled (instance); }));
        EXPECT_FLOAT_EQ (hub.getParamValue (kneeIndex), c.knee);
        EXPECT_EQ (host.begins, 0);
        hub.getHostParameter (kneeIndex)->removeListener (&host);
    }
}

TEST (EndToEndAttach, TheAttachPushGoesToTheBankTheInstanceMakesActiveAndLeavesTheOtherAlone)
{
    struct Case
    {
        const char* what;
        Bank instanceBank;
        Bank unitBank;
    };
    const Case cases[] = {
        { "instance on B, unit on A", Bank::b, Bank::a },
        { "both on B", Bank::b, Bank::b },
        { "instance on A, unit on B", Bank::a, Bank::b },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UnitRig rig;
        auto unit = rig.plug (258);
        // Each bank holds settings of its own, unlike the instance's.
        unit->setSwitch (Switch::paramAb, false);
        // Bank A gets threshold and mix of its own, bank B gets release and output, and then the
        // unit is left on the case's bank.
        unit->turnControl (1, Control::threshold, 0xFF60);
        unit->turnControl (2, Control::mix, 77);
        unit->setSwitch (Switch::paramAb, true);
        unit->turnControl (1, Control::release, 40);
        unit->turnControl (2, Control::output, 12);
        unit->setSwitch (Switch::paramAb, c.unitBank == Bank::b);

        auto& instance = rig.makeInstance (258);
        auto& hub = instance.getTarnelParamsManager();
        // The bank the instance wants active is set before attach, independently of the unit's
        // bank.
        hub.setNonAutomatableParamValue (nullptr, ParamData::PARAM_AB, c.instanceBank == Bank::b ? 1 : 0);
        hub.applySystemValue (ParamData::THRESHOLD_1, -24.0f);
        hub.applySystemValue (ParamData::MIX_2, 33.0f);
        ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));

        const auto otherBank = c.instanceBank == Bank::a ? Bank::b : Bank::a;
        // The bank the instance does not use is captured before attach, to show the push leaves it
        // untouched.
        const auto otherBefore = bankContents (*unit, otherBank);
        ASSERT_TRUE (attach (rig, instance, *unit));
        // Every value is seen back without the echo watchdog writing it again.
        ASSERT_TRUE (pumpUntil ([&] { return rig.settled (instance); }));

        // The unit ends on the instance's bank, whichever bank it was on before.
        EXPECT_EQ (unit->getActiveBank(), c.instanceBank);
        for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
            EXPECT_TRUE (unitShows (*unit, c.instanceBank, index, hub.getParamValue (index))) << ParamData::paramName[index];
        EXPECT_EQ (bankContents (*unit, otherBank), otherBefore);
        EXPECT_EQ (unit->getAcceptedWrites(), 2) << "the switches and one settings frame";
        EXPECT_EQ (unit->getProtocolErrors(), 0);
    }
}

TEST (EndToEndAttach, AUnitUnpluggedJustBeforeAConnectTickIsNotClaimedAndIsAttachedWhenBack)
{
    UnitRig rig;
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258, false);
    auto& hub = instance.getParamsManager();
    // Waits until the unit is both probed and reported available, so the tick below would
    // otherwise be able to claim it.
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1) && rig.entryFor (258)->status == TarnelHidManager::available; }));

    // The tick comes after the unit left but before the registry dropped its entry.
    unit->unplug();
    // With the message loop idle, the registry entry for 258 outlives the unit, as checked next.
    ASSERT_TRUE (hidThreadSees (rig, 0));
    ASSERT_NE (rig.entryFor (258), nullptr);
    hub.setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, true);
    // The tick sees a listed but absent unit and must neither create a bridge nor take the entry.
    instance.timerCallback();
    EXPECT_EQ (instance.hidBridge, nullptr);
    EXPECT_EQ (rig.entryFor (258)->owner, nullptr);

    // The instance's own connect timer attaches the unit once it is back.
    unit->plugIn();
    // No manual tick follows; the instance's timer claims the unit once it is back.
    EXPECT_TRUE (pumpUntil ([&] { return rig.drives (instance, *unit); }));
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
    // An entry owned by the registry itself marks the probe running on the first listed unit, the
    // silent one.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto list = rig.registry().getConnectionList();
            return list.size() == 3 && list[0].owner == &rig.registry();
        }));

    // The probe gives the silent unit up just after the next one left, before the resync.
    leaving->unplug();
    ASSERT_TRUE (hidThreadSees (rig, 2));
    // Advancing the clock by probeTimeoutMs makes the probe give up the silent unit while the
    // unplugged unit's entry is still listed.
    rig.clock.advance (TarnelHidManager::probeTimeoutMs);

    // The probe moves past the gap, so the remembered unit 33 still gets attached, and the resync
    // removes 22.
    EXPECT_TRUE (pumpUntil ([&] { return rig.drives (instance, *remembered); }));
    EXPECT_EQ (rig.entryFor (22), nullptr);
}
