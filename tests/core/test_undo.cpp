/*
 * Exercises the undo history of TarnelParamsManager through UndoModel, which pairs the manager
 * with a HubRecorder acting as the editor view and a hand-set clock that the undo manager reads.
 * Each test sets the time, plays gestures or undo/redo commands, then checks the state count, the
 * CAN_UNDO/CAN_REDO flags and parameter values. The cases cover the 500 ms merge window, the
 * 33-state cap, host automation folding into the current state, per-index notifications on undo,
 * stereo versus dual linking of the twin threshold, and snapshot recall.
 */
#include <gtest/gtest.h>

#include "kv_core/KvDawParameter.h"
#include "plugin/core/ParamsManager.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"

using namespace juce;
using tarnel::test::HubRecorder;
using tarnel::test::pumpPending;

namespace
{
// Channel-mode value these tests call dual; the stereo case passes 0 instead.
constexpr float dual = 2.0f;

// A model whose undo history runs on a hand-driven millisecond counter; the clock starts at 0
// when the model is built.
struct UndoModel
{
    explicit UndoModel (float channelMode = dual)
    {
        // The lambda reads now through this, so every time the undo manager sees is whatever the
        // test last wrote into now.
        model.getUndoManager().setClock ([this] { return now; });
        // The channel mode set without a gesture joins the first state and opens no step.
        model.setParamValue (nullptr, ParamData::CHANNEL, channelMode);
    }

    // A click of a button or selector in the editor at the given time.
    void click (juce::uint32 atMs, int index, float value)
    {
        // Setting now before the gesture begins stamps all three gesture events with atMs, which
        // is what the merge-window cases measure.
        now = atMs;
        model.beginParamGesture (&view, index);
        model.setParamValue (&view, index, value);
        model.endParamGesture (&view, index);
    }

    // Wraps the id in a KvCommand and hands it straight to commandListenerCallback, so undo and
    // redo take the manager's command path.
    void command (const Identifier& id)
    {
        KvCommand c { id };
        model.commandListenerCallback (&c);
    }

    bool canUndo() const { return model.getNonAutomatableParamValue (ParamData::CAN_UNDO); }
    bool canRedo() const { return model.getNonAutomatableParamValue (ParamData::CAN_REDO); }
    float value (int index) const { return model.getParamValue (index); }
    int numStates() const { return model.getUndoManager().getNumStates(); }

    TarnelParamsManager model { nullptr };
    // view is declared after model, so it is built from an already constructed manager; swapping
    // the two members would hand HubRecorder an unbuilt one.
    HubRecorder view { model };
    juce::uint32 now = 0;
};
} // namespace

TEST (UndoHistory, AFreshModelHasNothingToUndoOrRedo)
{
    UndoModel m;
    EXPECT_FALSE (m.canUndo());
    EXPECT_FALSE (m.canRedo());
    EXPECT_EQ (m.numStates(), 1);
}

TEST (UndoHistory, AGestureOpensAStepOnlyAfterAPauseLongerThanTheMergeWindow)
{
    // The pause is counted from the last gesture event, strictly longer than 500 ms.
    struct Case
    {
        juce::uint32 secondClickAfterMs;
        int states;
    };
    // First click at 1000; a second click at 1200 or 1500 merges into its step (2 states), while
    // 1501 is more than 500 ms later and opens a third.
    for (const auto& c : { Case { 200, 2 }, Case { 500, 2 }, Case { 501, 3 } })
    {
        UndoModel m;
        m.click (1000, ParamData::AUTO_REL_1, 1.0f);
        m.click (1000 + c.secondClickAfterMs, ParamData::RANGE_ENABLE_1, 1.0f);
        EXPECT_EQ (m.numStates(), c.states) << c.secondClickAfterMs;
    }
}

TEST (UndoHistory, TheFirstGestureAfterConstructionOpensAStepOnlyAfterThePause)
{
    struct Case
    {
        juce::uint32 atMs;
        bool canUndo;
    };
    // The clock starts at 0, so a click at 400 merges into the first state and leaves nothing to
    // undo, while 501 opens a step; the value is set either way.
    for (const auto& c : { Case { 400, false }, Case { 501, true } })
    {
        UndoModel m;
        m.click (c.atMs, ParamData::AUTO_REL_1, 1.0f);
        EXPECT_EQ (m.canUndo(), c.canUndo) << c.atMs;
        EXPECT_EQ (m.value (ParamData::AUTO_REL_1), 1.0f);
    }
}

