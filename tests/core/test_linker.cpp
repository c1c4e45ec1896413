/*
 * Tests the channel linkers that ParamsManager builds, one per channel-1/channel-2 pair. They
 * repeat an editor change on the twin parameter while the channel mode is STEREO, or, for the
 * engage pair, while LINKED_ENGAGE is on. Repeats are posted as text messages and applied a
 * message-loop turn later, so each test pumps with pumpPending and then checks values, gesture
 * depths and recorded events. LinkedModel bundles a TarnelParamsManager with distinct change
 * sources: an editor-like HubRecorder, a hardware-unit parameter, the host parameters, and nullptr
 * for system writes. The cases decide by source whether a change is repeated, copied on a switch
 * to STEREO, or dropped when the link or the snapshot moves while the change is still on its way.
 */
#include <gtest/gtest.h>

#include "kv_core/HidAutomatableParameter.h"
#include "kv_core/KvDawParameter.h"
#include "plugin/core/ParamsManager.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"

using namespace juce;
using tarnel::test::HubRecorder;
using tarnel::test::pumpPending;

namespace
{
// The values of ParamData::CHANNEL for the three channel modes, as the test and case names use
// them.
constexpr float stereo = 0.0f;
constexpr float midSide = 1.0f;
constexpr float dual = 2.0f;

using Listener = KvParamsManager::AutomatableParamListener;

// Wraps one value in a begin/value/end gesture from source, as a single click would arrive; the
// linker's repetition is checked as a whole gesture too.
void oneStep (KvParamsManager& hub, Listener* source, int index, float value)
{
    hub.beginParamGesture (source, index);
    hub.setParamValue (source, index, value);
    hub.endParamGesture (source, index);
}

// Collects the text messages a linker posts to itself.
struct MessageTap : ActionListener
{
    void actionListenerCallback (const String& message) override { messages.add (message); }
    StringArray messages;
};

// A hub set to one channel mode, with the non-null sources the tests compare: view stands for the
// editor, unit for the hardware side bound to THRESHOLD_1, and host() for a host parameter.
struct LinkedModel
{
    explicit LinkedModel (float channelMode = stereo)
    {
        model.setParamValue (nullptr, ParamData::CHANNEL, channelMode);
        // The mode change settles before the test starts, so any linking work it causes does not
        // mix with the change under test.
        pumpPending();
    }

    // The host parameter is itself a listener on the hub, so it can be passed as the source of a
    // change.
    Listener* host (int index) const { return dynamic_cast<KvDawParameter*> (model.getHostParameter (index)); }
    float value (int index) const { return model.getParamValue (index); }

    TarnelParamsManager model { nullptr };
    HubRecorder view { model };
    // Identity conversions between raw and float values and a sender that does nothing, so the
    // unit serves only as a distinct source.
    HidAutomatableParameter unit { model,
                                   ParamData::THRESHOLD_1,
                                   [] (int raw) { return static_cast<float> (raw); },
                                   [] (float v) { return static_cast<int> (v); },
                                   [] (uint8*, int) {} };
};
} // namespace

TEST (ChannelLinking, BuildsOneLinkerPerPairWithTheEngageLinkerFirst)
{
    TarnelParamsManager model (nullptr);
    // There is one linker per pair, each covering the two indices that pairFirst and pairSecond
    // report for it.
    ASSERT_EQ (model.getNumLinkers(), ParamData::numLinkedPairs);
    for (int pair = 0; pair < ParamData::numLinkedPairs; ++pair)
    {
        auto& linker = model.getLinker (pair);
        EXPECT_EQ (linker.getFirstIndex(), ParamData::pairFirst (pair));
        EXPECT_EQ (linker.getSecondIndex(), ParamData::pairSecond (pair));
        EXPECT_EQ (dynamic_cast<EngageParameterLinker*> (&linker) != nullptr, pair == 0) << pair;
        EXPECT_TRUE (linker.isLinked()) << "STEREO is the default channel mode";
    }
    EXPECT_EQ (model.getLinker (ParamData::numLinkedPairs - 1).getFirstIndex(), ParamData::THD_ENABLE_1);
}

