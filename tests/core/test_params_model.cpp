/*
 * Tests of the parameter model, mostly on a bare TarnelParamsManager built with a null argument,
 * and on a whole TarnelPluginInstance where reset and the load target belong to the instance.
 * Writes go through setParamValue, are snapped to step and range, and are recorded into the
 * current snapshot. Writing the SNAPSHOT value changes the current number at once, but the stored
 * values are recalled only on a later turn of the message loop, which pumpPending runs.
 * HubRecorder collects the begin, value and end events that listeners see, so a test can recognise
 * a recall or a paste by its gestures. Copy, paste and undo arrive as commands through
 * commandListenerCallback.
 */
#include <gtest/gtest.h>

#include "kv_core/KvDawParameter.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParamsManager.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <limits>

using namespace juce;
using tarnel::test::HubRecorder;
using tarnel::test::pumpPending;

namespace
{
// Wraps the identifier in a KvCommand on the stack and passes its address to the model's command
// callback, the route a copy, paste or undo command takes. The command lives only for the call.
void command (TarnelParamsManager& model, const Identifier& id)
{
    KvCommand c { id };
    model.commandListenerCallback (&c);
}

// Writes one value as a complete gesture on the same source and index: begin, then set, then end.
// Tests pass a null source, so every event they cause carries no source.
void oneStep (KvParamsManager& hub, KvParamsManager::AutomatableParamListener* source, int index, float value)
{
    hub.beginParamGesture (source, index);
    hub.setParamValue (source, index, value);
    hub.endParamGesture (source, index);
}

// Stands in for the link to an attached unit and notes what a restore tells it.
struct LoadTargetProbe : TarnelPresetLoadTarget
{
    // Keeps the hub only to read MIX_1 when each call arrives. The log therefore shows whether
    // values changed inside the begin/end frame, for example "begin@100" then "end@20" for a
    // recall from the default 100 to a stored 20.
    explicit LoadTargetProbe (KvParamsManager& h)
        : hub (h)
    {
    }
    void beginLoadingPreset() override { calls.push_back ("begin@" + String (hub.getParamValue (ParamData::MIX_1)).toStdString()); }
    void endLoadingPreset() override { calls.push_back ("end@" + String (hub.getParamValue (ParamData::MIX_1)).toStdString()); }

    KvParamsManager& hub;
    // Every call in arrival order, one string per call.
    std::vector<std::string> calls;
};
} // namespace

