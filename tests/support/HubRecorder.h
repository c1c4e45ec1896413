/*
 * Declares the recorder, which implements both hub listener interfaces and turns each callback
 * into an Event, plus gtest print helpers for those events. A test constructs it on a hub,
 * subscribes before acting, then inspects events. The hub must outlive the recorder, because the
 * recorder unsubscribes through its stored reference when destroyed.
 */
#pragma once

#include "kv_core/KvParamsManager.h"

#include <string>
#include <vector>

namespace tarnel::test
{
// Subscribes to hub indices and records every notification it hears, with its source, so a
// test can assert the exact sequence.
class HubRecorder : public juce::KvParamsManager::AutomatableParamListener, public juce::KvParamsManager::NonAutomatableParamListener
{
public:
    // The order of the kinds must match the name table in toString.
    enum class Kind
    {
        // A new value of an automatable parameter.
        value,
        // A gesture on an automatable parameter starts.
        begin,
        // A gesture on an automatable parameter stops.
        end,
        // A new value of a non-automatable parameter.
        naValue
    };

    struct Event
    {
        Kind kind;
        // The notifying listener's address for automatable events and null for naValue. It is kept
        // only to compare and print.
        const void* source;
        int index;
        // A value notification's value widened to double, or 0.0 for begin and end.
        double value;
        // Kind, source, index and value must all be equal.
        bool operator== (const Event& other) const;
    };

    explicit HubRecorder (juce::KvParamsManager& hub);
    ~HubRecorder() override;

    HubRecorder (const HubRecorder&) = delete;
    HubRecorder& operator= (const HubRecorder&) = delete;

    // init goes to the hub unchanged, and the index is remembered for unsubscribing.
    void listenTo (int index, juce::KvParamsManager::ListenerInitState init = juce::KvParamsManager::subscribeSilently);
    void listenToAll();
    // The non-automatable counterpart of listenTo, remembered separately.
    void listenToNa (int index, juce::KvParamsManager::ListenerInitState init = juce::KvParamsManager::subscribeSilently);

    // Source-aware forms: records everything, its own changes included.
    void paramValueChanged (AutomatableParamListener* source, int index, float value) override;
    // Records begin when starting, otherwise end.
    void paramGestureChanged (AutomatableParamListener* source, int index, bool starting) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;

    // Public, so a test can compare the whole sequence at once.
    std::vector<Event> events;
    std::vector<Event> eventsFor (int index) const;
    // The default index of -1 counts the kind at every index.
    int count (Kind kind, int index = -1) const;
    // Empties the record but keeps every subscription.
    void clear() { events.clear(); }

private:
    // The hub's lifetime must cover the recorder's.
    juce::KvParamsManager& hub;
    // Automatable indices subscribed, for the destructor.
    std::vector<int> indices;
    // Non-automatable indices subscribed, for the destructor.
    std::vector<int> naIndices;
};

std::string toString (const HubRecorder::Event& e);
void PrintTo (const HubRecorder::Event& e, std::ostream* os);
} // namespace tarnel::test