TEST (ChannelLinking, AnEditorDragInStereoIsRepeatedOnTheTwinInItsOwnGestureOneTurnLater)
{
    LinkedModel m;
    // Linkers are numbered by offset from ENGAGE_1, the channel-1 index of pair 0.
    auto& linker = m.model.getLinker (ParamData::THRESHOLD_1 - ParamData::ENGAGE_1);
    MessageTap tap;
    linker.addActionListener (&tap);
    HubRecorder twin (m.model);
    twin.listenTo (ParamData::THRESHOLD_2);

    oneStep (m.model, &m.view, ParamData::THRESHOLD_1, -12.5f);
    // The twin keeps its earlier -5 until the loop is pumped.
    EXPECT_EQ (m.value (ParamData::THRESHOLD_2), -5.0f) << "repeated a turn later";
    pumpPending();

    // Exactly these three messages, in this order, are posted for the one gesture.
    EXPECT_EQ (tap.messages, StringArray ({ "2|34|0", "1|34|-12.5", "3|34|0" }));
    EXPECT_EQ (m.value (ParamData::THRESHOLD_2), -12.5f);
    const Listener* source = &linker;
    const std::vector<HubRecorder::Event> expected {
        { HubRecorder::Kind::begin, source, ParamData::THRESHOLD_2, 0.0 },
        { HubRecorder::Kind::value, source, ParamData::THRESHOLD_2, -12.5 },
        { HubRecorder::Kind::end, source, ParamData::THRESHOLD_2, 0.0 },
    };
    // The twin hears its own begin, value and end with the linker as source, so the repetition
    // forms a gesture of its own.
    EXPECT_EQ (twin.events, expected);
    // The twin's host parameter is expected to follow the repeated value as well.
    EXPECT_EQ (m.model.getHostParameter (ParamData::THRESHOLD_2)->getValue(), 0.5625f);

    // The repetition is not repeated back.
    pumpPending();
    // After another turn, channel 1 still holds the dragged value.
    EXPECT_EQ (m.value (ParamData::THRESHOLD_1), -12.5f);
    linker.removeActionListener (&tap);
}

TEST (ChannelLinking, RepeatsChannel2ChangesOnChannel1AndTheThdEnablePair)
{
    LinkedModel m;
    // Changes on channel 2 are repeated too, including on the last pair, THD_ENABLE.
    oneStep (m.model, &m.view, ParamData::SC_MF_Q_2, 17.0f);
    oneStep (m.model, &m.view, ParamData::THD_ENABLE_2, 0.0f);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::SC_MF_Q_1), 17.0f);
    EXPECT_EQ (m.value (ParamData::THD_ENABLE_1), 0.0f);
}

TEST (ChannelLinking, RepeatsOnlyEditorChangesAndOnlyWhileLinked)
{
    struct Case
    {
        const char* name;
        float channelMode;
        int source; // 0 editor, 1 host, 2 unit, 3 no source
        bool repeated;
    };
    const Case cases[] = {
        { "editor in STEREO", stereo, 0, true }, { "editor in M/S", midSide, 0, false }, { "editor in DUAL", dual, 0, false },
        { "host in STEREO", stereo, 1, false },  { "unit in STEREO", stereo, 2, false }, { "system in STEREO", stereo, 3, false },
    };
    for (const auto& c : cases)
    {
        LinkedModel m (c.channelMode);
        // The case's source picks among the editor, a host parameter, the unit and no source; only
        // the editor in STEREO is expected to be repeated.
        Listener* sources[] = { &m.view, m.host (ParamData::RATIO_FLOAT_1), &m.unit, nullptr };
        auto* source = sources[c.source];

        HubRecorder twin (m.model);
        twin.listenTo (ParamData::RATIO_FLOAT_2);
        oneStep (m.model, source, ParamData::RATIO_FLOAT_1, 3.0f);
        pumpPending();

        // 8 is what RATIO_FLOAT_2 holds when nothing was repeated.
        EXPECT_EQ (m.value (ParamData::RATIO_FLOAT_2), c.repeated ? 3.0f : 8.0f) << c.name;
        // No case may leave a gesture open on the twin.
        EXPECT_EQ (m.model.getGestureDepth (ParamData::RATIO_FLOAT_2), 0) << c.name;
        // Host-sourced changes are left out of this check; every other unrepeated case must leave
        // the twin silent.
        if (! c.repeated && c.source != 1)
        {
            EXPECT_TRUE (twin.events.empty()) << c.name;
        }
    }
}