TEST (ParamsModel, SnapsValuesToTheirStepAndRange)
{
    TarnelParamsManager model (nullptr);
    struct Case
    {
        int index;
        float written;
        float stored;
    };
    // Each case pairs a written value with the value that must be stored. RELEASE_1 rounds to a
    // step of 10 with halves going up (1234 to 1230, 1235 to 1240), and 5 is raised to 10. MIX_2
    // and HPF_FREQ_1 round to whole numbers, and THRESHOLD_1 is clamped from 99 down to 5.
    const Case cases[] = {
        { ParamData::RELEASE_1, 1234.0f, 1230.0f }, { ParamData::RELEASE_1, 1235.0f, 1240.0f }, { ParamData::RELEASE_1, 5.0f, 10.0f },
        { ParamData::MIX_2, 100.4f, 100.0f },       { ParamData::HPF_FREQ_1, 2.6f, 3.0f },      { ParamData::SNAPSHOT, 30.6f, 31.0f },
        { ParamData::THRESHOLD_1, 99.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        model.setParamValue (nullptr, c.index, c.written);
        EXPECT_EQ (model.getParamValue (c.index), c.stored) << ParamData::paramName[c.index] << " " << c.written;
    }
    // The last SNAPSHOT write, 30.6 stored as 31, already shows in the current number without any
    // pump.
    EXPECT_EQ (model.getCurrentSnapshot(), 31);
}

TEST (ParamsModel, AFreshModelHoldsTheDefaultsLiveAndInEverySnapshot)
{
    TarnelParamsManager model (nullptr);
    for (int i = 0; i < ParamData::numParams; ++i)
    {
        const auto defaultValue = static_cast<float> (ParamData::paramInfo[i].defaultValue);
        EXPECT_EQ (model.getParamValue (i), defaultValue) << ParamData::paramName[i];
        // The undo manager's first state holds one entry per parameter, indexed like the
        // parameters, and it starts out equal to the defaults.
        EXPECT_EQ (model.getUndoManager().getState (0)[static_cast<size_t> (i)], defaultValue) << ParamData::paramName[i];
        // ASSERT stops at the first wrong snapshot value, so a wrong start does not report every
        // snapshot of every parameter.
        for (int k = 0; k < ParamData::numSnapshots; ++k)
            ASSERT_EQ (model.getSnapshotValue (k, i), defaultValue) << k << " " << ParamData::paramName[i];
    }
}

TEST (ParamsModel, AnUnchangedValueTellsNobodyAndRecordsNothing)
{
    TarnelParamsManager model (nullptr);
    HubRecorder recorder (model);
    recorder.listenTo (ParamData::ATTACK_1);
    // Seeds snapshot 0 with 77, so any recording into the current snapshot would show.
    model.setSnapshotValue (0, ParamData::ATTACK_1, 77.0f);

    // Both writes must leave ATTACK_1 where it is: 30 has to be the live value already, and 30.04
    // has to snap back to 30. No listener hears of either write, and snapshot 0 keeps 77.
    model.setParamValue (nullptr, ParamData::ATTACK_1, 30.0f);
    model.setParamValue (nullptr, ParamData::ATTACK_1, 30.04f);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (model.getSnapshotValue (0, ParamData::ATTACK_1), 77.0f);
}

TEST (ParamsModel, RecordsAChangeIntoTheCurrentSnapshotOnly)
{
    TarnelParamsManager model (nullptr);
    // Switches to snapshot 2 and lets its recall run before the write. The write is then recorded
    // into snapshot 2 alone, and every other snapshot keeps the default -5.
    oneStep (model, nullptr, ParamData::SNAPSHOT, 2.0f);
    pumpPending();

    model.setParamValue (nullptr, ParamData::THRESHOLD_1, -20.0f);
    for (int k = 0; k < ParamData::numSnapshots; ++k)
        EXPECT_EQ (model.getSnapshotValue (k, ParamData::THRESHOLD_1), k == 2 ? -20.0f : -5.0f) << k;
}

TEST (ParamsModel, ASnapshotSwitchRecallsOnALaterTurnAsOneStepGesturesWithNoSource)
{
    TarnelParamsManager model (nullptr);
    model.setSnapshotValue (7, ParamData::MIX_1, 25.0f);
    model.setSnapshotValue (7, ParamData::SC_LPF_FREQ_2, 5.0f);
    model.setSnapshotValue (3, ParamData::MIX_1, 60.0f);

    HubRecorder recorder (model);
    recorder.listenToAll();
    // Two switches before any pump: only the last one, to 7, is recalled, and snapshot 3's 60
    // never becomes live.
    oneStep (model, nullptr, ParamData::SNAPSHOT, 3.0f);
    oneStep (model, nullptr, ParamData::SNAPSHOT, 7.0f);
    EXPECT_EQ (model.getCurrentSnapshot(), 7);
    EXPECT_EQ (model.getParamValue (ParamData::MIX_1), 100.0f) << "the recall waits for a later turn";
    // Drops the events of the two switch gestures, so the counts below cover the recall alone.
    recorder.clear();

    pumpPending();
    EXPECT_EQ (model.getParamValue (ParamData::MIX_1), 25.0f);
    EXPECT_EQ (model.getParamValue (ParamData::SC_LPF_FREQ_2), 5.0f);
    // The new number itself is written into every snapshot's SNAPSHOT slot, so no snapshot names a
    // different one.
    for (int k = 0; k < ParamData::numSnapshots; ++k)
        EXPECT_EQ (model.getSnapshotValue (k, ParamData::SNAPSHOT), 7.0f) << k;

    // One recall: every index 1..61 once as begin and end, values only where they changed.
    EXPECT_EQ (recorder.count (HubRecorder::Kind::begin), 61);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::end), 61);
    // Only MIX_1 and SC_LPF_FREQ_2 differ between the defaults and snapshot 7, so only they get a
    // value event. Every index other than SNAPSHOT still gets a begin and an end.
    EXPECT_EQ (recorder.count (HubRecorder::Kind::value), 2);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::begin, ParamData::SNAPSHOT), 0);
    for (const auto& e : recorder.events)
        EXPECT_EQ (e.source, nullptr) << toString (e);
}

