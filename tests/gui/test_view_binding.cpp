/*
 * Tests the ViewBinding helpers, which map a parameter to its copy for a channel, put written
 * values on the parameter's grid and range, and send a one-step gesture, and also
 * ViewSubscriptions, which adds listeners to a hub and removes them when it is destroyed. PlainHub
 * keeps raw values, so the HubRecorder shows exactly what writeValue sent; TarnelParamsManager is
 * used where the product hub's own snapping or notifications are compared.
 */
#include <gtest/gtest.h>

#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/ViewBinding.h"
#include "plugin/editor/ViewSubscriptions.h"
#include "support/HubRecorder.h"

#include <limits>

using namespace ParamData;
using tarnel::test::HubRecorder;
using Event = HubRecorder::Event;

namespace
{
// A hub with the base's plain storage: it keeps whatever it is given, so a test sees exactly
// what a view writes.
struct PlainHub : juce::KvParamsManager
{
    // Adds numParams float parameters from 0 to 1 with IDs made from their index, and numNaParams
    // non-automatable parameters starting at 0.
    PlainHub()
        : KvParamsManager (nullptr)
    {
        for (int i = 0; i < numParams; ++i)
            addHostParameter (
                std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { juce::String (i), 1 }, "p", 0.0f, 1.0f, 0.0f));
        for (int i = 0; i < numNaParams; ++i)
            appendNonAutomatableParam (juce::var (0));
    }
};

// Has no behaviour of its own; its address only identifies the writer in recorded events.
struct Source : juce::KvParamsManager::AutomatableParamListener
{
};
} // namespace

TEST (ViewBinding, ChannelTwoUsesItsOwnBlockAndTheThdEnablePair)
{
    const std::pair<int, int> cases[] = { { THRESHOLD_1, THRESHOLD_2 },
                                          { AUTO_REL_1, AUTO_REL_2 },
                                          { SC_LPF_FREQ_1, SC_LPF_FREQ_2 },
                                          { COMP_MODE_1, COMP_MODE_2 },
                                          { THD_ENABLE_1, THD_ENABLE_2 } };
    for (auto [first, second] : cases)
    {
        // Channel 0 leaves the index unchanged; channel 1 maps each _1 parameter to its _2
        // counterpart.
        EXPECT_EQ (ViewBinding::channelIndex (first, 0), first);
        EXPECT_EQ (ViewBinding::channelIndex (first, 1), second) << paramName[first];
    }
}

TEST (ViewBinding, WritesOnlyValuesOnTheParametersGridAndInItsRange)
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int index;
        float written;
        std::optional<float> stored;
    };
    // For example, RELEASE_1 1234 snaps to 1230 and 3000 clamps to 2000, ATTACK_2 0 rises to 0.1,
    // and SC_MF_GAIN_1 12.6 rounds to 13; the NaN and index 62 cases expect no event at all.
    const Case cases[] = {
        { RELEASE_1, 1234.0f, 1230.0f }, { RELEASE_1, 3000.0f, 2000.0f },       { ATTACK_2, 0.0f, 0.1f },
        { THRESHOLD_1, 1.0e30f, 5.0f },  { SC_MF_GAIN_1, 12.6f, 13.0f },        { SC_HPF_FREQ_2, -4.0f, 1.0f },
        { RATIO_STEP_1, 7.0f, 3.0f },    { DRIVE_MODE_2, 1.6f, 2.0f },          { AUTO_REL_1, 0.4f, 0.0f },
        { THD_ENABLE_2, 5.0f, 1.0f },    { WIDTH_1, notANumber, std::nullopt }, { 62, 1.0f, std::nullopt },
    };

    PlainHub hub;
    HubRecorder recorder (hub);
    recorder.listenToAll();
    Source view;
    for (const auto& c : cases)
    {
        recorder.clear();
        ViewBinding::writeValue (hub, &view, c.index, c.written);
        if (! c.stored)
        {
            EXPECT_TRUE (recorder.events.empty()) << c.index;
            continue;
        }
        // A write that is kept gives exactly one event.
        ASSERT_EQ (recorder.events.size(), 1u) << c.index;
        EXPECT_FLOAT_EQ (static_cast<float> (recorder.events[0].value), *c.stored) << paramName[c.index] << " " << c.written;
    }
}

TEST (ViewBinding, GridValuesAreKeptAsTheyAreByTheProductHub)
{
    TarnelParamsManager hub (nullptr);
    // For every parameter from index 1 on and values far outside any range, what onGrid returns is
    // already a fixed point of the hub's snapValue.
    for (int index = 1; index < numParams; ++index)
        for (float v : { -1.0e6f, -7.33f, 0.0f, 0.26f, 3.55f, 99.9f, 1234.5f })
            EXPECT_EQ (*ViewBinding::onGrid (index, v), hub.snapValue (index, *ViewBinding::onGrid (index, v)))
                << paramName[index] << " " << v;
}

TEST (ViewBinding, OneStepGestureIsBeginValueEndFromTheView)
{
    TarnelParamsManager hub (nullptr);
    HubRecorder recorder (hub);
    recorder.listenTo (THD_ENABLE_2);
    Source view;
    ViewBinding::oneStepGesture (hub, &view, THD_ENABLE_2, 0.0f);
    // Begin, value and end, in that order, all carry the view as source and the same value.
    const std::vector<HubRecorder::Event> expected { { HubRecorder::Kind::begin, &view, THD_ENABLE_2, 0.0 },
                                                     { HubRecorder::Kind::value, &view, THD_ENABLE_2, 0.0 },
                                                     { HubRecorder::Kind::end, &view, THD_ENABLE_2, 0.0 } };
    EXPECT_EQ (recorder.events, expected);
}

TEST (ViewSubscriptions, DeliversInOrderAndUnsubscribesEverything)
{
    TarnelParamsManager hub (nullptr);
    struct Listener : juce::KvParamsManager::AutomatableParamListener, juce::KvParamsManager::NonAutomatableParamListener
    {
        void paramValueChanged (int index, float) override { heard.push_back (index); }
        // Non-automatable indices are offset by 1000 so the two kinds stay distinguishable in
        // heard.
        void nonAutomatableParamValueChanged (int index, juce::var) override { heard.push_back (1000 + index); }
        std::vector<int> heard;
    } listener;
    {
        ViewSubscriptions subscriptions (hub);
        subscriptions.add (listener, CHANNEL, juce::KvParamsManager::notifyOnSubscribe);
        subscriptions.add (listener, COMP_MODE_1, juce::KvParamsManager::notifyOnSubscribe);
        subscriptions.addNonAutomatable (listener, INPUT_PEAK_L, juce::KvParamsManager::subscribeSilently);
        subscriptions.addNonAutomatable (listener, GR_ZOOM, juce::KvParamsManager::notifyOnSubscribe);
        // notifyOnSubscribe delivers the current value during add, while subscribeSilently does
        // not, so INPUT_PEAK_L is absent.
        EXPECT_EQ (listener.heard, (std::vector<int> { CHANNEL, COMP_MODE_1, 1000 + GR_ZOOM }));
    }
    listener.heard.clear();
    hub.setParamValue (nullptr, COMP_MODE_1, 2.0f);
    hub.setNonAutomatableParamValue (nullptr, INPUT_PEAK_L, -3.0);
    // The subscriptions object has gone out of scope, so changes to parameters it had subscribed
    // reach the listener no more.
    EXPECT_TRUE (listener.heard.empty());
}
