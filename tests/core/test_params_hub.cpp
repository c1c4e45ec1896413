/*
 * Tests KvParamsManager's notification rules on a small hub of three float parameters and two
 * non-automatable values. Listeners are told in subscription order after the host parameter, and a
 * source does not hear its own change. Nested gestures are reported only at their outer begin and
 * end, and bad indices are ignored. Listener lists may also change during a notification.
 * HubRecorder records the events it receives, while ActingListener and the local listener types
 * run code from inside a callback to test re-entrant calls.
 */
#include <gtest/gtest.h>

#include "kv_core/KvDawParameter.h"
#include "kv_core/KvParamsManager.h"
#include "support/HubRecorder.h"

#include <functional>

using namespace juce;
using tarnel::test::HubRecorder;
using Kind = HubRecorder::Kind;

namespace
{
// A hub with three float indices (0..10, step 1) and two non-automatable values.
struct TestHub : public KvParamsManager
{
    // Each KvDawParameter gets its own index, a range of 0..10 in steps of 1 and a default of 0;
    // the two non-automatable values start at false and 7.
    TestHub()
        : KvParamsManager (nullptr)
    {
        for (int i = 0; i < 3; ++i)
            addHostParameter (std::make_unique<KvDawParameter> (*this,
                                                                i,
                                                                "P" + String (i),
                                                                NormalisableRange<float> (0.0f, 10.0f, 1.0f),
                                                                0.0f,
                                                                String(),
                                                                AudioProcessorParameter::genericParameter));
        appendNonAutomatableParam (var (false));
        appendNonAutomatableParam (var (7));
    }
};

// A listener that runs an action from inside its own notification.
struct ActingListener : public KvParamsManager::AutomatableParamListener
{
    // Runs after the count is raised, so a test can change the hub from inside a notification.
    std::function<void()> onValue;
    int heard = 0;
    void paramValueChanged (int, float) override
    {
        ++heard;
        if (onValue)
            onValue();
    }
};

struct NaListener : public KvParamsManager::NonAutomatableParamListener
{
    // Every value delivered, in order, including repeats of an equal value.
    std::vector<var> heard;
    void nonAutomatableParamValueChanged (int, var value) override { heard.push_back (value); }
};
} // namespace

TEST (ParamsHub, TellsListenersInSubscriptionOrderAfterTheHostParameter)
{
    TestHub hub;
    std::vector<int> order;
    ActingListener a, b;
    a.onValue = [&] { order.push_back (1); };
    b.onValue = [&] { order.push_back (2); };
    // Subscribed silently, so only the set below produces calls.
    hub.addParamListener (&a, 1, KvParamsManager::subscribeSilently);
    hub.addParamListener (&b, 1, KvParamsManager::subscribeSilently);

    hub.setParamValue (nullptr, 1, 4.0f);

    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    // 4 in the range 0..10 is 0.4 normalised.
    EXPECT_FLOAT_EQ (hub.getHostParameter (1)->getValue(), 0.4f) << "the host parameter heard it first";
    hub.removeParamListener (&a, 1);
    hub.removeParamListener (&b, 1);
}

TEST (ParamsHub, SubscribingDeliversTheCurrentValueOnlyWhenAsked)
{
    struct Case
    {
        KvParamsManager::ListenerInitState init;
        int expectedDeliveries;
    };
    // With notifyOnSubscribe, both subscribe calls deliver the current 6, giving 2 deliveries, yet
    // only one subscription is kept.
    for (auto c : { Case { KvParamsManager::notifyOnSubscribe, 2 }, Case { KvParamsManager::subscribeSilently, 0 } })
    {
        TestHub hub;
        hub.setParamValue (nullptr, 2, 6.0f);
        HubRecorder rec (hub);
        rec.listenTo (2, c.init);
        rec.listenTo (2, c.init); // a second subscription adds no duplicate

        ASSERT_EQ (rec.count (Kind::value), c.expectedDeliveries);
        for (auto& e : rec.events)
            EXPECT_EQ (e, (HubRecorder::Event { Kind::value, nullptr, 2, 6.0 }));

        rec.clear();
        hub.setParamValue (nullptr, 2, 3.0f);
        EXPECT_EQ (rec.count (Kind::value), 1) << "one subscription only";
    }
}