TEST (ParamsModel, ChangesBeforeTheRecallLandInTheNewSnapshotAndSurviveIt)
{
    TarnelParamsManager model (nullptr);
    oneStep (model, nullptr, ParamData::SNAPSHOT, 4.0f);
    // A write after the switch but before its recall already goes into snapshot 4. The recall then
    // leaves 12 live instead of bringing back the default, and snapshot 0 keeps its default 5.
    model.setParamValue (nullptr, ParamData::KNEE_1, 12.0f);
    pumpPending();
    EXPECT_EQ (model.getParamValue (ParamData::KNEE_1), 12.0f);
    EXPECT_EQ (model.getSnapshotValue (4, ParamData::KNEE_1), 12.0f);
    EXPECT_EQ (model.getSnapshotValue (0, ParamData::KNEE_1), 5.0f);
}

TEST (ParamsModel, ASnapshotNumberThatIsNotANumberIsDroppedAndInfinitiesAreClamped)
{
    struct Case
    {
        const char* name;
        float value;
        int snapshot;
    };
    const Case cases[] = { { "NaN", std::numeric_limits<float>::quiet_NaN(), 6 },
                           { "+inf", std::numeric_limits<float>::infinity(), 31 },
                           { "-inf", -std::numeric_limits<float>::infinity(), 0 } };
    for (const auto& c : cases)
    {
        TarnelParamsManager model (nullptr);
        // Starts from a recalled snapshot 6, so a dropped write shows as 6 remaining.
        oneStep (model, nullptr, ParamData::SNAPSHOT, 6.0f);
        pumpPending();

        // NaN is ignored and leaves 6, +inf is clamped to the top snapshot 31, and -inf is clamped
        // to 0. In each case the live value, the current number and every snapshot's SNAPSHOT slot
        // agree.
        model.setParamValue (nullptr, ParamData::SNAPSHOT, c.value);
        const auto expected = static_cast<float> (c.snapshot);
        EXPECT_EQ (model.getParamValue (ParamData::SNAPSHOT), expected) << c.name;
        EXPECT_EQ (model.getCurrentSnapshot(), c.snapshot) << c.name;
        for (int k = 0; k < ParamData::numSnapshots; ++k)
            EXPECT_EQ (model.getSnapshotValue (k, ParamData::SNAPSHOT), expected) << c.name;
    }
}

