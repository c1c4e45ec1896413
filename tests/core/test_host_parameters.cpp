#include <gtest/gtest.h>

#include "kv_core/KvDawParameter.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"

#include <functional>
#include <limits>
#include <random>
#include <thread>

using namespace juce;
using tarnel::test::HubRecorder;
using RecKind = HubRecorder::Kind;
using namespace ParamData;

namespace
{
// What the host hears from one parameter.
struct HostSide : public AudioProcessorParameter::Listener
{
    explicit HostSide (AudioProcessorParameter& p)
        : param (p)
    {
        param.addListener (this);
    }
    ~HostSide() override { param.removeListener (this); }
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    AudioProcessorParameter& param;
    std::vector<float> values;
    std::vector<bool> gestures;
};

struct Insert
{
    TarnelPluginInstance instance;
    KvParamsManager& hub = instance.getParamsManager();
    AudioProcessorParameter& param (int index) { return *instance.getParameters()[index]; }
    const NormalisableRange<float>& range (int index) { return dynamic_cast<KvDawParameter&> (param (index)).getRange(); }
    // What the host must read for the model's value of an index.
    float hostValueOfModel (int index) { return KvDawParameter::normalise (range (index), hub.getParamValue (index)); }
};

struct HostParameters : public ::testing::Test, public Insert
{
};
} // namespace

