/*
 * Drives a TarnelHidBridge through a simulated unit on the test's own thread and checks the
 * protocol it speaks over HID. The checks cover capture of the unit's first frames, the push of
 * switches and a full settings frame, mirroring of user and unit changes, the watchdog's rewrite,
 * snapshot recall, revert, bank switches, a preset freeze raced from another thread, and meter
 * delivery. The BridgeTest fixture builds a plug-in instance and turns its connect tick off. It
 * then either keeps its own bridge or hands it to the instance through hidBridge. step moves one
 * input report of the unit into the bridge and any reply back into the unit, so the protocol
 * advances report by report. Time moves only through the ManualClock, and posted messages run only
 * when pumpPending is called, so each test chooses when timers and messages happen.
 */
#include <gtest/gtest.h>

#include "kv_core/SimulatedUnit.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/link/HidBridge.h"
#include "plugin/link/HidFieldMap.h"
#include "support/HubRecorder.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/RecordingWindow.h"

#include <atomic>
#include <thread>

using namespace juce;
using tarnel::test::HubRecorder;
using tarnel::test::ManualClock;
using tarnel::test::pumpPending;
using State = TarnelHidBridge::ProtocolState;
using Control = SimulatedUnit::Control;
using Switch = SimulatedUnit::Switch;
using Bank = SimulatedUnit::Bank;
using Bytes = std::vector<uint8>;

namespace
{
// Converts a hub value to the raw field value the field map writes for that index, so expectations
// are stated in the unit's own numbers.
int rawOf (int index, float value)
{
    return TarnelHidFieldMap::getLambdaHidFloatToInt (index) (value);
}

int typeOf (const Bytes& frame)
{
    // The frame type is the low four bits of the first byte; -1 stands for an empty reply, which
    // is what step returns when the bridge answers nothing.
    return frame.empty() ? -1 : frame[0] & 0x0F;
}

// A view writing to the hub, as the editor does.
struct View : KvParamsManager::AutomatableParamListener
{
};

// An instance with a bridge wired to a simulated unit, one report at a time on the test's thread:
// each report of the unit goes to the bridge and the reply, if any, back to the unit.
class BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = std::make_unique<TarnelPluginInstance>();
        // This test drives its own bridge; the instance's connect tick stays out of the way.
        hub().setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, false);
    }

    void TearDown() override
    {
        // The bridge goes before the instance, because releaseBridge reaches into the instance to
        // clear its preset load target.
        releaseBridge();
        instance.reset();
    }

    // The instance's parameter manager: the tests set values on it and read back what the bridge
    // delivered.
    TarnelParamsManager& hub() { return instance->getTarnelParamsManager(); }

    // The bridge the test drives: its own, or the one it handed to the instance.
    TarnelHidBridge& linked() { return bridge != nullptr ? *bridge : *instance->hidBridge; }

    void attach()
    {
        // A fresh bridge on the manual clock is registered as the instance's preset load target
        // and told the unit is connected. The messages the connection posted are then run, so the
        // bridge is ready for the unit's first frames.
        bridge = std::make_unique<TarnelHidBridge> (*instance, clock);
        instance->setPresetLoadTarget (bridge.get());
        bridge->hidConnectionCallback (true);
        pumpPending();
    }

    void releaseBridge()
    {
        // Nothing to do when no bridge was attached or it was moved into the instance.
        if (bridge == nullptr)
            return;
        // The target is cleared first, so the instance holds no pointer to the bridge while the
        // bridge is destroyed.
        instance->setPresetLoadTarget (nullptr);
        bridge.reset();
    }

    // The unit's next report goes to the bridge; returns the reply's 64-byte frame, empty for none.
    Bytes step()
    {
        const auto report = unit.nextInputReport();
        lastReport = report;
        // Filled with 0xEE so a byte the bridge leaves unwritten does not pass for zero.
        Bytes buffer (TarnelHidBridge::replySize, 0xEE);
        auto* reply = buffer.data();
        // Stays -1 unless the bridge sets it; zero or less means the report was not answered.
        int length = -1;
        linked().hidDeviceReceiveCallback (report.data(), static_cast<int> (report.size()), reply, length);
        if (length <= 0)
            return {};

        // A reply is always the full buffer, and its first byte is the report id.
        EXPECT_EQ (length, TarnelHidBridge::replySize);
        EXPECT_EQ (buffer[0], 0) << "report id";
        // The unit takes the frame without the report id, as an output report carries it.
        unit.receiveOutputReport (buffer[0], buffer.data() + 1, length - 1);
        // Returned without the report id, so index 0 is the frame's type byte, as typeOf expects.
        return Bytes (buffer.begin() + 1, buffer.end());
    }

    // Steps until a report of the type has gone through; returns its reply.
    Bytes stepThrough (int type)
    {
        // Bounded at eight reports so a type the unit never sends fails the test rather than
        // hanging it.
        for (int i = 0; i < 8; ++i)
        {
            auto reply = step();
            // Checked on the report that went in, not on the reply, since a report of that type
            // may be left unanswered.
            if (typeOf (lastReport) == type)
                return reply;
        }
        ADD_FAILURE() << "no report of type " << type;
        return {};
    }

    // Attached, pushed, and every pushed value confirmed by a later frame of the unit.
    void attachAndSettle()
    {
        attach();
        // Twelve reports carry the attach through capture and push, and let later frames confirm
        // the pushed values; the state check stops the test early if they did not.
        for (int i = 0; i < 12; ++i)
            step();
        ASSERT_EQ (linked().getState(), State::mirrorFrames);
        // Runs what the bridge posted while mirroring, so hub values read afterwards are current.
        pumpPending();
    }

    void setFromView (int index, float value)
    {
        // The value is wrapped in a begin and end gesture from the view, the path an edit in the
        // editor takes, unlike applySystemValue.
        hub().beginParamGesture (&view, index);
        hub().setParamValue (&view, index, value);
        hub().endParamGesture (&view, index);
    }

    ManualClock clock;
    SimulatedUnit unit { 258 };
    View view;
    std::unique_ptr<TarnelPluginInstance> instance;
    std::unique_ptr<TarnelHidBridge> bridge;
    // The report most recently fed by step; stepThrough and the tests compare types and reply
    // bytes against it.
    Bytes lastReport;
};
} // namespace