TEST (UndoHistory, ALongDragIsOneStepAndTwoQuickClicksUndoTogether)
{
    UndoModel m;
    m.now = 1000;
    m.model.beginParamGesture (&m.view, ParamData::MIX_1);
    // Events come 250 ms apart, within the window, so the whole 1000–6000 drag stays one step; its
    // last value is 6000 / 100 = 60, the value checked after the undo below.
    for (juce::uint32 t = 1000; t <= 6000; t += 250)
    {
        m.now = t;
        m.model.setParamValue (&m.view, ParamData::MIX_1, static_cast<float> (t / 100));
    }
    m.model.endParamGesture (&m.view, ParamData::MIX_1);
    EXPECT_EQ (m.numStates(), 2);

    // 8000 is 2000 ms after the drag, so it opens a step; 8200 falls within the window and joins
    // it, and one undo reverts both clicks.
    m.click (8000, ParamData::AUTO_REL_1, 1.0f);
    m.click (8200, ParamData::RANGE_ENABLE_1, 1.0f);
    EXPECT_EQ (m.numStates(), 3);

    m.command (Ids::kvTarnel::undo);
    EXPECT_EQ (m.value (ParamData::AUTO_REL_1), 0.0f);
    EXPECT_EQ (m.value (ParamData::RANGE_ENABLE_1), 0.0f);
    EXPECT_EQ (m.value (ParamData::MIX_1), 60.0f);
}

TEST (UndoHistory, UndoAndRedoWalkTheStepsAndTheFlagsFollow)
{
    UndoModel m;
    m.click (1000, ParamData::MIX_1, 10.0f);
    m.click (2000, ParamData::MIX_1, 20.0f);
    EXPECT_TRUE (m.canUndo());
    EXPECT_FALSE (m.canRedo());

    m.command (Ids::kvTarnel::undo);
    EXPECT_EQ (m.value (ParamData::MIX_1), 10.0f);
    EXPECT_TRUE (m.canRedo());

    m.command (Ids::kvTarnel::undo);
    // Two undos reach the first state, where MIX_1 still holds 100.
    EXPECT_EQ (m.value (ParamData::MIX_1), 100.0f);
    EXPECT_FALSE (m.canUndo());

    m.command (Ids::kvTarnel::undo);
    EXPECT_EQ (m.value (ParamData::MIX_1), 100.0f) << "nothing left to undo";

    m.command (Ids::kvTarnel::redo);
    EXPECT_EQ (m.value (ParamData::MIX_1), 10.0f);
    EXPECT_TRUE (m.canUndo());
    EXPECT_TRUE (m.canRedo());

    // A new step after an undo drops the redo states.
    m.click (4000, ParamData::MIX_1, 30.0f);
    EXPECT_FALSE (m.canRedo());
    // The new click cleared the redo states, so redo changes nothing and 30 stays.
    m.command (Ids::kvTarnel::redo);
    EXPECT_EQ (m.value (ParamData::MIX_1), 30.0f);
}

TEST (UndoHistory, KeepsAtMost33StatesAndDropsTheOldest)
{
    UndoModel m;
    // Forty clicks 1000 ms apart each open a step, giving 41 states; the eight oldest are dropped,
    // leaving the state after step 8 through step 40, so 32 undos end at value 8.
    for (int step = 1; step <= 40; ++step)
        m.click (static_cast<juce::uint32> (step) * 1000, ParamData::MIX_1, static_cast<float> (step));
    EXPECT_EQ (m.numStates(), 33);

    int undos = 0;
    while (m.canUndo())
    {
        m.command (Ids::kvTarnel::undo);
        ++undos;
    }
    EXPECT_EQ (undos, 32);
    EXPECT_EQ (m.value (ParamData::MIX_1), 8.0f) << "the state after step 8 is the oldest kept";
}