TEST (ParamsHub, NestedGesturesAreHeardOnceAtTheOuterEdges)
{
    TestHub hub;
    HubRecorder rec (hub);
    rec.listenTo (0);
    rec.listenTo (1);
    int a = 0, b = 0;
    // The addresses of two ints serve only as distinct source pointers.
    auto* srcA = reinterpret_cast<KvParamsManager::AutomatableParamListener*> (&a);
    auto* srcB = reinterpret_cast<KvParamsManager::AutomatableParamListener*> (&b);

    hub.beginParamGesture (srcA, 0);
    hub.beginParamGesture (srcB, 0);
    hub.beginParamGesture (nullptr, 1); // an independent index
    hub.endParamGesture (srcA, 0);
    hub.endParamGesture (srcB, 0);

    // The depth on index 0 goes 1, 2, 1, 0: begin is reported for srcA on the step from 0 to 1,
    // and end for srcB on the step from 1 to 0; index 1's gesture stays open.
    EXPECT_EQ (
        rec.events,
        (std::vector<HubRecorder::Event> { { Kind::begin, srcA, 0, 0.0 }, { Kind::begin, nullptr, 1, 0.0 }, { Kind::end, srcB, 0, 0.0 } }));
    EXPECT_EQ (hub.getGestureDepth (1), 1);
}

TEST (ParamsHub, AStrayGestureEndDoesNotSilenceLaterGestures)
{
    TestHub hub;
    HubRecorder rec (hub);
    rec.listenTo (0);

    // Two ends with nothing open leave the depth at 0, not negative, and report nothing.
    hub.endParamGesture (nullptr, 0);
    hub.endParamGesture (nullptr, 0);
    EXPECT_EQ (hub.getGestureDepth (0), 0);
    EXPECT_TRUE (rec.events.empty());

    // A balanced pair afterwards is reported normally, so the stray ends left nothing owed.
    hub.beginParamGesture (nullptr, 0);
    hub.endParamGesture (nullptr, 0);
    EXPECT_EQ (rec.count (Kind::begin, 0), 1);
    EXPECT_EQ (rec.count (Kind::end, 0), 1);
}

TEST (ParamsHub, AListenerDoesNotHearItsOwnChangesButOthersDo)
{
    TestHub hub;
    ActingListener self, other;
    hub.addParamListener (&self, 0, KvParamsManager::subscribeSilently);
    hub.addParamListener (&other, 0, KvParamsManager::subscribeSilently);

    // Both the value and the gesture begin come from self; other counts only values, giving 1.
    hub.setParamValue (&self, 0, 5.0f);
    hub.beginParamGesture (&self, 0);

    EXPECT_EQ (self.heard, 0);
    EXPECT_EQ (other.heard, 1);
    hub.removeParamListener (&self, 0);
    hub.removeParamListener (&other, 0);
}

TEST (ParamsHub, NonAutomatableValuesSkipTheSourceAndRepeatEqualValues)
{
    TestHub hub;
    NaListener source, other;
    hub.addNonAutomatableParamListener (&source, 1, KvParamsManager::subscribeSilently);
    hub.addNonAutomatableParamListener (&other, 1, KvParamsManager::notifyOnSubscribe);
    ASSERT_EQ (other.heard.size(), 1u);
    EXPECT_EQ (static_cast<int> (other.heard[0]), 7);

    // Setting 7 twice, the value already held, still notifies other each time: 1 from subscribing
    // plus 2 gives 3, while the source hears none.
    hub.setNonAutomatableParamValue (&source, 1, 7);
    hub.setNonAutomatableParamValue (&source, 1, 7);

    EXPECT_TRUE (source.heard.empty());
    EXPECT_EQ (other.heard.size(), 3u);
    hub.removeNonAutomatableParamListener (&source, 1);
    hub.removeNonAutomatableParamListener (&other, 1);
}

TEST (ParamsHub, IndicesOutsideTheTablesAreIgnored)
{
    TestHub hub;
    HubRecorder rec (hub);
    rec.listenTo (0);

    // -1, one past the last float index, and a far index; each call must do nothing.
    for (int bad : { -1, 3, 62 })
    {
        hub.setParamValue (nullptr, bad, 1.0f);
        hub.beginParamGesture (nullptr, bad);
        hub.endParamGesture (nullptr, bad);
        hub.setNonAutomatableParamValue (nullptr, bad, 1);
        hub.addParamListener (&rec, bad, KvParamsManager::notifyOnSubscribe);
        // Reads at bad indices return 0 and an int -1.
        EXPECT_EQ (hub.getParamValue (bad), 0.0f);
        const auto na = hub.getNonAutomatableParamValue (bad);
        EXPECT_TRUE (na.isInt());
        EXPECT_EQ (static_cast<int> (na), -1);
    }
    EXPECT_TRUE (rec.events.empty());
    // A null host parameter is rejected, leaving the count at 3.
    hub.addHostParameter (static_cast<AudioProcessorParameter*> (nullptr));
    EXPECT_EQ (hub.getNumParams(), 3);
}

