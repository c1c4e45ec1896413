/*
 * Checks the synchronised object for unit switches, which are non-automatable values written as
 * bits of the main frame. `SyncedSwitch` registers the object with the hub using a chosen
 * initial-state mode. `unitShows` feeds a raw value and pumps the delivery, and `reply` reads the
 * switch's bit from the next reply frame. The tests cover the same pending, in-flight and
 * confirmed exchange as the automatable values, bool and double forms of the same state, channel
 * selection, reading the bank from another thread, and writing only the switch's own bit.
 */
#include <gtest/gtest.h>

#include "kv_core/HidNonAutomatableParameter.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/link/HidFieldMap.h"
#include "support/HubRecorder.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"

#include <array>
#include <memory>
#include <thread>

using namespace juce;
using tarnel::test::HubRecorder;
using tarnel::test::ManualClock;
using tarnel::test::pumpPending;
using Frame = std::array<uint8, TarnelHidFieldMap::frameSize>;

namespace
{
// One unit switch registered with the hub the way the bridge registers it.
class SyncedSwitch
{
public:
    // `init` chooses whether subscribing sends the hub's current value to the object; the bank
    // test needs `notifyOnSubscribe`, the others subscribe silently.
    SyncedSwitch (KvParamsManager& h, ParamData::NotAutomatableParamEnum i, HidSyncClock& clock, KvParamsManager::ListenerInitState init)
        : hub (h),
          object (hub,
                  i,
                  TarnelHidFieldMap::getNonAutomatableLambdaHidIntToFloat (i),
                  TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (i),
                  TarnelHidFieldMap::getNonAutomatableLambdaUpdateFrame (i),
                  clock)
    {
        hub.addNonAutomatableParamListener (&object, i, init);
    }

    // The destructor body runs before the `object` member is destroyed, so the listener is removed
    // while the object still exists.
    ~SyncedSwitch() { hub.removeNonAutomatableParamListener (&object, object.getIndex()); }

    SyncedSwitch (const SyncedSwitch&) = delete;
    SyncedSwitch& operator= (const SyncedSwitch&) = delete;

    HidNonAutomatableParameter* operator->() { return &object; }

    // The switch's bit in the next main-frame reply, or -1 when nothing is written.
    int reply()
    {
        Frame frame {};
        // `readSwitchRaw` returns the switch's bits as they sit in the frame, so a switch may read
        // as 0x02 rather than 1.
        return object.writePending (frame.data()) ? TarnelHidFieldMap::readSwitchRaw (frame.data(), object.getIndex()) : -1;
    }

    void unitShows (int raw)
    {
        object.checkAndSendHidChanges (raw);
        pumpPending();
    }

private:
    KvParamsManager& hub;
    HidNonAutomatableParameter object;
};
} // namespace

TEST (HidSyncSwitch, SwitchValuesTravelPendingInFlightAndConfirmed)
{
    enum class Do
    {
        hubTakes,  // the hub takes the bool
        unitShows, // a main frame shows the bit (0 or 1); expect: the hub's value afterwards (0 or 1)
        reply,     // the bridge answers a main frame; expect: the bit written, -1 for none
        wait
    };
    struct Step
    {
        Do action;
        int arg;
        int expect = 0;
    };
    struct Scenario
    {
        const char* name;
        std::vector<Step> steps;
    };

    const Scenario scenarios[] = {
        { "a hub change is written once and confirmed",
          { { Do::unitShows, 0, 0 },
            { Do::hubTakes, 1 },
            { Do::reply, 0, 1 },
            { Do::reply, 0, -1 },
            { Do::unitShows, 1, 1 },
            { Do::wait, 5000 },
            { Do::reply, 0, -1 } } },
        { "other unit values are ignored while a value is in flight",
          { { Do::unitShows, 0, 0 },
            { Do::hubTakes, 1 },
            { Do::reply, 0, 1 },
            { Do::unitShows, 0, 1 },
            { Do::unitShows, 1, 1 },
            { Do::unitShows, 0, 0 },
            { Do::reply, 0, -1 } } },
        { "the watchdog writes an unconfirmed value again every second and then stops",
          { { Do::unitShows, 0, 0 },
            { Do::hubTakes, 1 },
            { Do::reply, 0, 1 },
            { Do::wait, 1000 },
            { Do::reply, 0, 1 },
            { Do::unitShows, 1, 1 },
            { Do::wait, 3000 },
            { Do::reply, 0, -1 } } },
        { "a value back at what the unit shows is still sent while another is in flight",
          { { Do::unitShows, 0, 0 },
            { Do::hubTakes, 1 },
            { Do::reply, 0, 1 },
            { Do::hubTakes, 0 },
            { Do::reply, 0, 0 },
            { Do::unitShows, 1, 0 },
            { Do::unitShows, 0, 0 },
            { Do::wait, 3000 },
            { Do::reply, 0, -1 } } },
    };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        TarnelParamsManager hub { nullptr };
        ManualClock clock;
        // A fresh hub, clock and switch per scenario keep state from carrying over; the switch is
        // declared last so it is destroyed first.
        SyncedSwitch zoom (hub, ParamData::GR_ZOOM, clock, KvParamsManager::subscribeSilently);

        int stepNumber = 0;
        for (const auto& step : scenario.steps)
        {
            ++stepNumber;
            switch (step.action)
            {
                // A null source makes the change come from outside the object, so it is queued for
                // the unit; the int step argument becomes a bool.
                case Do::hubTakes: hub.setNonAutomatableParamValue (nullptr, ParamData::GR_ZOOM, var (step.arg != 0)); break;
                case Do::unitShows:
                    zoom.unitShows (step.arg);
                    EXPECT_EQ (static_cast<int> (hub.getNonAutomatableParamValue (ParamData::GR_ZOOM)), step.expect)
                        << "step " << stepNumber;
                    break;
                case Do::reply: EXPECT_EQ (zoom.reply(), step.expect) << "step " << stepNumber; break;
                case Do::wait: clock.advance (step.arg); break;
            }
        }
    }
}

