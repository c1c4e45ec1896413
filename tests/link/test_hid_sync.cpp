/*
 * Checks the synchronised parameter object that carries one automatable value between the hub and
 * a unit, using a manual clock for its watchdog and gesture timers. `Synced` registers the object
 * with the hub silently, as the bridge does. `unitShows` feeds a raw value from a unit frame and
 * pumps the message loop so the hand-off reaches the hub. `reply` reports what the next outgoing
 * frame would carry. A scenario table drives the pending, in-flight and confirmed states. Further
 * tests cover host gestures, collapsing of changes, cross-thread reads, the meter and hand-over
 * parameters, and the system clock's timers.
 */
#include <gtest/gtest.h>

#include "kv_core/HidAutomatableParameter.h"
#include "kv_core/ThreadBarierNonAutomatableParameter.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/link/HidFieldMap.h"
#include "support/HubRecorder.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"

#include <array>
#include <memory>
#include <random>
#include <thread>

using namespace juce;
using tarnel::test::HubRecorder;
using tarnel::test::ManualClock;
using tarnel::test::pumpPending;
using Kind = HubRecorder::Kind;
using Frame = std::array<uint8, TarnelHidFieldMap::frameSize>;

namespace
{
// Records what the host hears of one host parameter.
struct HostRecorder : public AudioProcessorParameter::Listener
{
    // Registers in the constructor and removes itself in the destructor, so the recorder must not
    // outlive the parameter it watches.
    explicit HostRecorder (AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~HostRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    AudioProcessorParameter& parameter;
    int values = 0, begins = 0, ends = 0;
};

// A listener standing in for a view, whose changes the channel linkers repeat.
struct ViewSource : public KvParamsManager::AutomatableParamListener
{
};

// One synchronised index registered with the hub the way the bridge registers it.
class Synced
{
public:
    // The conversion and frame-writing functions all come from the field map for index `i`.
    // Registration uses `subscribeSilently`, so subscribing sends no initial value to the object.
    Synced (KvParamsManager& h, int i, HidSyncClock& clock)
        : hub (h),
          object (std::make_unique<HidAutomatableParameter> (hub,
                                                             i,
                                                             TarnelHidFieldMap::getLambdaHidIntToFloat (i),
                                                             TarnelHidFieldMap::getLambdaHidFloatToInt (i),
                                                             TarnelHidFieldMap::getLambdaUpdateFrame (i),
                                                             clock))
    {
        hub.addParamListener (object.get(), i, KvParamsManager::subscribeSilently);
    }

    ~Synced() { release(); }

    Synced (const Synced&) = delete;
    Synced& operator= (const Synced&) = delete;

    // Removes the listener before destroying the object, so the hub never keeps a pointer to a
    // destroyed listener. The null check makes a second call, such as the destructor's after an
    // explicit release, do nothing.
    void release()
    {
        if (object == nullptr)
            return;
        hub.removeParamListener (object.get(), object->getIndex());
        object.reset();
    }

    HidAutomatableParameter* operator->() const { return object.get(); }
    HidAutomatableParameter* get() const { return object.get(); }

    // What the next reply to the unit carries for this index: the raw value, or -1.
    int reply() const
    {
        Frame frame {};
        // Uses a zeroed frame each time. `writePending` returns false when nothing is due, and the
        // scenarios show a second call returns -1 after a write, so each call also consumes what
        // it wrote.
        return object->writePending (frame.data()) ? TarnelHidFieldMap::readRaw (frame.data(), object->getIndex()) : -1;
    }