TEST (ParamsHub, ListenersAddedOrRemovedDuringANotificationAreHandledSafely)
{
    TestHub hub;
    ActingListener first, second, third, late;

    // first removes itself and second; third must still be told, second must not be.
    first.onValue = [&]
    {
        hub.removeParamListener (&first, 0);
        hub.removeParamListener (&second, 0);
        hub.addParamListener (&late, 0, KvParamsManager::subscribeSilently);
    };
    // The subscription order first, second, third fixes who has already been told when first acts.
    for (auto* l : { &first, &second, &third })
        hub.addParamListener (l, 0, KvParamsManager::subscribeSilently);

    hub.setParamValue (nullptr, 0, 1.0f);

    EXPECT_EQ (first.heard, 1);
    EXPECT_EQ (second.heard, 0);
    EXPECT_EQ (third.heard, 1);
    EXPECT_EQ (late.heard, 1) << "a listener added during a notification is told in the same pass";
    hub.removeParamListener (&third, 0);
    hub.removeParamListener (&late, 0);
}

TEST (ParamsHub, AFirstListenerRemovingItselfAndTheNextDoesNotSilenceTheRest)
{
    // A non-automatable list has no host parameter in front, so the walk starts on the listener
    // that leaves (a panel torn down by the value it hears, taking its neighbour with it).
    TestHub hub;
    struct Leaving : NaListener
    {
        std::function<void()> onValue;
        void nonAutomatableParamValueChanged (int index, var value) override
        {
            NaListener::nonAutomatableParamValueChanged (index, value);
            onValue();
        }
    } first;
    NaListener second, third, fourth;
    first.onValue = [&]
    {
        // first removes itself and its neighbour while the hub is still walking the list that
        // starts with it.
        hub.removeNonAutomatableParamListener (&first, 0);
        hub.removeNonAutomatableParamListener (&second, 0);
    };
    for (auto* l : std::initializer_list<KvParamsManager::NonAutomatableParamListener*> { &first, &second, &third, &fourth })
        hub.addNonAutomatableParamListener (l, 0, KvParamsManager::subscribeSilently);

    // third and fourth must each still be told exactly once.
    hub.setNonAutomatableParamValue (nullptr, 0, true);

    EXPECT_EQ (first.heard.size(), 1u);
    EXPECT_TRUE (second.heard.empty());
    EXPECT_EQ (third.heard.size(), 1u);
    EXPECT_EQ (fourth.heard.size(), 1u);
    hub.removeNonAutomatableParamListener (&third, 0);
    hub.removeNonAutomatableParamListener (&fourth, 0);
}

TEST (ParamsHub, ALaterListenerHearsTheNewerValueSetByAnEarlierOne)
{
    TestHub hub;
    ActingListener changer;
    std::vector<float> seen;
    struct Seer : KvParamsManager::AutomatableParamListener
    {
        std::vector<float>* seen;
        void paramValueChanged (int, float v) override { seen->push_back (v); }
    } seer;
    seer.seen = &seen;
    changer.onValue = [&]
    {
        // Only a value below 5 triggers the change, so the nested set of 9 does not recurse.
        if (hub.getParamValue (0) < 5.0f)
            hub.setParamValue (&changer, 0, 9.0f);
    };
    hub.addParamListener (&changer, 0, KvParamsManager::subscribeSilently);
    hub.addParamListener (&seer, 0, KvParamsManager::subscribeSilently);

    // Trace: changer hears 2 and sets 9 as its own source, so only seer hears that 9; the outer
    // pass then reaches seer, which is given the current 9 rather than the stale 2.
    hub.setParamValue (nullptr, 0, 2.0f);

    EXPECT_EQ (seen, (std::vector<float> { 9.0f, 9.0f }));
    hub.removeParamListener (&changer, 0);
    hub.removeParamListener (&seer, 0);
}