TEST (ChannelLinking, EngageIsRepeatedInDualWhileLinkedEngageIsOn)
{
    LinkedModel m (dual);
    // In DUAL with linked engage off, engage 1 changes alone and engage 2 stays at 1.
    oneStep (m.model, &m.view, ParamData::ENGAGE_1, 0.0f);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::ENGAGE_2), 1.0f);

    // Switching LINKED_ENGAGE on in DUAL copies the selected channel: channel 1's 0 lands on
    // engage 2.
    m.model.setNonAutomatableParamValue (nullptr, ParamData::LINKED_ENGAGE, true);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::ENGAGE_2), 0.0f) << "linking copied the selected channel";

    // With linked engage on, an editor change on engage 2 is repeated on engage 1 even in DUAL,
    // while HPF_FREQ_2 in the same turn stays on its own channel.
    oneStep (m.model, &m.view, ParamData::ENGAGE_2, 1.0f);
    oneStep (m.model, &m.view, ParamData::HPF_FREQ_2, 4.0f);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::ENGAGE_1), 1.0f);
    EXPECT_EQ (m.value (ParamData::HPF_FREQ_1), 0.0f) << "only the engage pair is linked";
}

TEST (ChannelLinking, LinkedEngageSwitchedOnInStereoCopiesNothing)
{
    LinkedModel m;
    auto* host = m.host (ParamData::ENGAGE_1);
    // A host write is not repeated, so the engages now differ: 0 and 1.
    m.model.setParamValue (host, ParamData::ENGAGE_1, 0.0f);
    pumpPending();

    // Linked engage turned on while already in STEREO must leave that difference in place.
    m.model.setNonAutomatableParamValue (nullptr, ParamData::LINKED_ENGAGE, true);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::ENGAGE_1), 0.0f);
    EXPECT_EQ (m.value (ParamData::ENGAGE_2), 1.0f);
}

TEST (ChannelLinking, SwitchingToStereoCopiesTheSelectedChannelUnlessTheUnitOrTheSystemSwitched)
{
    struct Case
    {
        const char* name;
        int source; // 0 editor, 1 host, 2 unit, 3 no source
        bool copied;
    };
    const Case cases[] = { { "editor", 0, true }, { "host", 1, true }, { "unit", 2, false }, { "system", 3, false } };
    for (const auto& c : cases)
    {
        LinkedModel m (dual);
        // Selecting channel index 1 makes channel 2 the copy source, as the expectations below
        // compare channel 1 with channel 2.
        m.model.setNonAutomatableParamValue (nullptr, ParamData::CHANNEL_SELECTED, 1);
        for (int pair = 0; pair < ParamData::numLinkedPairs; ++pair)
        {
            const int second = ParamData::pairSecond (pair);
            // snapValue turns the far-off value into a legal one for each channel-2 parameter, so
            // channel 2 holds values of its own.
            m.model.setParamValue (nullptr, second, m.model.snapValue (second, -1.0e6f));
        }

        Listener* sources[] = { &m.view, m.host (ParamData::CHANNEL), &m.unit, nullptr };
        oneStep (m.model, sources[c.source], ParamData::CHANNEL, stereo);
        pumpPending();

        for (int pair = 0; pair < ParamData::numLinkedPairs; ++pair)
        {
            const int first = ParamData::pairFirst (pair);
            const int second = ParamData::pairSecond (pair);
            // If copied, channel 1 must equal channel 2; if not, it keeps the default from
            // paramInfo.
            const float expected = c.copied ? m.value (second) : static_cast<float> (ParamData::paramInfo[first].defaultValue);
            EXPECT_EQ (m.value (first), expected) << c.name << " " << ParamData::paramName[first];
            EXPECT_EQ (m.model.getGestureDepth (first), 0);
        }
    }
}