TEST (HidSyncSwitch, ASwitchChangedOnTheUnitReachesTheHubAsADoubleAndIsNotSentBack)
{
    TarnelParamsManager hub { nullptr };
    ManualClock clock;
    HubRecorder recorder (hub);
    recorder.listenToNa (ParamData::SIDECHAIN_LISTEN);
    SyncedSwitch listen (hub, ParamData::SIDECHAIN_LISTEN, clock, KvParamsManager::subscribeSilently);

    // The unit's raw value reaches the hub as a double 1.0, delivered once, and is not sent back.
    listen.unitShows (0x10);

    const auto value = hub.getNonAutomatableParamValue (ParamData::SIDECHAIN_LISTEN);
    EXPECT_TRUE (value.isDouble());
    EXPECT_EQ (static_cast<double> (value), 1.0);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::naValue, ParamData::SIDECHAIN_LISTEN), 1);
    EXPECT_EQ (listen.reply(), -1);

    // The editor writing the same state as a bool changes nothing on the unit.
    hub.setNonAutomatableParamValue (nullptr, ParamData::SIDECHAIN_LISTEN, var (true));
    EXPECT_EQ (listen.reply(), -1);
}

TEST (HidSyncSwitch, TheSelectedChannelIsWrittenOnlyForChannelOne)
{
    TarnelParamsManager hub { nullptr };
    ManualClock clock;
    SyncedSwitch selected (hub, ParamData::CHANNEL_SELECTED, clock, KvParamsManager::subscribeSilently);
    selected.unitShows (0);

    // Selecting channel 1 sets the bit 0x02; once the unit shows it, selecting channel 2 writes 0,
    // clearing the bit.
    hub.setNonAutomatableParamValue (nullptr, ParamData::CHANNEL_SELECTED, var (1));
    EXPECT_EQ (selected.reply(), 0x02);
    selected.unitShows (0x02);

    hub.setNonAutomatableParamValue (nullptr, ParamData::CHANNEL_SELECTED, var (2));
    EXPECT_EQ (selected.reply(), 0);
}

TEST (HidSyncSwitch, TheActiveBankIsKnownAtOnceAndReadableFromTheHidThread)
{
    TarnelParamsManager hub { nullptr };
    ManualClock clock;
    // Set before subscribing so `notifyOnSubscribe` hands the value over at registration, with no
    // unit frame needed.
    hub.setNonAutomatableParamValue (nullptr, ParamData::PARAM_AB, var (1));
    SyncedSwitch bank (hub, ParamData::PARAM_AB, clock, KvParamsManager::notifyOnSubscribe);

    int seen = -1;
    std::thread hid ([&] { seen = bank->getLastRaw(); });
    hid.join();
    EXPECT_EQ (seen, 1);

    bank.unitShows (0);
    EXPECT_EQ (bank->getLastRaw(), 0);
}

TEST (HidSyncSwitch, ValuesMarkedOnAttachAreWrittenWhateverTheUnitShows)
{
    TarnelParamsManager hub { nullptr };
    ManualClock clock;
    SyncedSwitch linked (hub, ParamData::LINKED_ENGAGE, clock, KvParamsManager::subscribeSilently);
    linked.unitShows (0);

    linked->markPending (hub.getNonAutomatableParamValue (ParamData::LINKED_ENGAGE));
    Frame frame;
    // Filling with 0xff makes any bit the write touches visible: only the lowest bit of byte 61 is
    // cleared, and byte 60 keeps every bit.
    frame.fill (0xff);
    ASSERT_TRUE (linked->writePending (frame.data()));
    EXPECT_EQ (frame[61], 0xfe);
    EXPECT_EQ (frame[60], 0xff) << "the neighbouring switch is untouched";
}
