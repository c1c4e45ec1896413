/*
 * Records parameter-hub notifications as Event values. The listen calls subscribe and remember
 * each index so the destructor can unsubscribe exactly those. The three callbacks append to events
 * in arrival order. The query and print helpers filter, count and format the events for test
 * assertions.
 */
#include "support/HubRecorder.h"

#include <algorithm>
#include <ostream>

namespace tarnel::test
{
bool HubRecorder::Event::operator== (const Event& other) const
{
    // The source pointer takes part, so equal values notified by different listeners are different
    // events.
    return kind == other.kind && source == other.source && index == other.index && value == other.value;
}

HubRecorder::HubRecorder (juce::KvParamsManager& h)
    : hub (h)
{
}

HubRecorder::~HubRecorder()
{
    // Mirrors the subscriptions one for one, including an index subscribed twice.
    for (auto i : indices)
        hub.removeParamListener (this, i);
    for (auto i : naIndices)
        hub.removeNonAutomatableParamListener (this, i);
}

void HubRecorder::listenTo (int index, juce::KvParamsManager::ListenerInitState init)
{
    indices.push_back (index);
    hub.addParamListener (this, index, init);
}

void HubRecorder::listenToAll()
{
    // Covers indices 0 to getNumParams() - 1, each with the default init.
    for (int i = 0; i < hub.getNumParams(); ++i)
        listenTo (i);
}

void HubRecorder::listenToNa (int index, juce::KvParamsManager::ListenerInitState init)
{
    naIndices.push_back (index);
    hub.addNonAutomatableParamListener (this, index, init);
}

void HubRecorder::paramValueChanged (AutomatableParamListener* source, int index, float value)
{
    // The float is widened to double so both kinds of value share one field.
    events.push_back ({ Kind::value, source, index, static_cast<double> (value) });
}

void HubRecorder::paramGestureChanged (AutomatableParamListener* source, int index, bool starting)
{
    // Gesture events carry no value and record 0.0.
    events.push_back ({ starting ? Kind::begin : Kind::end, source, index, 0.0 });
}

void HubRecorder::nonAutomatableParamValueChanged (int index, juce::var value)
{
    // Non-automatable notifications have no source, so it is recorded as null.
    events.push_back ({ Kind::naValue, nullptr, index, static_cast<double> (value) });
}

std::vector<HubRecorder::Event> HubRecorder::eventsFor (int index) const
{
    std::vector<Event> result;
    std::copy_if (events.begin(), events.end(), std::back_inserter (result), [index] (const Event& e) { return e.index == index; });
    return result;
}

int HubRecorder::count (Kind kind, int index) const
{
    // A negative index counts events of that kind at every index.
    return static_cast<int> (
        std::count_if (events.begin(), events.end(), [=] (const Event& e) { return e.kind == kind && (index < 0 || e.index == index); }));
}

std::string toString (const HubRecorder::Event& e)
{
    // The order must match the Kind enumerators, since the kind indexes this table.
    static const char* names[] = { "value", "begin", "end", "naValue" };
    // The source prints as its integer address, enough to tell sources apart.
    return std::string (names[static_cast<int> (e.kind)]) + "(" + std::to_string (e.index) + ", " + std::to_string (e.value) +
           ", src=" + std::to_string (reinterpret_cast<uintptr_t> (e.source)) + ")";
}

// gtest picks up PrintTo by argument-dependent lookup to show Events in failure messages.
void PrintTo (const HubRecorder::Event& e, std::ostream* os)
{
    *os << toString (e);
}
} // namespace tarnel::test