TEST (ChannelLinking, SwitchingToStereoWithChannel1SelectedCopiesChannel1)
{
    LinkedModel m (dual);
    m.model.setParamValue (nullptr, ParamData::WIDTH_1, 4.0f);
    m.model.setParamValue (nullptr, ParamData::WIDTH_2, -4.0f);
    // With the default selection, channel 1 is the copy source, so WIDTH_2 goes from -4 to 4.
    oneStep (m.model, &m.view, ParamData::CHANNEL, stereo);
    pumpPending();
    EXPECT_EQ (m.value (ParamData::WIDTH_1), 4.0f);
    EXPECT_EQ (m.value (ParamData::WIDTH_2), 4.0f);
}

TEST (ChannelLinking, AValuePostedBeforeASystemWriteOfThePairIsDropped)
{
    // Linking engage in DUAL posts a copy of ENGAGE 1; a restore that then writes both engages
    // itself must not be overwritten by that older copy.
    LinkedModel m (dual);
    m.model.setParamValue (nullptr, ParamData::ENGAGE_1, 0.0f);
    m.model.setNonAutomatableParamValue (nullptr, ParamData::LINKED_ENGAGE, true);
    // The copy of engage 1's 0 is still queued when these two system gestures set both engages to
    // 1; pumping must then drop it.
    oneStep (m.model, nullptr, ParamData::ENGAGE_1, 1.0f);
    oneStep (m.model, nullptr, ParamData::ENGAGE_2, 1.0f);
    pumpPending();

    EXPECT_EQ (m.value (ParamData::ENGAGE_1), 1.0f);
    EXPECT_EQ (m.value (ParamData::ENGAGE_2), 1.0f) << "the copy of the earlier 0 was dropped";
    // Dropping the copy must not leave its gesture open on engage 2.
    EXPECT_EQ (m.model.getGestureDepth (ParamData::ENGAGE_2), 0);
}

TEST (ChannelLinking, AForwardedGestureEndFollowsEvenWhenTheLinkIsCut)
{
    LinkedModel m;
    // A gesture left open on channel 1; after one turn it is repeated as an open gesture on
    // channel 2, at depth 1.
    m.model.beginParamGesture (&m.view, ParamData::ATTACK_1);
    m.model.setParamValue (&m.view, ParamData::ATTACK_1, 50.0f);
    pumpPending();
    EXPECT_EQ (m.model.getGestureDepth (ParamData::ATTACK_2), 1);

    // The host switches to DUAL, cutting the link while the forwarded gesture is still open.
    oneStep (m.model, m.host (ParamData::CHANNEL), ParamData::CHANNEL, dual);
    // Ending channel 1's gesture must still close the forwarded one on channel 2, which keeps the
    // repeated 50.
    m.model.endParamGesture (&m.view, ParamData::ATTACK_1);
    pumpPending();
    EXPECT_EQ (m.model.getGestureDepth (ParamData::ATTACK_2), 0);
    EXPECT_EQ (m.value (ParamData::ATTACK_2), 50.0f);

    // Later gestures on the twin are heard again.
    HubRecorder twin (m.model);
    twin.listenTo (ParamData::ATTACK_2);
    oneStep (m.model, &m.view, ParamData::ATTACK_2, 60.0f);
    EXPECT_EQ (twin.count (HubRecorder::Kind::begin), 1);
}

TEST (ChannelLinking, AnEndWhoseBeginWasNotForwardedIsNotForwarded)
{
    // A gesture on channel 1 begun in DUAL ends after the switch to STEREO, while the user holds
    // the channel-2 knob: that gesture must stay open.
    LinkedModel m (dual);
    m.model.beginParamGesture (&m.view, ParamData::ATTACK_1);
    oneStep (m.model, m.host (ParamData::CHANNEL), ParamData::CHANNEL, stereo);
    pumpPending();

    HubRecorder other (m.model);
    m.model.beginParamGesture (&other, ParamData::ATTACK_2);
    // Begun in DUAL, this gesture was never forwarded, so its end after the switch to STEREO must
    // not close other's gesture on ATTACK_2.
    m.model.endParamGesture (&m.view, ParamData::ATTACK_1);
    pumpPending();
    EXPECT_EQ (m.model.getGestureDepth (ParamData::ATTACK_2), 1);

    m.model.endParamGesture (&other, ParamData::ATTACK_2);
    pumpPending();
    EXPECT_EQ (m.model.getGestureDepth (ParamData::ATTACK_2), 0);
    EXPECT_EQ (m.model.getGestureDepth (ParamData::ATTACK_1), 0);
}