    void unitShows (int raw) const
    {
        // `checkAndSendHidChanges` only hands the value over; the hub sees it after `pumpPending`
        // runs the delivery on the message loop.
        object->checkAndSendHidChanges (raw);
        pumpPending();
    }

private:
    KvParamsManager& hub;
    std::unique_ptr<HidAutomatableParameter> object;
};

struct HidSync : public ::testing::Test
{
    TarnelParamsManager hub { nullptr };
    ManualClock clock;
    HubRecorder recorder { hub };
    ViewSource view;
};
} // namespace

// MIX is used for the exchange: its raw value is its value.
TEST_F (HidSync, ValuesTravelPendingInFlightAndConfirmedInBothDirections)
{
    enum class Do
    {
        hubTakes, // the hub takes the value
        unit,     // a settings frame shows the raw value; expect: the hub's value afterwards
        reply,    // the bridge writes its reply; expect: the raw value written, -1 for none
        wait,     // the clock moves on
        attach    // the hub's value is queued whatever the unit shows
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

    // Traced example from the watchdog scenario: 60 is written at 0 ms, nothing is due at 999 ms,
    // it is written again at 1000 and 2000 ms, and once the unit shows 60 nothing more is written.
    // In "counts from the last write", 65 is written at 600 ms, so nothing is due at 1599 ms and
    // it is written again at 1600.
    const Scenario scenarios[] = {
        { "a hub change is written once and stays written once confirmed",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::reply, 0, 60 },
            { Do::reply, 0, -1 },
            { Do::unit, 60, 60 },
            { Do::wait, 5000 },
            { Do::reply, 0, -1 } } },
        { "a hub value the unit already shows is not written, and drops one queued before it",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::hubTakes, 100 },
            { Do::reply, 0, -1 },
            { Do::wait, 3000 },
            { Do::reply, 0, -1 } } },
        { "other unit values are ignored while a value is in flight",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::reply, 0, 60 },
            { Do::unit, 70, 60 },
            { Do::unit, 60, 60 },
            { Do::unit, 70, 70 },
            { Do::reply, 0, -1 } } },
        { "the watchdog writes an unconfirmed value again every second and stops once it is shown",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::reply, 0, 60 },
            { Do::wait, 999 },
            { Do::reply, 0, -1 },
            { Do::wait, 1 },
            { Do::reply, 0, 60 },
            { Do::wait, 1000 },
            { Do::reply, 0, 60 },
            { Do::unit, 60, 60 },
            { Do::wait, 3000 },
            { Do::reply, 0, -1 } } },
        { "the watchdog counts from the last write",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::reply, 0, 60 },
            { Do::wait, 600 },
            { Do::hubTakes, 65 },
            { Do::reply, 0, 65 },
            { Do::wait, 999 },
            { Do::reply, 0, -1 },
            { Do::wait, 1 },
            { Do::reply, 0, 65 } } },
        { "the watchdog never overtakes a newer pending value",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::reply, 0, 60 },
            { Do::hubTakes, 70 },
            { Do::wait, 1000 },
            { Do::reply, 0, 70 },
            { Do::unit, 60, 70 },
            { Do::unit, 70, 70 },
            { Do::wait, 3000 },
            { Do::reply, 0, -1 } } },
        { "a value back at what the unit shows is still sent while another is in flight",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::reply, 0, 60 },
            { Do::hubTakes, 100 },
            { Do::reply, 0, 100 },
            { Do::unit, 60, 100 },
            { Do::unit, 100, 100 },
            { Do::wait, 3000 },
            { Do::reply, 0, -1 } } },
        { "a change made on the unit supersedes a hub value queued before it arrived",
          { { Do::unit, 100, 100 },
            { Do::hubTakes, 60 },
            { Do::unit, 70, 70 },
            { Do::reply, 0, -1 },
            { Do::wait, 3000 },
            { Do::reply, 0, -1 } } },
        { "the watchdog ending a value the unit showed all along keeps a newer pending value",
          { { Do::unit, 100, 100 },
            { Do::attach, 0 },
            { Do::reply, 0, 100 },
            { Do::hubTakes, 70 },
            { Do::wait, 1000 },
            { Do::reply, 0, 70 } } },
        { "a value outside the range shown by the unit is corrected on the unit",
          { { Do::unit, 100, 100 }, { Do::unit, 180, 100 }, { Do::reply, 0, 100 } } },
    };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        // A fresh hub, clock and object per scenario keep in-flight state and timers from leaking
        // between scenarios. `mix` is declared last so it is destroyed first, while the hub and
        // clock it uses still exist.
        TarnelParamsManager freshHub { nullptr };
        ManualClock freshClock;
        Synced mix (freshHub, ParamData::MIX_1, freshClock);

        int stepNumber = 0;
        for (const auto& step : scenario.steps)
        {
            ++stepNumber;
            switch (step.action)
            {
                // The change comes from `view`, not from the object, so the hub passes it to the
                // object as an outgoing value.
                case Do::hubTakes: freshHub.setParamValue (&view, ParamData::MIX_1, static_cast<float> (step.arg)); break;
                case Do::unit:
                    mix.unitShows (step.arg);
                    EXPECT_EQ (freshHub.getParamValue (ParamData::MIX_1), static_cast<float> (step.expect)) << "step " << stepNumber;
                    break;
                case Do::reply: EXPECT_EQ (mix.reply(), step.expect) << "step " << stepNumber; break;
                case Do::wait: freshClock.advance (step.arg); break;
                // Queues the hub's current value no matter what the unit shows, as happens when a
                // unit is first attached.
                case Do::attach: mix->markPending (freshHub.getParamValue (ParamData::MIX_1)); break;
            }
        }
    }
}