TEST_F (BridgeTest, CapturesTheFirstFramesThenPushesTheSwitchesAndAFullBankAFrame)
{
    // Runs once per active bank; the instance's bank stays A, so in the B pass the push has to
    // switch the unit back.
    for (const auto activeBank : { Bank::a, Bank::b })
    {
        SCOPED_TRACE (activeBank == Bank::a ? "bank A active" : "bank B active");
        unit.setSwitch (Switch::paramAb, activeBank == Bank::b);
        // Unit and hub are made to disagree before attaching (threshold 1, mix 2 and channel
        // focus), so the push shows on the unit.
        unit.turnControl (1, Control::threshold, 0x0123);
        hub().applySystemValue (ParamData::THRESHOLD_1, -20.0f);
        hub().applySystemValue (ParamData::MIX_2, 40.0f);
        hub().setNonAutomatableParamValue (nullptr, ParamData::CHANNEL_FOCUS, true);
        attach();

        // Captured unanswered: the main frame, then the first settings frame of the active bank.
        EXPECT_TRUE (stepThrough (0).empty());
        // The captured settings frame is the active bank's type: 1 for bank A, 2 for bank B.
        EXPECT_TRUE (stepThrough (activeBank == Bank::a ? 1 : 2).empty());
        EXPECT_TRUE (bridge->hasCapturedFrames());
        EXPECT_EQ (bridge->getState(), State::pushMainFrame);

        // The switches ride on the next main frame, whatever else it holds.
        const auto switches = stepThrough (0);
        ASSERT_EQ (typeOf (switches), 0);
        // The switch reply keeps byte 1 of the report, so it is built on the unit's own main
        // frame.
        EXPECT_EQ (switches[1], lastReport[1]) << "the frame the unit sent, answered";
        EXPECT_TRUE (unit.getSwitch (Switch::channelFocus));
        EXPECT_FALSE (unit.getSwitch (Switch::paramAb)) << "the instance's bank";

        // Bank B frames are passed over; the next bank-A frame is answered from zeros with every control.
        Bytes push;
        // At most four reports to reach the next bank-A settings frame; any reply on the way must
        // answer a type 1 report.
        for (int i = 0; i < 4 && push.empty(); ++i)
        {
            push = step();
            if (! push.empty())
            {
                EXPECT_EQ (typeOf (lastReport), 1);
            }
        }
        ASSERT_EQ (typeOf (push), 1);
        // Each control in the push carries the hub's value converted by the field map.
        for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
            EXPECT_EQ (TarnelHidFieldMap::readRaw (push.data(), index), rawOf (index, hub().getParamValue (index)))
                << ParamData::paramName[index];
        // These bytes lie outside both channel blocks (bytes 1-24 and 33-56), so zeros there show
        // the push was built from zeros and not from the captured frame.
        for (int offset : { 25, 30, 57, 63 })
            EXPECT_EQ (push[static_cast<size_t> (offset)], 0) << "built from zeros, byte " << offset;
        EXPECT_EQ (unit.getControl (Bank::a, 1, Control::threshold), rawOf (ParamData::THRESHOLD_1, -20.0f));
        EXPECT_EQ (bridge->getState(), State::mirrorFrames);
        EXPECT_EQ (unit.getProtocolErrors(), 0);

        // Everything is confirmed: nothing more goes out.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE (step().empty());
        // Released inside the loop so the next pass attaches a fresh bridge, while the instance
        // and the unit carry over.
        releaseBridge();
    }
}