// A value repeated on the twin belongs to the snapshot it was made in, even when the snapshot
// changes before it is delivered: from the editor in one turn, or from a host burst that links
// the channels and switches the snapshot.
TEST (ChannelLinking, AValueOnItsWayWhenTheSnapshotChangesCompletesTheSnapshotItWasMadeIn)
{
    {
        LinkedModel m;
        oneStep (m.model, &m.view, ParamData::THRESHOLD_1, -12.5f);
        oneStep (m.model, &m.view, ParamData::SNAPSHOT, 3.0f);
        // The drag reaches the twin only after SNAPSHOT moved to 3, yet it must land in snapshot
        // 0, while snapshot 3 keeps -5 on both channels.
        pumpPending();

        EXPECT_EQ (m.model.getSnapshotValue (0, ParamData::THRESHOLD_1), -12.5f);
        EXPECT_EQ (m.model.getSnapshotValue (0, ParamData::THRESHOLD_2), -12.5f);
        EXPECT_EQ (m.model.getSnapshotValue (3, ParamData::THRESHOLD_2), -5.0f);
        EXPECT_EQ (m.value (ParamData::THRESHOLD_1), -5.0f);
        EXPECT_EQ (m.value (ParamData::THRESHOLD_2), -5.0f);
        EXPECT_EQ (m.model.getGestureDepth (ParamData::THRESHOLD_2), 0);
    }
    {
        LinkedModel m (dual);
        m.model.setParamValue (nullptr, ParamData::THRESHOLD_1, -20.0f);
        // One host burst, before any pump: CHANNEL to STEREO, then SNAPSHOT to 5/31, which the
        // test expects to select snapshot 5.
        m.model.getHostParameter (ParamData::CHANNEL)->setValue (0.0f);
        m.model.getHostParameter (ParamData::SNAPSHOT)->setValue (5.0f / 31.0f);
        pumpPending();

        ASSERT_EQ (m.model.getCurrentSnapshot(), 5);
        // The copy made by linking belongs to snapshot 0, so the live twin in snapshot 5 stays at
        // -5.
        EXPECT_EQ (m.model.getSnapshotValue (5, ParamData::THRESHOLD_2), -5.0f) << "snapshot 5 untouched";
        EXPECT_EQ (m.value (ParamData::THRESHOLD_2), -5.0f);
        EXPECT_EQ (m.model.getSnapshotValue (0, ParamData::CHANNEL), stereo);
        EXPECT_EQ (m.model.getSnapshotValue (0, ParamData::THRESHOLD_2), -20.0f) << "linking snapshot 0 copied its channel 1";
        for (int pair = 0; pair < ParamData::numLinkedPairs; ++pair)
            EXPECT_EQ (m.model.getGestureDepth (ParamData::pairSecond (pair)), 0);
    }
}

TEST (ChannelLinking, AValueOnItsWayWhenTheLinkIsCutIsDropped)
{
    struct Case
    {
        const char* name;
        float moveTo; // where the channel mode goes in the same turn, after the change
        int dragged;  // -1: the change is the copy made by switching from DUAL to STEREO
    };
    const Case cases[] = {
        { "DUAL to STEREO to M/S", midSide, -1 },
        { "DUAL to STEREO to DUAL", dual, -1 },
        { "a drag in STEREO, then DUAL", dual, ParamData::THRESHOLD_1 },
    };
    for (const auto& c : cases)
    {
        // Cases with no drag start in DUAL so that the switch to STEREO makes the copy; the drag
        // case starts already linked.
        LinkedModel m (c.dragged < 0 ? dual : stereo);
        // -30 marks channel 2, so any late copy from channel 1 would show.
        m.model.setParamValue (nullptr, ParamData::THRESHOLD_2, -30.0f);
        if (c.dragged < 0)
            oneStep (m.model, &m.view, ParamData::CHANNEL, stereo);
        else
            oneStep (m.model, &m.view, c.dragged, -12.5f);
        // In the same turn the mode moves on to M/S or DUAL, cutting the link before the queued
        // value arrives.
        oneStep (m.model, &m.view, ParamData::CHANNEL, c.moveTo);
        pumpPending();

        // The queued value must be dropped from both the live value and snapshot 0.
        EXPECT_EQ (m.value (ParamData::THRESHOLD_2), -30.0f) << c.name;
        EXPECT_EQ (m.model.getSnapshotValue (0, ParamData::THRESHOLD_2), -30.0f) << c.name;
        for (int pair = 0; pair < ParamData::numLinkedPairs; ++pair)
        {
            EXPECT_EQ (m.model.getGestureDepth (ParamData::pairFirst (pair)), 0) << c.name;
            EXPECT_EQ (m.model.getGestureDepth (ParamData::pairSecond (pair)), 0) << c.name;
        }
    }
}