TEST (ParamsModel, TurnsOnlyFiniteNumbersThatTruncateInto0To31IntoASnapshotNumber)
{
    struct Case
    {
        float value;
        std::optional<int> number;
    };
    // toSnapshotNumber truncates toward zero and then checks the range: -0.5 gives 0 and 31.9
    // gives 31. 32, -1, magnitudes far beyond an int, NaN and infinity give nothing. Unlike
    // setParamValue, it never clamps an infinity.
    const Case cases[] = {
        { 0.0f, 0 },
        { 31.9f, 31 },
        { -0.5f, 0 },
        { 32.0f, std::nullopt },
        { -1.0f, std::nullopt },
        { 1.0e30f, std::nullopt },
        { -1.0e30f, std::nullopt },
        { std::numeric_limits<float>::quiet_NaN(), std::nullopt },
        { std::numeric_limits<float>::infinity(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TarnelParamsManager::toSnapshotNumber (c.value), c.number) << c.value;
}

TEST (ParamsModel, ARecallInStereoKeepsUnequalTwinsAsStored)
{
    TarnelParamsManager model (nullptr);
    // Host automation is not mirrored, so in STEREO the twins of a snapshot can differ.
    auto* host = dynamic_cast<KvDawParameter*> (model.getHostParameter (ParamData::THRESHOLD_1));
    model.setParamValue (host, ParamData::THRESHOLD_1, -10.0f);
    pumpPending();
    // After the host write, the twin keeps its default -5; the checks below depend on this.
    ASSERT_EQ (model.getParamValue (ParamData::THRESHOLD_2), -5.0f);

    oneStep (model, nullptr, ParamData::SNAPSHOT, 1.0f);
    pumpPending();
    // Switches to snapshot 1 and back to 0, each recalled before the next step. The extra pump
    // gives any work queued by the last recall a turn before the checks.
    oneStep (model, nullptr, ParamData::SNAPSHOT, 0.0f);
    pumpPending();
    pumpPending();

    // The recall of snapshot 0 brings back -10 and -5 as stored and does not make the twins equal.
    EXPECT_EQ (model.getParamValue (ParamData::THRESHOLD_1), -10.0f);
    EXPECT_EQ (model.getParamValue (ParamData::THRESHOLD_2), -5.0f);
    EXPECT_EQ (model.getSnapshotValue (0, ParamData::THRESHOLD_1), -10.0f);
    EXPECT_EQ (model.getSnapshotValue (0, ParamData::THRESHOLD_2), -5.0f);
}

TEST (ParamsModel, CopyFillsTheClipboardAndPasteRestoresAllButTheSnapshotNumber)
{
    TarnelParamsManager model (nullptr);
    model.setParamValue (nullptr, ParamData::CHANNEL, 2.0f);
    model.setParamValue (nullptr, ParamData::RATIO_FLOAT_2, 3.0f);
    // Before any copy the clipboard is empty, so CAN_PASTE is false.
    EXPECT_FALSE (static_cast<bool> (model.getNonAutomatableParamValue (ParamData::CAN_PASTE)));

    command (model, Ids::kvTarnel::copy);
    EXPECT_TRUE (static_cast<bool> (model.getNonAutomatableParamValue (ParamData::CAN_PASTE)));
    EXPECT_TRUE (model.isClipboardFilled());

    // Changes both copied values and moves to snapshot 5, so the paste has something to overwrite.
    model.setParamValue (nullptr, ParamData::RATIO_FLOAT_2, 9.0f);
    model.setParamValue (nullptr, ParamData::CHANNEL, 1.0f);
    oneStep (model, nullptr, ParamData::SNAPSHOT, 5.0f);
    pumpPending();

    // The paste acts at once, without a pump. The values land live and in the current snapshot 5,
    // while SNAPSHOT keeps 5 instead of taking the copied 0.
    command (model, Ids::kvTarnel::paste);
    EXPECT_EQ (model.getParamValue (ParamData::RATIO_FLOAT_2), 3.0f);
    EXPECT_EQ (model.getParamValue (ParamData::CHANNEL), 2.0f);
    EXPECT_EQ (model.getParamValue (ParamData::SNAPSHOT), 5.0f);
    EXPECT_EQ (model.getSnapshotValue (5, ParamData::RATIO_FLOAT_2), 3.0f);
}

TEST (ParamsModel, PasteOfEqualValuesSendsEveryGestureButNoValue)
{
    TarnelParamsManager model (nullptr);
    command (model, Ids::kvTarnel::copy);

    HubRecorder recorder (model);
    recorder.listenToAll();
    // The clipboard equals the live values, so the paste still opens and closes a gesture on each
    // of the 61 indices other than SNAPSHOT, but sends no value because nothing changes.
    command (model, Ids::kvTarnel::paste);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::begin), 61);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::end), 61);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::value), 0);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::begin, ParamData::SNAPSHOT), 0);
}