TEST_F (BridgeTest, AUserChangeGoesOutInTheNextSettingsFrameOfTheActiveBankAndIsConfirmed)
{
    attachAndSettle();
    setFromView (ParamData::RELEASE_2, 500.0f);

    // The main frame passes unanswered, since the change waits for a settings frame of the active
    // bank.
    EXPECT_TRUE (stepThrough (0).empty()) << "a main frame carries no control";
    const auto reply = stepThrough (1);
    ASSERT_EQ (typeOf (reply), 1);
    EXPECT_EQ (TarnelHidFieldMap::readRaw (reply.data(), ParamData::RELEASE_2), rawOf (ParamData::RELEASE_2, 500.0f));
    // Bytes the change does not touch keep the unit's values from the report, unlike the first
    // push, which is built from zeros.
    for (int offset : { 3, 28, 62 })
        EXPECT_EQ (reply[static_cast<size_t> (offset)], lastReport[static_cast<size_t> (offset)])
            << "the unit's own bytes, byte " << offset;
    EXPECT_EQ (unit.getControl (Bank::a, 2, Control::release), rawOf (ParamData::RELEASE_2, 500.0f));

    // Once the unit's later frames confirm the value, nothing more goes out and the exchange is no
    // longer in flight.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (step().empty());
    EXPECT_FALSE (bridge->getSyncParameter (ParamData::RELEASE_2).getExchange().isInFlight());
}

TEST_F (BridgeTest, ADroppedWriteIsWrittenAgainByTheWatchdog)
{
    attachAndSettle();
    auto faults = unit.getFaults();
    // From here the unit ignores output reports, so the next write is never confirmed.
    faults.dropWrites = true;
    unit.setFaults (faults);

    setFromView (ParamData::MIX_1, 30.0f);
    EXPECT_EQ (typeOf (stepThrough (1)), 1);
    // While the write waits for confirmation, later frames do not resend it.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (step().empty()) << "in flight, not sent again at once";

    faults.dropWrites = false;
    unit.setFaults (faults);
    // Advancing the manual clock by 1000 and running posted messages lets the watchdog act; the
    // next bank-A frame carries the value again.
    clock.advance (1000);
    pumpPending();
    const auto again = stepThrough (1);
    ASSERT_EQ (typeOf (again), 1);
    EXPECT_EQ (TarnelHidFieldMap::readRaw (again.data(), ParamData::MIX_1), rawOf (ParamData::MIX_1, 30.0f));
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::mix), rawOf (ParamData::MIX_1, 30.0f));
}