TEST_F (HidSync, AChangeMadeOnTheUnitReachesTheHubAndTheHostInsideAGestureAndIsNotSentBack)
{
    Synced threshold (hub, ParamData::THRESHOLD_1, clock);
    HostRecorder host (*hub.getHostParameter (ParamData::THRESHOLD_1));
    recorder.listenTo (ParamData::THRESHOLD_1);

    // One unit change opens a host gesture. The recorder must see the begin before the value, and
    // both are attributed to the object as source.
    threshold.unitShows (65521); // -1.5 dB

    const std::vector<HubRecorder::Event> expected {
        { Kind::begin, threshold.get(), ParamData::THRESHOLD_1, 0.0 },
        { Kind::value, threshold.get(), ParamData::THRESHOLD_1, static_cast<double> (hub.getParamValue (ParamData::THRESHOLD_1)) },
    };
    EXPECT_EQ (recorder.events, expected);
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_1), -1.5f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.values, 1);
    EXPECT_EQ (host.ends, 0);
    // A value that came from the unit is not queued back to it.
    EXPECT_EQ (threshold.reply(), -1) << "not sent back to the unit";

    // The gesture closes only when the clock passes the gesture time; the value stays unsent even
    // after it closes.
    clock.advance (HidAutomatableParameter::firstGestureMs);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (recorder.count (Kind::end, ParamData::THRESHOLD_1), 1);
    EXPECT_EQ (threshold.reply(), -1);
}

TEST_F (HidSync, ChangesMadeOnTheUnitBeforeADeliveryCollapseIntoTheLatest)
{
    Synced attack (hub, ParamData::ATTACK_1, clock);
    recorder.listenTo (ParamData::ATTACK_1);

    attack->checkAndSendHidChanges (24);
    attack->checkAndSendHidChanges (25);
    // Three changes before one pump: only one value reaches the hub, and converting the hub's
    // value back gives the last raw value, 509.
    attack->checkAndSendHidChanges (509);
    pumpPending();

    EXPECT_EQ (recorder.count (Kind::value), 1);
    EXPECT_EQ (attack.reply(), -1);
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::ATTACK_1) (hub.getParamValue (ParamData::ATTACK_1)), 509);
}