TEST (ParamsModel, PasteBeforeAnyCopyDoesNothing)
{
    TarnelParamsManager model (nullptr);
    model.setParamValue (nullptr, ParamData::MIX_1, 33.0f);
    HubRecorder recorder (model);
    recorder.listenToAll();
    // Also listens to the non-automatable CAN_PASTE, so even a change of that flag would count as
    // an event.
    recorder.listenToNa (ParamData::CAN_PASTE);

    command (model, Ids::kvTarnel::paste);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (model.getParamValue (ParamData::MIX_1), 33.0f);
}

TEST (ParamsModel, ResetSetsTheDefaultsIntoTheCurrentSnapshotAndKeepsTheNumber)
{
    // Reset belongs to the plugin instance, so this test builds a whole instance and works on its
    // model.
    TarnelPluginInstance instance;
    auto& model = instance.getTarnelParamsManager();
    oneStep (model, nullptr, ParamData::SNAPSHOT, 5.0f);
    pumpPending();
    model.setParamValue (nullptr, ParamData::OUTPUT_2, 7.0f);
    // Writes straight into snapshot 4, which is not current, so the reset can be shown to leave
    // other snapshots alone.
    model.setSnapshotValue (4, ParamData::OUTPUT_2, 3.0f);

    instance.resetPreset();
    EXPECT_EQ (model.getParamValue (ParamData::SNAPSHOT), 5.0f);
    // The loop starts at CHANNEL; the snapshot number is checked just above instead.
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
    {
        const auto defaultValue = static_cast<float> (ParamData::paramInfo[i].defaultValue);
        EXPECT_EQ (model.getParamValue (i), defaultValue) << ParamData::paramName[i];
        EXPECT_EQ (model.getSnapshotValue (5, i), defaultValue) << ParamData::paramName[i];
    }
    EXPECT_EQ (model.getSnapshotValue (4, ParamData::OUTPUT_2), 3.0f);
}

TEST (ParamsModel, RecallAndResetFrameTheirValuesForAnAttachedUnit)
{
    TarnelPluginInstance instance;
    auto& model = instance.getTarnelParamsManager();
    LoadTargetProbe probe (model);

    // No unit attached: nothing to tell, the values still change.
    instance.resetPreset();

    // From here on the probe receives the load calls.
    instance.setPresetLoadTarget (&probe);
    model.setSnapshotValue (2, ParamData::MIX_1, 20.0f);
    oneStep (model, nullptr, ParamData::SNAPSHOT, 2.0f);
    // Nothing reaches the probe before the recall runs on the message loop.
    EXPECT_TRUE (probe.calls.empty());
    pumpPending();
    // One begin and one end frame the recall: MIX_1 is still 100 at begin and 20 at end.
    EXPECT_EQ (probe.calls, (std::vector<std::string> { "begin@100", "end@20" }));

    probe.calls.clear();
    instance.resetPreset();
    // Reset is framed the same way and at once, going from 20 back to the default 100.
    EXPECT_EQ (probe.calls, (std::vector<std::string> { "begin@20", "end@100" }));

    // Paste, undo and redo reach the unit value by value, without the frame.
    probe.calls.clear();
    // None of these three commands calls beginLoadingPreset or endLoadingPreset.
    command (model, Ids::kvTarnel::copy);
    command (model, Ids::kvTarnel::paste);
    command (model, Ids::kvTarnel::undo);
    EXPECT_TRUE (probe.calls.empty());
    // The probe is declared after the instance and is destroyed first, so the instance must not
    // keep its address past the test.
    instance.setPresetLoadTarget (nullptr);
}