TEST_F (BridgeTest, AControlTurnedOnTheUnitBecomesAHostGestureAndIsNeitherEchoedNorLinked)
{
    attachAndSettle();
    HubRecorder recorder (hub());
    recorder.listenTo (ParamData::THRESHOLD_1);
    // Channel 2's threshold is kept to show that a change on the unit is not linked across
    // channels.
    const float twinBefore = hub().getParamValue (ParamData::THRESHOLD_2);

    const int raw = rawOf (ParamData::THRESHOLD_1, -12.5f);
    unit.turnControl (1, Control::threshold, raw);
    // The changed frame is mirrored into the hub without a reply, so nothing is echoed back.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (step().empty()) << "not echoed";
    pumpPending();
    pumpPending();

    EXPECT_FLOAT_EQ (hub().getParamValue (ParamData::THRESHOLD_1), -12.5f);
    // Gesture events name the bridge's sync parameter for the index as their source.
    const auto* source = &bridge->getSyncParameter (ParamData::THRESHOLD_1);
    ASSERT_GE (recorder.events.size(), 2u);
    EXPECT_EQ (recorder.events[0].kind, HubRecorder::Kind::begin);
    EXPECT_EQ (recorder.events[0].source, source);
    EXPECT_EQ (recorder.events[1].kind, HubRecorder::Kind::value);
    EXPECT_EQ (hub().getGestureDepth (ParamData::THRESHOLD_1), 1) << "the host hears one open gesture";
    EXPECT_FLOAT_EQ (hub().getParamValue (ParamData::THRESHOLD_2), twinBefore) << "the twin is not linked";

    // After 300 of clock time with no further turn, the bridge closes the gesture: depth drops to
    // zero and exactly one end is recorded.
    clock.advance (300);
    EXPECT_EQ (hub().getGestureDepth (ParamData::THRESHOLD_1), 0);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::end, ParamData::THRESHOLD_1), 1);
}

TEST_F (BridgeTest, ASnapshotRecallGoesOutAsOnePushWithoutTakingTheUnitsValues)
{
    attachAndSettle();
    // Snapshot 1 starts as a copy of snapshot 0, so only the three values set below differ.
    for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
        hub().setSnapshotValue (1, index, hub().getSnapshotValue (0, index));
    hub().setSnapshotValue (1, ParamData::MIX_1, 25.0f);
    hub().setSnapshotValue (1, ParamData::ATTACK_2, 10.0f);
    hub().setSnapshotValue (1, ParamData::THRESHOLD_1, -30.0f);

    // The unit's own change arrives in the very frame that carries the push.
    unit.turnControl (1, Control::mix, 77);
    // Selecting snapshot 1 puts the bridge into presetMainFrame; the next settings frame carries
    // the whole recall as one push.
    hub().applySystemValue (ParamData::SNAPSHOT, 1.0f);
    pumpPending();
    EXPECT_EQ (bridge->getState(), State::presetMainFrame);

    EXPECT_EQ (typeOf (stepThrough (0)), 0) << "the main frame is always answered";
    const auto push = stepThrough (1);
    ASSERT_EQ (typeOf (push), 1);
    EXPECT_EQ (TarnelHidFieldMap::readRaw (push.data(), ParamData::MIX_1), rawOf (ParamData::MIX_1, 25.0f));
    EXPECT_EQ (TarnelHidFieldMap::readRaw (push.data(), ParamData::ATTACK_2), rawOf (ParamData::ATTACK_2, 10.0f));
    EXPECT_EQ (TarnelHidFieldMap::readRaw (push.data(), ParamData::THRESHOLD_1), rawOf (ParamData::THRESHOLD_1, -30.0f));
    EXPECT_EQ (bridge->getState(), State::mirrorFrames);

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (step().empty());
    pumpPending();
    // The unit's own turn of mix to 77, made in that same frame, is overwritten and not taken into
    // the hub.
    EXPECT_FLOAT_EQ (hub().getParamValue (ParamData::MIX_1), 25.0f) << "the unit's value was not taken over";
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::mix), rawOf (ParamData::MIX_1, 25.0f));
}