TEST_F (HostParameters, DisplayTexts)
{
    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };
    const Case cases[] = {
        { THRESHOLD_1, 0.75f, "-5.00" },   { RELEASE_1, 1.0f, "2000.00" }, { RATIO_FLOAT_1, 0.0f, "0.70" }, { ATTACK_2, 0.0f, "0.10" },
        { THRESHOLD_1, 0.123f, "-30.10" }, { CHANNEL, 0.0f, "STEREO" },    { CHANNEL, 0.5f, "M/S" },        { CHANNEL, 1.0f, "DUAL" },
        { CHANNEL, 0.3f, "M/S" },          { SNAPSHOT, 0.0f, "1" },        { SNAPSHOT, 1.0f, "32" },        { ENGAGE_1, 1.0f, "ON" },
        { THD_ENABLE_2, 0.0f, "OFF" },     { RATIO_STEP_2, 1.0f, "4:1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (param (c.index).getText (c.normalised, 3), c.text) << paramName[c.index] << " at " << c.normalised;
}

TEST_F (HostParameters, ValuesOfTypedTexts)
{
    struct Case
    {
        int index;
        const char* text;
        float normalised;
    };
    const Case cases[] = {
        { OUTPUT_1, " +12,5 dB", (12.5f + 5.0f) / 20.0f }, // leading blank, plus, comma
        { OUTPUT_1, "++7", 12.0f / 20.0f },
        { OUTPUT_1, "-5.00", 0.0f },
        { OUTPUT_1, "loud", 0.25f },                                                   // no digits reads as 0
        { THRESHOLD_1, "99", 1.0f },                                                   // limited to the range
        { THRESHOLD_1, "1000000000000000000000000000000000000000000000000000", 1.0f }, // beyond float's range
        { THRESHOLD_1, "-1000000000000000000000000000000000000000000000000000", 0.0f },
        { CHANNEL, "STEREO", 0.0f },
        { CHANNEL, "M/S", 0.5f },
        { CHANNEL, "DUAL", 1.0f },
        { CHANNEL, "dual", 0.0f }, // exact match only: the first choice
        { ENGAGE_2, "ON", 1.0f },
        { ENGAGE_2, "OFF", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (param (c.index).getValueForText (c.text), c.normalised) << paramName[c.index] << " '" << c.text << "'";
}

TEST_F (HostParameters, AChoiceShowsNoTextForAValueThatIsNotANumber)
{
    EXPECT_EQ (param (CHANNEL).getText (std::numeric_limits<float>::quiet_NaN(), 10), "");
    EXPECT_EQ (param (ENGAGE_1).getText (std::numeric_limits<float>::quiet_NaN(), 10), "");
}

TEST_F (HostParameters, KindsStepsAndFlags)
{
    for (int i = 0; i < numParams; ++i)
    {
        auto& p = param (i);
        EXPECT_TRUE (p.isMetaParameter());
        EXPECT_EQ (p.getCategory(), AudioProcessorParameter::genericParameter);
        EXPECT_EQ (p.getLabel(), "");
        EXPECT_EQ (p.getName (4), paramName[i]) << "the whole name, whatever length is asked";

        switch (paramInfo[i].kind)
        {
            case ParamData::Kind::floating:
                EXPECT_EQ (p.getNumSteps(), std::numeric_limits<int>::max());
                EXPECT_FALSE (p.isDiscrete());
                EXPECT_FALSE (p.isBoolean());
                break;
            case ParamData::Kind::choice:
                EXPECT_EQ (p.getNumSteps(), numChoices (i));
                EXPECT_TRUE (p.isDiscrete());
                EXPECT_FALSE (p.isBoolean());
                break;
            case ParamData::Kind::onOff:
                EXPECT_EQ (p.getNumSteps(), 2);
                EXPECT_TRUE (p.isDiscrete());
                EXPECT_TRUE (p.isBoolean());
                break;
        }
    }
}

TEST_F (HostParameters, DefaultsOfANewInstance)
{
    EXPECT_EQ (hub.getParamValue (RATIO_STEP_1), 2.0f);
    EXPECT_EQ (hub.getParamValue (RELEASE_2), 250.0f);
    EXPECT_EQ (hub.getParamValue (SC_MF_GAIN_1), 125.0f);
    EXPECT_EQ (hub.getParamValue (THD_ENABLE_2), 1.0f);
    EXPECT_EQ (hub.getParamValue (SNAPSHOT), 0.0f);
    EXPECT_EQ (hub.getParamValue (THRESHOLD_1), -5.0f);
    EXPECT_EQ (param (SNAPSHOT).getCurrentValueAsText(), "1");
    EXPECT_FLOAT_EQ (param (THRESHOLD_1).getDefaultValue(), 0.75f);

    for (int i = INPUT_PEAK_L; i <= OUTPUT_RMS_PH_R; ++i)
        EXPECT_EQ (static_cast<double> (hub.getNonAutomatableParamValue (i)), -100.0) << naParamName[i];
    EXPECT_EQ (static_cast<double> (hub.getNonAutomatableParamValue (GR_L)), 0.0);
    EXPECT_EQ (static_cast<double> (hub.getNonAutomatableParamValue (GR_R)), 0.0);
    EXPECT_TRUE (static_cast<bool> (hub.getNonAutomatableParamValue (SHOULD_BE_CONNECTED)));
    EXPECT_EQ (static_cast<int> (hub.getNonAutomatableParamValue (CONNECTED_DEV_SN)), 0);
    EXPECT_FALSE (static_cast<bool> (hub.getNonAutomatableParamValue (IS_CONNECTED)));
}

TEST_F (HostParameters, HostWritesBeforeTheMessageThreadRunsCollapseIntoOneChange)
{
    HubRecorder rec (hub);
    rec.listenTo (OUTPUT_1);
    for (float v : { 0.1f, 0.2f, 0.3f })
        param (OUTPUT_1).setValue (v);
    tarnel::test::pumpPending();

    ASSERT_EQ (rec.events.size(), 1u);
    EXPECT_EQ (rec.events[0].source, dynamic_cast<KvParamsManager::AutomatableParamListener*> (&param (OUTPUT_1)));
    EXPECT_FLOAT_EQ (static_cast<float> (rec.events[0].value), 1.0f);
    EXPECT_EQ (rec.count (RecKind::begin), 0) << "host automation opens no gesture";
}

TEST_F (HostParameters, AHostWriteIsSnappedInTheHubWhileTheHostKeepsItsValue)
{
    HubRecorder rec (hub);
    rec.listenTo (THRESHOLD_1);
    param (THRESHOLD_1).setValue (0.123f);
    tarnel::test::pumpPending();

    EXPECT_FLOAT_EQ (hub.getParamValue (THRESHOLD_1), -30.1f);
    EXPECT_EQ (param (THRESHOLD_1).getValue(), 0.123f);
    EXPECT_EQ (rec.events.size(), 1u);
}

TEST_F (HostParameters, WritesThatChangeNothingOrAreNotNumbersReachNobody)
{
    HubRecorder rec (hub);
    rec.listenTo (THRESHOLD_1);
    const float before = param (THRESHOLD_1).getValue();

    for (float bad : { before,
                       std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        param (THRESHOLD_1).setValue (bad);
        tarnel::test::pumpPending();
        EXPECT_EQ (param (THRESHOLD_1).getValue(), before);
        EXPECT_EQ (hub.getParamValue (THRESHOLD_1), -5.0f);
    }
    EXPECT_TRUE (rec.events.empty());
}

TEST_F (HostParameters, ChangesFromElsewhereReachTheHostWithTheirGestures)
{
    HostSide host (param (THRESHOLD_1));
    HubRecorder rec (hub);
    rec.listenTo (THRESHOLD_1);
    KvParamsManager::AutomatableParamListener view; // the channel linkers look at a source's class
    auto* source = &view;

    hub.beginParamGesture (source, THRESHOLD_1);
    hub.setParamValue (source, THRESHOLD_1, -15.0f);
    hub.endParamGesture (source, THRESHOLD_1);
    tarnel::test::pumpPending();

    EXPECT_EQ (host.gestures, (std::vector<bool> { true, false }));
    ASSERT_EQ (host.values.size(), 1u);
    EXPECT_FLOAT_EQ (host.values[0], 0.5f);
    EXPECT_FLOAT_EQ (param (THRESHOLD_1).getValue(), 0.5f);

    // The host's echo of the value it was given schedules nothing back to the hub.
    rec.clear();
    param (THRESHOLD_1).setValue (0.5f);
    tarnel::test::pumpPending();
    EXPECT_TRUE (rec.events.empty());
}

TEST_F (HostParameters, HostWritesFromAnotherThreadAreAppliedOnTheMessageThread)
{
    std::thread host (
        [this]
        {
            for (int i = 0; i < numParams; ++i)
                param (i).setValue (1.0f);
        });
    host.join();

    EXPECT_TRUE (
        tarnel::test::pumpUntil ([this] { return hub.getParamValue (THD_ENABLE_2) == 1.0f && hub.getParamValue (RELEASE_1) == 2000.0f; }));
    EXPECT_EQ (hub.getParamValue (OUTPUT_2), 15.0f);
}

// The host writes every parameter and the project's state is restored in the same turn, before
// any write reached the model: afterwards every parameter reads the saved value. Also where the
// host's value lay off the grid, on the step the model already held.
TEST_F (HostParameters, AfterARestoreEveryParameterReadsTheSavedValueWhateverTheHostWroteBefore)
{
    hub.setParamValue (nullptr, THRESHOLD_1, -20.0f);
    hub.setParamValue (nullptr, RATIO_STEP_2, 3.0f);
    hub.setParamValue (nullptr, AUTO_REL_1, 1.0f);
    MemoryBlock state;
    instance.getStateInformation (state);
    std::vector<float> saved;
    for (int i = 0; i < numParams; ++i)
        saved.push_back (param (i).getValue());

    for (const bool onTheSavedStep : { false, true })
    {
        std::mt19937 random (onTheSavedStep ? 11u : 12u);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int i = 0; i < numParams; ++i)
        {
            float written = unit (random);
            if (onTheSavedStep)
            {
                const auto& r = range (i);
                const float withinStep = 0.4f * r.interval / (r.end - r.start) * unit (random);
                written = saved[static_cast<size_t> (i)] + (saved[static_cast<size_t> (i)] + withinStep <= 1.0f ? withinStep : -withinStep);
            }
            param (i).setValue (written);
        }

        instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        tarnel::test::pumpPending();

        for (int i = 0; i < numParams; ++i)
        {
            EXPECT_EQ (param (i).getValue(), saved[static_cast<size_t> (i)])
                << paramName[i] << (onTheSavedStep ? " on the saved step" : "");
            EXPECT_EQ (hostValueOfModel (i), saved[static_cast<size_t> (i)]) << paramName[i] << " in the model";
        }
    }
}

// After every other system action as well: a stepped value the host wrote off the grid, onto the
// step the model holds, and a host write still on its way give way to the model's value.
TEST_F (HostParameters, AfterEverySystemActionTheHostReadsTheModelsValues)
{
    struct Case
    {
        const char* name;
        std::function<void (Insert&)> prepare;
        std::function<void (Insert&)> action;
        float threshold; // "THRESHOLD 1" after the action, whatever the host wrote just before it
    };
    const auto command = [] (const Identifier& id)
    {
        return [id] (Insert& f)
        {
            KvCommand c { id };
            f.instance.getTarnelParamsManager().commandListenerCallback (&c);
        };
    };
    const auto nothing = [] (Insert&) {};
    MemoryBlock afterTheClick;

    const Case cases[] = {
        { "restore",
          [&] (Insert& f) { f.instance.getStateInformation (afterTheClick); },
          [&] (Insert& f) { f.instance.setStateInformation (afterTheClick.getData(), static_cast<int> (afterTheClick.getSize())); },
          -20.0f },
        { "reset", nothing, [] (Insert& f) { f.instance.resetPreset(); }, -5.0f },
        { "paste", nothing, command (Ids::kvTarnel::paste), -5.0f },
        { "undo", nothing, command (Ids::kvTarnel::undo), -5.0f },
        { "redo", command (Ids::kvTarnel::undo), command (Ids::kvTarnel::redo), -20.0f },
    };

    for (const auto& c : cases)
    {
        Insert f;
        auto& model = f.instance.getTarnelParamsManager();
        juce::uint32 now = 0;
        model.getUndoManager().setClock ([&now] { return now; });
        command (Ids::kvTarnel::copy) (f);

        // One click in the editor, after the undo history's pause.
        now = 1000;
        KvParamsManager::AutomatableParamListener view;
        model.beginParamGesture (&view, THRESHOLD_1);
        model.setParamValue (&view, THRESHOLD_1, -20.0f);
        model.endParamGesture (&view, THRESHOLD_1);
        c.prepare (f);

        f.param (ENGAGE_1).setValue (0.615f);
        tarnel::test::pumpPending();
        ASSERT_EQ (f.param (ENGAGE_1).getValue(), 0.615f) << "the model kept ON and the host its value";

        f.param (THRESHOLD_1).setValue (0.9f);
        c.action (f);
        tarnel::test::pumpPending();

        EXPECT_EQ (f.param (ENGAGE_1).getValue(), 1.0f) << c.name;
        EXPECT_EQ (f.hub.getParamValue (THRESHOLD_1), c.threshold) << c.name;
        for (int i = 0; i < numParams; ++i)
            EXPECT_EQ (f.param (i).getValue(), f.hostValueOfModel (i)) << c.name << " " << paramName[i];
    }
}

// A recall runs a turn after the switch; a host write made before it has reached the model by then
// and lands in the new snapshot, but an off-grid value still gives way.
TEST_F (HostParameters, AfterARecallTheHostReadsTheRecalledValues)
{
    param (ENGAGE_1).setValue (0.615f);
    tarnel::test::pumpPending();

    hub.setParamValue (nullptr, SNAPSHOT, 3.0f);
    tarnel::test::pumpPending();

    EXPECT_EQ (param (ENGAGE_1).getValue(), 1.0f);
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (param (i).getValue(), hostValueOfModel (i)) << paramName[i];
}

// The host switches the snapshot and then writes a control before the recall has run: the write
// is newer than the switch, so it lands in the new snapshot and both the model and the host keep it.
TEST_F (HostParameters, AHostWriteAfterASnapshotSwitchSurvivesTheRecall)
{
    hub.setParamValue (nullptr, SNAPSHOT, 3.0f);
    param (THRESHOLD_1).setValue (0.25f);
    tarnel::test::pumpPending();

    EXPECT_EQ (hub.getParamValue (THRESHOLD_1), -25.0f);
    EXPECT_EQ (param (THRESHOLD_1).getValue(), 0.25f);
    EXPECT_EQ (dynamic_cast<TarnelParamsManager&> (hub).getSnapshotValue (3, THRESHOLD_1), -25.0f);
}

// Hosts queue values, their own writes and what the plug-in told them, and may hand them over only
// after a restore. Here the host writes every parameter, "SNAPSHOT" and "CHANNEL" far from the
// saved values, the plug-in answers with the snapped values and the recalled snapshot, and after
// the restore the host hands back every value it held: none of them lands, the host reads the saved
// values and the insert stays on the saved snapshot. A write after that lands as always.
TEST_F (HostParameters, ValuesTheHostHeldBeforeARestoreAndHandsBackAfterItDoNotLand)
{
    auto& model = instance.getTarnelParamsManager();
    // The history's steps follow the clock; a still one keeps them, and the saved "CAN UNDO", the
    // same however long the test takes.
    model.getUndoManager().setClock ([] { return juce::uint32 { 0 }; });
    MemoryBlock state;
    instance.getStateInformation (state);
    std::vector<float> saved;
    for (int i = 0; i < numParams; ++i)
        saved.push_back (param (i).getValue());

    std::mt19937 random (23);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < numParams; ++i)
        param (i).setValue (unit (random));
    param (SNAPSHOT).setValue (0.645f);
    param (CHANNEL).setValue (1.0f);
    tarnel::test::pumpPending();
    ASSERT_EQ (model.getCurrentSnapshot(), 20);
    std::vector<float> held;
    for (int i = 0; i < numParams; ++i)
        held.push_back (param (i).getValue());

    instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (int i = 0; i < numParams; ++i)
        param (i).setValue (held[static_cast<size_t> (i)]);
    tarnel::test::pumpPending();

    EXPECT_EQ (model.getCurrentSnapshot(), 0);
    for (int i = 0; i < numParams; ++i)
    {
        EXPECT_EQ (param (i).getValue(), saved[static_cast<size_t> (i)]) << paramName[i];
        EXPECT_EQ (hostValueOfModel (i), saved[static_cast<size_t> (i)]) << paramName[i] << " in the model";
    }
    MemoryBlock again;
    instance.getStateInformation (again);
    EXPECT_EQ (again, state);

    param (THRESHOLD_1).setValue (0.25f);
    tarnel::test::pumpPending();
    EXPECT_EQ (hub.getParamValue (THRESHOLD_1), -25.0f);
}

TEST (HostParameterSnapping, ValuesAreSnappedToTheirStepAndRange)
{
    struct Case
    {
        int index;
        float written;
        float stored;
    };
    const Case cases[] = {
        { RELEASE_1, 1234.0f, 1230.0f }, { RELEASE_1, 1235.0f, 1240.0f }, { RELEASE_1, 5.0f, 10.0f },
        { MIX_2, 100.4f, 100.0f },       { HPF_FREQ_1, 2.6f, 3.0f },      { THRESHOLD_2, -99.0f, -35.0f },
    };
    for (const auto& c : cases)
    {
        TarnelPluginInstance instance;
        instance.getParamsManager().setParamValue (nullptr, c.index, c.written);
        EXPECT_EQ (instance.getParamsManager().getParamValue (c.index), c.stored) << paramName[c.index] << " " << c.written;
    }
}