// Two gestures begun on both twins within one turn (two editors, or the unit and an editor): each
// repeats on the other twin, and once both are released no gesture is left open on either.
TEST (ChannelLinking, GesturesBegunOnBothTwinsInOneTurnAllEnd)
{
    struct Case
    {
        const char* name;
        bool unitOnChannel1;
        bool channel1EndsFirst;
    };
    const Case cases[] = {
        { "two editors, channel 1 released first", false, true },
        { "two editors, channel 2 released first", false, false },
        { "unit and editor", true, true },
    };
    for (const auto& c : cases)
    {
        LinkedModel m;
        HubRecorder other (m.model);
        // In the unit case, the hardware source holds channel 1's gesture instead of the editor.
        Listener* first = c.unitOnChannel1 ? static_cast<Listener*> (&m.unit) : &m.view;
        HubRecorder host (m.model);
        host.listenTo (ParamData::THRESHOLD_1);
        host.listenTo (ParamData::THRESHOLD_2);

        m.model.beginParamGesture (first, ParamData::THRESHOLD_1);
        m.model.beginParamGesture (&other, ParamData::THRESHOLD_2);
        m.model.setParamValue (first, ParamData::THRESHOLD_1, -10.0f);
        m.model.setParamValue (&other, ParamData::THRESHOLD_2, -20.0f);
        // Both gestures are begun and moved before any pump, so each repetition meets an open
        // gesture on the other twin.
        pumpPending();

        if (c.channel1EndsFirst)
            m.model.endParamGesture (first, ParamData::THRESHOLD_1);
        m.model.endParamGesture (&other, ParamData::THRESHOLD_2);
        if (! c.channel1EndsFirst)
            m.model.endParamGesture (first, ParamData::THRESHOLD_1);
        pumpPending();

        EXPECT_EQ (m.model.getGestureDepth (ParamData::THRESHOLD_1), 0) << c.name;
        EXPECT_EQ (m.model.getGestureDepth (ParamData::THRESHOLD_2), 0) << c.name;
        // Equal begin and end counts per index mean the host saw every reported gesture closed.
        for (int index : { ParamData::THRESHOLD_1, ParamData::THRESHOLD_2 })
            EXPECT_EQ (host.count (HubRecorder::Kind::begin, index), host.count (HubRecorder::Kind::end, index)) << c.name;
    }
}

TEST (ChannelLinking, IgnoresMalformedAndForeignMessages)
{
    LinkedModel m;
    // The linker for the MIX pair.
    auto& linker = m.model.getLinker (ParamData::MIX_1 - ParamData::ENGAGE_1);
    HubRecorder recorder (m.model);
    recorder.listenToAll();

    // Empty, short, non-numeric and otherwise malformed or foreign messages; none may reach the
    // hub.
    for (const char* message : { "", "1", "1|40", "4|40|5", "0|40|5", "x|40|5", "1|5|-20", "2|12|0", "1|-1|3" })
        linker.actionListenerCallback (message);
    EXPECT_TRUE (recorder.events.empty());

    // A well-formed message still works afterwards: the test expects it to set MIX_2 to 55.
    linker.actionListenerCallback ("1|40|55");
    EXPECT_EQ (m.value (ParamData::MIX_2), 55.0f);
}