TEST_F (BridgeTest, RevertSendsTheCapturedFramesAndLoadsThemLikeChangesOnTheUnit)
{
    // These unit values differ from the hub before attaching; the push overwrites them and the
    // captured frames keep them.
    unit.turnControl (1, Control::mix, 60);
    unit.turnControl (2, Control::attack, 300);
    unit.setSwitch (Switch::grZoom, true);
    attachAndSettle();
    ASSERT_EQ (unit.getControl (Bank::a, 1, Control::mix), rawOf (ParamData::MIX_1, hub().getParamValue (ParamData::MIX_1)));
    ASSERT_FALSE (unit.getSwitch (Switch::grZoom));

    // Revert replays the captured frames, the main frame first, so switches such as grZoom come
    // back before the settings.
    bridge->revertHardwareSettings();
    const auto mainBack = stepThrough (0);
    ASSERT_EQ (typeOf (mainBack), 0);
    EXPECT_TRUE (unit.getSwitch (Switch::grZoom));
    EXPECT_TRUE (stepThrough (0).empty()) << "the next main frame only moves on";
    // The captured settings frame restores the controls the push had overwritten.
    const auto settingsBack = stepThrough (1);
    ASSERT_EQ (typeOf (settingsBack), 1);
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::mix), 60);
    EXPECT_EQ (unit.getControl (Bank::a, 2, Control::attack), 300);
    // One more main frame and settings frame bring the bridge back to mirroring.
    stepThrough (0);
    stepThrough (1);
    EXPECT_EQ (bridge->getState(), State::mirrorFrames);

    pumpPending();
    pumpPending();
    // The restored values reach the hub as if they had been turned on the unit, once two rounds of
    // posted messages have run.
    EXPECT_FLOAT_EQ (hub().getParamValue (ParamData::MIX_1), TarnelHidFieldMap::getLambdaHidIntToFloat (ParamData::MIX_1) (60));
    EXPECT_FLOAT_EQ (hub().getParamValue (ParamData::ATTACK_2), TarnelHidFieldMap::getLambdaHidIntToFloat (ParamData::ATTACK_2) (300));
    EXPECT_TRUE (static_cast<bool> (hub().getNonAutomatableParamValue (ParamData::GR_ZOOM)));
}

TEST_F (BridgeTest, RevertRestoresAKneeTheUnitTakesOnlyWithItsFlag)
{
    // Channel 1 was in "KV" when attached, channel 2 in "RQ": only a "KV" knee goes back.
    unit.turnControl (1, Control::knee, 12);
    unit.turnControl (2, Control::compMode, 1);
    unit.turnControl (2, Control::knee, 15);
    attachAndSettle();
    ASSERT_EQ (unit.getControl (Bank::a, 1, Control::knee), rawOf (ParamData::KNEE_1, hub().getParamValue (ParamData::KNEE_1)));
    // The push replaced the captured knee, so the revert has a value to restore.
    ASSERT_NE (unit.getControl (Bank::a, 1, Control::knee), 12);

    bridge->revertHardwareSettings();
    // Sixteen reports, with messages run after each, give the revert room to finish.
    for (int i = 0; i < 16; ++i)
    {
        step();
        pumpPending();
    }
    ASSERT_EQ (bridge->getState(), State::mirrorFrames);

    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::knee), 12);
    EXPECT_EQ (unit.getControl (Bank::a, 2, Control::compMode), 1);
    // Both knees in the hub match the unit: channel 1's restored 12, and channel 2's, which the
    // unit did not take from the frame.
    for (const int index : { ParamData::KNEE_1, ParamData::KNEE_2 })
        EXPECT_EQ (rawOf (index, hub().getParamValue (index)), unit.getControl (Bank::a, index == ParamData::KNEE_1 ? 1 : 2, Control::knee))
            << ParamData::paramName[index] << ": the plug-in shows what the unit holds";
}

TEST_F (BridgeTest, ARevertBeforeBothFramesAreCapturedDoesNothing)
{
    attach();
    // Only the main frame is captured; the settings frame is still awaited, so the revert does not
    // start.
    stepThrough (0);
    bridge->revertHardwareSettings();
    EXPECT_EQ (bridge->getState(), State::captureSettingsFrame);
    EXPECT_EQ (bridge->getRevertStep(), 0);

    // The attach goes on as if nothing was asked; no frame of zeros reaches the unit's settings.
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ (bridge->getState(), State::mirrorFrames);
    EXPECT_EQ (unit.getControl (Bank::b, 1, Control::release), 0);
}