TEST_F (HidSync, AGestureOfChangesMadeOnTheUnitEndsAfterTheTimeItsRhythmSets)
{
    struct Case
    {
        const char* name;
        std::vector<int> changesAt; // ms
        int endsAt;                 // ms
    };
    // Traced expectations: with changes 50 ms apart the last is at 150 and the gesture ends at
    // 300; with 20 ms gaps the last is at 60 and the end is 160, 100 ms later; with a 340 ms last
    // gap the end is 630 + 1000 = 1630.
    const Case cases[] = {
        { "a single change: 300 ms after it", { 0 }, 300 },
        { "changes 50 ms apart: 150 ms after the last", { 0, 50, 100, 150 }, 300 },
        { "changes 20 ms apart: the 100 ms floor", { 0, 20, 40, 60 }, 160 },
        { "a long gap: the 1000 ms ceiling", { 0, 290, 630 }, 1630 },
        { "a change after a pause: 300 ms after the first again", { 0, 50 }, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TarnelParamsManager freshHub { nullptr };
        ManualClock freshClock;
        Synced mix (freshHub, ParamData::MIX_1, freshClock);
        HostRecorder host (*freshHub.getHostParameter (ParamData::MIX_1));

        juce::int64 now = 0;
        int raw = 10;
        for (const int at : c.changesAt)
        {
            freshClock.advance (at - now);
            now = at;
            // `raw` increases on each change so every change is a new value; the final check
            // expects one host value per change.
            mix.unitShows (raw++);
        }
        EXPECT_EQ (host.begins, 1);

        // Stops 1 ms short of the expected end to prove the gesture is still open; both the host
        // and the hub's gesture depth are checked at each edge.
        freshClock.advance (c.endsAt - now - 1);
        EXPECT_EQ (host.ends, 0) << "still open 1 ms before";
        EXPECT_EQ (freshHub.getGestureDepth (ParamData::MIX_1), 1);
        freshClock.advance (1);
        EXPECT_EQ (host.ends, 1);
        EXPECT_EQ (freshHub.getGestureDepth (ParamData::MIX_1), 0);
        EXPECT_EQ (host.values, static_cast<int> (c.changesAt.size()));
    }
}

TEST_F (HidSync, AGestureOpenedOnTheUnitEndsWhenTheObjectGoesFirst)
{
    auto mix = std::make_unique<Synced> (hub, ParamData::MIX_1, clock);
    HostRecorder host (*hub.getHostParameter (ParamData::MIX_1));

    mix->unitShows (42);
    ASSERT_EQ (host.begins, 1);

    // Destroying the object must close its open gesture at once; the later clock advance proves
    // its timer cannot end the gesture a second time.
    mix.reset(); // the unit is unplugged before the gesture timer fires
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (hub.getGestureDepth (ParamData::MIX_1), 0);

    clock.advance (5000);
    EXPECT_EQ (host.ends, 1);
}

TEST_F (HidSync, AChangeMadeOnTheUnitThatIsDroppedWithItsObjectNeverArrives)
{
    auto mix = std::make_unique<Synced> (hub, ParamData::MIX_1, clock);
    (*mix)->checkAndSendHidChanges (42);
    // The change was handed over but never pumped; destroying the object drops it, so the hub
    // keeps 100.
    mix.reset();
    pumpPending();
    EXPECT_EQ (hub.getParamValue (ParamData::MIX_1), 100.0f);
}

TEST_F (HidSync, ValuesMarkedOnAttachAreWrittenWhateverTheUnitShows)
{
    Synced knee (hub, ParamData::KNEE_2, clock);
    knee.unitShows (5);

    // The unit already shows 5, yet the marked value is still written, and `writePending` then
    // returns false because the mark was consumed.
    knee->markPending (hub.getParamValue (ParamData::KNEE_2));
    Frame frame {};
    ASSERT_TRUE (knee->writePending (frame.data()));
    EXPECT_EQ (frame[TarnelHidFieldMap::channelBlockStart2 + 9], 5);
    EXPECT_EQ (frame[TarnelHidFieldMap::channelBlockStart2 + 1], 0x02) << "the knee flag";
    EXPECT_FALSE (knee->writePending (frame.data()));
}

TEST_F (HidSync, TheLastValueIsReadableFromAnyThread)
{
    Synced mode (hub, ParamData::COMP_MODE_1, clock);
    // -1 before the object has seen any value.
    EXPECT_EQ (mode->getLastValue(), -1.0f);

    hub.setParamValue (&view, ParamData::COMP_MODE_1, 2.0f);
    float seen = 0.0f;
    // Read on a separate thread to check the value set on the message thread is visible there.
    std::thread hid ([&] { seen = mode->getLastValue(); });
    hid.join();
    EXPECT_EQ (seen, 2.0f);

    mode.unitShows (0x04); // mode 1 on the unit
    EXPECT_EQ (mode->getLastValue(), 1.0f);
}

TEST_F (HidSync, AChangeMadeOnTheUnitIsNotRepeatedByTheChannelLinkers)
{
    Synced threshold (hub, ParamData::THRESHOLD_1, clock);
    ASSERT_EQ (hub.getParamValue (ParamData::CHANNEL), 0.0f) << "STEREO: the channels are linked";

    threshold.unitShows (65521);
    // The pump gives the channel linkers time to act; THRESHOLD_2 must keep its own value because
    // the change came from the unit.
    tarnel::test::pumpFor (50);
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_1), -1.5f);
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_2), -5.0f);

    // The same change made in the editor is repeated on the other channel.
    hub.setParamValue (&view, ParamData::THRESHOLD_1, -2.0f);
    EXPECT_TRUE (
        tarnel::test::pumpUntil ([&] { return hub.getParamValue (ParamData::THRESHOLD_2) == hub.getParamValue (ParamData::THRESHOLD_1); }));
}