TEST (UndoHistory, HostAutomationJoinsTheCurrentStateWithoutOpeningAStep)
{
    UndoModel m;
    // Passing the KvDawParameter as the source marks the change as host automation rather than an
    // editor gesture.
    auto* host = dynamic_cast<KvDawParameter*> (m.model.getHostParameter (ParamData::MIX_1));
    ASSERT_NE (host, nullptr);

    m.now = 5000;
    m.model.setParamValue (host, ParamData::MIX_1, 42.0f);
    EXPECT_EQ (m.numStates(), 1);
    EXPECT_FALSE (m.canUndo());
    // State 0 takes the automated 42 in place, even though 5000 ms have passed since construction.
    EXPECT_EQ (m.model.getUndoManager().getState (0)[ParamData::MIX_1], 42.0f);
}

TEST (UndoHistory, AppliesOnlyTheIndicesThatDiffer)
{
    UndoModel m;
    m.click (1000, ParamData::ATTACK_1, 80.0f);

    HubRecorder recorder (m.model);
    recorder.listenToAll();
    m.command (Ids::kvTarnel::undo);

    // Only ATTACK_1 differs between the two states, so the undo notifies just that index, once,
    // with a null source, restoring its earlier value of 30.
    const std::vector<HubRecorder::Event> expected {
        { HubRecorder::Kind::begin, nullptr, ParamData::ATTACK_1, 0.0 },
        { HubRecorder::Kind::value, nullptr, ParamData::ATTACK_1, 30.0 },
        { HubRecorder::Kind::end, nullptr, ParamData::ATTACK_1, 0.0 },
    };
    EXPECT_EQ (recorder.events, expected);
}

TEST (UndoHistory, UndoAndRedoRestoreBothChannelsInStereoAndOneInDual)
{
    struct Case
    {
        const char* name;
        float channelMode;
        float twinAfterEdit;
    };
    // In stereo the edit reaches THRESHOLD_2 once pending messages run, so the twin reads -12.5;
    // in dual the twin keeps -5.
    for (const auto& c : { Case { "STEREO", 0.0f, -12.5f }, Case { "DUAL", dual, -5.0f } })
    {
        SCOPED_TRACE (c.name);
        UndoModel m (c.channelMode);
        m.click (1000, ParamData::THRESHOLD_1, -12.5f);
        pumpPending();
        EXPECT_EQ (m.value (ParamData::THRESHOLD_2), c.twinAfterEdit);
        const int states = m.numStates();

        // Long after the edit, so anything the undo set off would open a step of its own.
        m.now = 5000;
        m.command (Ids::kvTarnel::undo);
        pumpPending();
        EXPECT_EQ (m.value (ParamData::THRESHOLD_1), -5.0f);
        EXPECT_EQ (m.value (ParamData::THRESHOLD_2), -5.0f);
        EXPECT_TRUE (m.canRedo());
        // An unchanged count shows that the linking the undo sets off joins the current state
        // instead of opening a step.
        EXPECT_EQ (m.numStates(), states);

        m.now = 9000;
        m.command (Ids::kvTarnel::redo);
        pumpPending();
        EXPECT_EQ (m.value (ParamData::THRESHOLD_1), -12.5f);
        EXPECT_EQ (m.value (ParamData::THRESHOLD_2), c.twinAfterEdit);
        EXPECT_FALSE (m.canRedo());
        EXPECT_TRUE (m.canUndo());
        EXPECT_EQ (m.numStates(), states);
    }
}

TEST (UndoHistory, UndoingASnapshotSwitchRecallsTheEarlierSnapshot)
{
    UndoModel m;
    m.click (1000, ParamData::MIX_1, 50.0f);
    // 2000 ms after the MIX_1 edit, so the snapshot switch is a step of its own.
    m.click (3000, ParamData::SNAPSHOT, 3.0f);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::MIX_1), 100.0f) << "snapshot 3 still holds the default";

    m.now = 6000;
    // Undo restores SNAPSHOT to 0 at once, but MIX_1 returns to 50 only after pending messages
    // run, and snapshot 3's stored MIX_1 stays 100.
    m.command (Ids::kvTarnel::undo);
    EXPECT_EQ (m.value (ParamData::SNAPSHOT), 0.0f);
    EXPECT_EQ (m.model.getCurrentSnapshot(), 0);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::MIX_1), 50.0f);
    EXPECT_EQ (m.model.getSnapshotValue (3, ParamData::MIX_1), 100.0f);
}