TEST_F (BridgeTest, AFreezeStartedWhileTheHidThreadIsBusyIsNeverUndone)
{
    attachAndSettle();
    std::atomic<bool> stop { false };
    std::atomic<int> handled { 0 };

    // Frames of the unit flow on a thread of their own while the freeze comes and goes.
    std::thread hid (
        [&]
        {
            // Four reports are taken before the loop and replayed in turn; inside the loop this
            // thread calls only the bridge, and replies are ignored.
            Bytes buffer (TarnelHidBridge::replySize);
            std::vector<Bytes> reports;
            for (int i = 0; i < 4; ++i)
                reports.push_back (unit.nextInputReport());
            for (size_t n = 0; ! stop.load(); ++n)
            {
                auto* reply = buffer.data();
                int length = -1;
                const auto& report = reports[n % reports.size()];
                bridge->hidDeviceReceiveCallback (report.data(), static_cast<int> (report.size()), reply, length);
                ++handled;
            }
        });

    int undone = 0;
    for (int round = 0; round < 300; ++round)
    {
        // Each round freezes, waits until the HID thread has handled three more reports, and
        // checks that the freeze still holds.
        bridge->beginLoadingPreset();
        const int seen = handled.load();
        while (handled.load() < seen + 3)
            std::this_thread::yield();
        // Any state other than loadingPreset means a report handled during the freeze moved the
        // bridge out of it.
        if (bridge->getState() != State::loadingPreset)
            ++undone;
        bridge->endLoadingPreset();
        // Spins until the bridge is back in mirrorFrames, so each round starts from the same
        // state.
        while (bridge->getState() != State::mirrorFrames)
            std::this_thread::yield();
    }
    stop = true;
    hid.join();
    EXPECT_EQ (undone, 0);
}

TEST_F (BridgeTest, ABankOtherThanZeroOrOneMirrorsTheBankTheUnitIsSwitchedTo)
{
    // Any "PARAM AB" that is not 0 switches the unit to bank B; the settings follow it there.
    float output = 3.0f;
    for (const int bank : { 2, 7, -1 })
    {
        SCOPED_TRACE (bank);
        // Set before attaching, so the push switches the unit to bank B and settings of type 2 are
        // mirrored.
        hub().setNonAutomatableParamValue (nullptr, ParamData::PARAM_AB, bank);
        attachAndSettle();
        EXPECT_TRUE (unit.getSwitch (Switch::paramAb));
        EXPECT_EQ (bridge->getActiveSettingsType(), 2);

        output += 1.0f;
        setFromView (ParamData::OUTPUT_1, output);
        const auto reply = stepThrough (2);
        ASSERT_EQ (typeOf (reply), 2);
        EXPECT_EQ (unit.getControl (Bank::b, 1, Control::output), rawOf (ParamData::OUTPUT_1, output));
        releaseBridge();
    }
}

TEST_F (BridgeTest, AKneeWaitsUntilItsChannelIsInKvMode)
{
    attachAndSettle();
    // COMP_MODE 1 takes channel 1 out of KV mode; the next bank-A frame carries it to the unit.
    setFromView (ParamData::COMP_MODE_1, 1.0f);
    stepThrough (1);

    const int kneeBefore = unit.getControl (Bank::a, 1, Control::knee);
    setFromView (ParamData::KNEE_1, 7.0f);
    // The knee is held back: there is no reply, and the unit's knee is unchanged.
    EXPECT_TRUE (stepThrough (1).empty());
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::knee), kneeBefore);

    // Back to mode 0, the held knee goes out in the same frame as the mode.
    setFromView (ParamData::COMP_MODE_1, 0.0f);
    const auto reply = stepThrough (1);
    ASSERT_EQ (typeOf (reply), 1);
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::compMode), 0);
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::knee), rawOf (ParamData::KNEE_1, 7.0f));
}