// The HID thread plays a unit whose knob is turned now and then while the message thread changes
// the same control; once both stop, unit and hub agree.
TEST_F (HidSync, UnitAndHubAgreeAfterConcurrentChangesOnBothSides)
{
    Synced mix (hub, ParamData::MIX_1, clock);
    std::atomic<bool> running { true };
    std::atomic<int> unitValue { 100 };

    std::thread hid (
        [&]
        {
            // Fixed seeds repeat the same random values, though how the two threads interleave
            // still varies from run to run.
            std::minstd_rand random (7);
            while (running.load())
            {
                if (random() % 8 == 0)
                    unitValue.store (static_cast<int> (random() % 101)); // turned on the unit
                mix->checkAndSendHidChanges (unitValue.load());
                Frame frame {};
                // The simulated unit applies whatever is written at once, as if its next frame
                // would show it.
                if (mix->writePending (frame.data()))
                    unitValue.store (TarnelHidFieldMap::readRaw (frame.data(), ParamData::MIX_1));
                std::this_thread::yield();
            }
        });

    std::minstd_rand random (11);
    for (int i = 0; i < 300; ++i)
    {
        hub.setParamValue (&view, ParamData::MIX_1, static_cast<float> (random() % 101));
        tarnel::test::pumpFor (1);
    }
    running.store (false);
    hid.join();

    // Let the unit echo what it is sent, with the watchdog's seconds passing, until all is quiet.
    for (int round = 0; round < 5; ++round)
    {
        pumpPending();
        mix->checkAndSendHidChanges (unitValue.load());
        pumpPending();
        const int written = mix.reply();
        if (written >= 0)
            unitValue.store (written);
        mix->checkAndSendHidChanges (unitValue.load());
        clock.advance (1000);
    }
    pumpPending();

    EXPECT_EQ (static_cast<float> (unitValue.load()), hub.getParamValue (ParamData::MIX_1));
    // Agreement alone is not enough: the exchange must also have nothing pending or in flight once
    // all is quiet.
    EXPECT_FALSE (mix->getExchange().isPending());
    EXPECT_FALSE (mix->getExchange().isInFlight());
}

TEST_F (HidSync, MeterValuesSetManyTimesArriveOnceWithTheLast)
{
    ThreadBarierNonAutomatableParameter meter (hub, ParamData::GR_L);
    recorder.listenToNa (ParamData::GR_L);

    std::thread hid (
        [&]
        {
            // Ten sets from another thread before any pump: only one delivery must arrive,
            // carrying the last value, -0.5 × 10 = -5.0.
            for (int i = 1; i <= 10; ++i)
                meter.setValue (var (-0.5 * i));
        });
    hid.join();
    pumpPending();

    ASSERT_EQ (recorder.count (Kind::naValue, ParamData::GR_L), 1);
    EXPECT_EQ (hub.getNonAutomatableParamValue (ParamData::GR_L), var (-5.0));
}

TEST_F (HidSync, AHandOverDroppedWithItsObjectNeverArrives)
{
    recorder.listenToNa (ParamData::IS_CONNECTED);
    {
        ThreadBarierNonAutomatableParameter connected (hub, ParamData::IS_CONNECTED);
        // The object is destroyed before the pump, so its handed-over value must never reach the
        // hub, which stays false.
        connected.setValue (var (true));
    }
    pumpPending();
    EXPECT_EQ (recorder.count (Kind::naValue), 0);
    EXPECT_EQ (hub.getNonAutomatableParamValue (ParamData::IS_CONNECTED), var (false));
}

TEST (HidSyncClock, TheSystemTimersStartedFromAnyThreadFireOnTheMessageThread)
{
    auto& clock = HidSyncClock::getSystemClock();
    std::atomic<int> fired { 0 };
    bool onMessageThread = false;
    std::unique_ptr<HidSyncClock::Timer> timer;
    // `timer` is assigned before the other thread starts it, so the callback can stop it through
    // the captured reference.
    timer = clock.createTimer (
        [&]
        {
            onMessageThread = MessageManager::getInstance()->isThisTheMessageThread();
            ++fired;
            timer->stop();
        });

    const auto before = clock.getMilliseconds();
    // Started from a non-message thread with a 1 ms interval; the callback must still run on the
    // message thread.
    std::thread hid ([&] { timer->start (1); });
    hid.join();

    EXPECT_TRUE (tarnel::test::pumpUntil ([&] { return fired.load() > 0; }));
    EXPECT_TRUE (onMessageThread);
    EXPECT_GE (clock.getMilliseconds(), before);
    tarnel::test::pumpFor (20);
    EXPECT_EQ (fired.load(), 1) << "stopped from its own callback";
}
