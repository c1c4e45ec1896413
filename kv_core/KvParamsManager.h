#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "kv_core/KvListenerList.h"

#include <memory>
#include <vector>

namespace juce
{
class KvPluginInstance;

// The one place where every control value of an insert lives and the one road by which a value
// changes. Automatable values carry nested gestures; every change carries its source so a listener
// is not called back for its own change. Message thread only.
class KvParamsManager
{
public:
    class AutomatableParamListener
    {
    public:
        virtual ~AutomatableParamListener() = default;

        virtual void paramValueChanged (AutomatableParamListener* source, int index, float value)
        {
            if (source != this)
                paramValueChanged (index, value);
        }
        virtual void paramValueChanged (int /*index*/, float /*value*/) {}

        virtual void paramGestureChanged (AutomatableParamListener* source, int index, bool starting)
        {
            if (source != this)
                paramGestureChanged (index, starting);
        }
        virtual void paramGestureChanged (int /*index*/, bool /*starting*/) {}
    };

    class NonAutomatableParamListener
    {
    public:
        virtual ~NonAutomatableParamListener() = default;
        virtual void nonAutomatableParamValueChanged (int index, var value) = 0;
    };

    enum ListenerInitState
    {
        notifyOnSubscribe = 0,
        subscribeSilently = 1
    };

    struct AutomatableParameter
    {
        AudioProcessorParameter* hostParameter = nullptr;
        KvListenerList<AutomatableParamListener> listeners;
        int index = 0;
        float value = 0.0f;
        int gestureDepth = 0;
    };

    struct NonAutomatableParameter
    {
        var value;
        KvListenerList<NonAutomatableParamListener> listeners;
    };

    explicit KvParamsManager (KvPluginInstance* owner);
    virtual ~KvParamsManager();

    KvParamsManager (const KvParamsManager&) = delete;
    KvParamsManager& operator= (const KvParamsManager&) = delete;

    void addHostParameter (AudioProcessorParameter* parameter);
    // As above, and the hub keeps the parameter until the audio processor takes it over.
    void addHostParameter (std::unique_ptr<AudioProcessorParameter> parameter);
    std::vector<std::unique_ptr<AudioProcessorParameter>> releaseHostParameters();

    void addParamListener (AutomatableParamListener* listener, int index, ListenerInitState init);
    void removeParamListener (AutomatableParamListener* listener, int index);
    void addNonAutomatableParamListener (NonAutomatableParamListener* listener, int index, ListenerInitState init);
    void removeNonAutomatableParamListener (NonAutomatableParamListener* listener, int index);

    virtual void setParamValue (AutomatableParamListener* source, int index, float value);
    virtual void beginParamGesture (AutomatableParamListener* source, int index);
    virtual void endParamGesture (AutomatableParamListener* source, int index);
    virtual void setNonAutomatableParamValue (NonAutomatableParamListener* source, int index, var value);

    // What a resync does with a host write that has not reached the hub yet.
    enum class PendingHostWrites
    {
        drop,
        keep
    };

    // Ends a system action (restore, recall, reset, paste, undo, redo): every host parameter reads
    // exactly its index's value, whatever the host wrote before. A snapshot recall keeps the host
    // writes still on their way: they came after the switch that the recall follows, so they land
    // in the new snapshot.
    void resyncHostParameters (PendingHostWrites pending = PendingHostWrites::drop);

    float getParamValue (int index) const;
    var getNonAutomatableParamValue (int index) const;

    int getNumParams() const noexcept { return static_cast<int> (automatableParams.size()); }
    int getNumNonAutomatableParams() const noexcept { return static_cast<int> (nonAutomatableParams.size()); }
    AudioProcessorParameter* getHostParameter (int index) const;
    int getGestureDepth (int index) const;
    KvPluginInstance* getOwner() const noexcept { return owner; }

protected:
    void appendNonAutomatableParam (var initialValue);

    // Stores the value and tells every listener of an automatable index, with no step or
    // change test (the product's override adds those).
    void storeAndNotify (AutomatableParamListener* source, int index, float value);

    AutomatableParameter* automatableEntry (int index) const;
    NonAutomatableParameter* nonAutomatableEntry (int index) const;

    KvPluginInstance* owner;

private:
    std::vector<std::unique_ptr<AudioProcessorParameter>> unpublishedHostParameters;

protected:
    std::vector<std::unique_ptr<AutomatableParameter>> automatableParams;
    std::vector<std::unique_ptr<NonAutomatableParameter>> nonAutomatableParams;
};
} // namespace juce