TEST_F (BridgeTest, MetersAreDecodedOnlyWhenTheMeterCounterMoves)
{
    attachAndSettle();
    // A value the meter frames do not produce, so a decode shows.
    hub().setNonAutomatableParamValue (nullptr, ParamData::INPUT_PEAK_L, -100.0);
    auto frame = unit.nextInputReport();
    // Skips to a main frame, the frame type that carries the meters.
    while (typeOf (frame) != 0)
        frame = unit.nextInputReport();

    Bytes buffer (TarnelHidBridge::replySize);
    const auto feed = [&] (const Bytes& f)
    {
        auto* reply = buffer.data();
        int length = -1;
        bridge->hidDeviceReceiveCallback (f.data(), static_cast<int> (f.size()), reply, length);
        pumpPending();
    };

    frame[12] = 0xFF; // input peak L: -1.2 dB
    frame[13] = 0xF4;
    // Adding 0x10 moves the meter counter in the high nibble; masking with 0xF0 keeps the low
    // nibble at type 0.
    frame[0] = static_cast<uint8> ((frame[0] + 0x10) & 0xF0);
    feed (frame);
    EXPECT_DOUBLE_EQ (static_cast<double> (hub().getNonAutomatableParamValue (ParamData::INPUT_PEAK_L)), static_cast<double> (-1.2f));

    frame[13] = 0xE2; // -3.0 dB, same counter
    feed (frame);
    EXPECT_DOUBLE_EQ (static_cast<double> (hub().getNonAutomatableParamValue (ParamData::INPUT_PEAK_L)), static_cast<double> (-1.2f));

    // The counter moves on, so the -3.0 dB already in the frame is decoded now.
    frame[0] = static_cast<uint8> (frame[0] + 0x10);
    feed (frame);
    EXPECT_DOUBLE_EQ (static_cast<double> (hub().getNonAutomatableParamValue (ParamData::INPUT_PEAK_L)), static_cast<double> (-3.0f));
}

// An open window takes the meter values on the frames of its display, and the HID thread posts
// nothing for them meanwhile; once the window closes, they arrive by message again.
TEST_F (BridgeTest, AnOpenWindowTakesTheMetersOnItsDisplayFrames)
{
    attachAndSettle();
    // The bridge now belongs to the instance, so linked() and the instance's editor reach the same
    // bridge.
    instance->hidBridge = std::move (bridge);
    auto frame = unit.nextInputReport();
    while (typeOf (frame) != 0)
        frame = unit.nextInputReport();

    Bytes buffer (TarnelHidBridge::replySize);
    const auto feedInputPeak = [&] (uint8 low)
    {
        frame[12] = 0xFF;
        frame[13] = low;
        frame[0] = static_cast<uint8> ((frame[0] + 0x10) & 0xF0); // a new set of meter values
        auto* reply = buffer.data();
        int length = -1;
        linked().hidDeviceReceiveCallback (frame.data(), static_cast<int> (frame.size()), reply, length);
    };
    const auto inputPeak = [&] { return static_cast<double> (hub().getNonAutomatableParamValue (ParamData::INPUT_PEAK_L)); };

    std::unique_ptr<AudioProcessorEditor> editor (instance->createEditor());
    {
        tarnel::test::RecordingWindow window (*editor);
        // The recording peer produces display frames only when the test calls beginDisplayFrame.
        window.getRecordingPeer().beginDisplayFrame();

        feedInputPeak (0xF4); // -1.2 dB
        pumpPending();
        EXPECT_NE (inputPeak(), static_cast<double> (-1.2f)) << "no message of its own while a display collects";
        window.getRecordingPeer().beginDisplayFrame();
        EXPECT_DOUBLE_EQ (inputPeak(), static_cast<double> (-1.2f));

        feedInputPeak (0xE2); // -3.0 dB, waiting for a display frame that never comes
        // Closing the editor hands over the waiting value at once.
        editor.reset();
        EXPECT_DOUBLE_EQ (inputPeak(), static_cast<double> (-3.0f)) << "nothing is left waiting for a closed window";
    }

    // With no window, the value arrives by message again.
    feedInputPeak (0xF4);
    pumpPending();
    EXPECT_DOUBLE_EQ (inputPeak(), static_cast<double> (-1.2f));
}

// A meter frame that an open window has not collected yet when the unit is lost is dropped: the
// meters went back to rest when the unit went, and the unit's last frame does not light them again.
TEST_F (BridgeTest, AMeterFrameStillWaitingWhenTheUnitIsLostNeverArrives)
{
    attachAndSettle();
    instance->hidBridge = std::move (bridge);
    auto frame = unit.nextInputReport();
    while (typeOf (frame) != 0)
        frame = unit.nextInputReport();
    const auto inputPeak = [&] { return static_cast<double> (hub().getNonAutomatableParamValue (ParamData::INPUT_PEAK_L)); };
    // The meter's initial value is the rest value it returns to when the unit is lost.
    const auto atRest = ParamData::naParamInfo[ParamData::INPUT_PEAK_L].initialValue;

    std::unique_ptr<AudioProcessorEditor> editor (instance->createEditor());
    tarnel::test::RecordingWindow window (*editor);
    window.getRecordingPeer().beginDisplayFrame();

    frame[12] = 0xFF; // input peak L: -1.2 dB
    frame[13] = 0xF4;
    frame[0] = static_cast<uint8> ((frame[0] + 0x10) & 0xF0);
    Bytes buffer (TarnelHidBridge::replySize);
    auto* reply = buffer.data();
    int length = -1;
    linked().hidDeviceReceiveCallback (frame.data(), static_cast<int> (frame.size()), reply, length);

    // The frame above is still waiting for a display frame when the unit is lost.
    linked().hidConnectionCallback (false);
    pumpPending();
    ASSERT_FALSE (static_cast<bool> (hub().getNonAutomatableParamValue (ParamData::IS_CONNECTED)));
    EXPECT_EQ (inputPeak(), atRest);

    // The next display frame must not bring the lost unit's frame back.
    window.getRecordingPeer().beginDisplayFrame();
    pumpPending();
    EXPECT_EQ (inputPeak(), atRest) << "the lost unit's last frame is dropped";
}

TEST_F (BridgeTest, ABankSwitchOnTheUnitMovesTheMirrorToTheOtherBank)
{
    attachAndSettle();
    unit.setSwitch (Switch::paramAb, true);
    // The bank switch arrives on the next main frame; the hub's PARAM_AB follows it, and settings
    // of type 2 are mirrored from then on.
    stepThrough (0);
    pumpPending();
    EXPECT_EQ (static_cast<int> (hub().getNonAutomatableParamValue (ParamData::PARAM_AB)), 1);
    EXPECT_EQ (bridge->getActiveSettingsType(), 2);

    // Channel 2's mix turned on the unit, now in bank B, reaches MIX_2 in the hub.
    unit.turnControl (2, Control::mix, 33);
    for (int i = 0; i < 4; ++i)
        step();
    pumpPending();
    EXPECT_FLOAT_EQ (hub().getParamValue (ParamData::MIX_2), TarnelHidFieldMap::getLambdaHidIntToFloat (ParamData::MIX_2) (33));

    setFromView (ParamData::MIX_1, 12.0f);
    EXPECT_TRUE (stepThrough (1).empty()) << "bank A is no longer mirrored";
    EXPECT_EQ (typeOf (stepThrough (2)), 2);
    EXPECT_EQ (unit.getControl (Bank::b, 1, Control::mix), rawOf (ParamData::MIX_1, 12.0f));
}

TEST_F (BridgeTest, LosingTheUnitReportsDisconnectedEvenWhenTheBridgeGoesAtOnce)
{
    attachAndSettle();
    ASSERT_TRUE (static_cast<bool> (hub().getNonAutomatableParamValue (ParamData::IS_CONNECTED)));

    // The bridge is destroyed right after the disconnect, before any posted message runs;
    // IS_CONNECTED must still end up false.
    bridge->hidConnectionCallback (false);
    releaseBridge();
    pumpPending();
    EXPECT_FALSE (static_cast<bool> (hub().getNonAutomatableParamValue (ParamData::IS_CONNECTED)));
}
