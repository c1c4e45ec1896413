#pragma once

#include "kv_core/KvParamsManager.h"

#include <atomic>
#include <limits>

namespace juce
{
// One host parameter per automatable index: the only place where the host's normalised 0..1
// meets the hub's real values. Host writes may come on any thread and are handed to the message
// thread through the asynchronous update; changes from elsewhere reach the host with their gestures.
//
// Hosts keep automation and controller mappings under the identifier a format derives for each
// parameter, so those identifiers never change (see identifierFor).
class KvDawParameter : public AudioProcessorParameterWithID, private AsyncUpdater, public KvParamsManager::AutomatableParamListener
{
public:
    KvDawParameter (KvParamsManager& hub,
                    int index,
                    const String& name,
                    NormalisableRange<float> range,
                    float defaultValue,
                    const String& label,
                    AudioProcessorParameter::Category category);
    ~KvDawParameter() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    String getName (int maximumStringLength) const override;
    String getLabel() const override;
    String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const String& text) const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;

    using KvParamsManager::AutomatableParamListener::paramGestureChanged;
    using KvParamsManager::AutomatableParamListener::paramValueChanged;
    void paramValueChanged (int index, float value) override;
    void paramGestureChanged (int index, bool starting) override;

    // Makes the host read exactly the hub's value and drops a host write not yet applied: after a
    // restore, recall, reset, paste, undo or redo nothing the host wrote earlier may land, and no
    // off-grid value that the hub snapped onto the step it already held may stay with the host.
    // The value the host held until then is not taken from the host later either.
    // With keepPendingHostWrite (a recall) a host write not yet applied stays: the host already
    // reads it, and it reaches the hub after this.
    void resyncWithHub (float realValue, bool keepPendingHostWrite = false);

    // On the message thread or with it locked: a host write still waiting for the message thread
    // reaches the hub now, so that a state saved right after it holds it.
    void applyPendingHostWrite();

    // The identifier a parameter carries in the format the plug-in was loaded as. VST3 hosts key
    // automation by the hash of the index written as text, which is what the framework's VST3
    // wrapper gives a parameter without an identifier ("SNAPSHOT" is 48). LV2 derives its symbols
    // from the same text, where index texts would clash (every one-digit index reads "_"), so an
    // LV2 instance gives the parameter's name instead.
    static String identifierFor (int index, const String& name);

    int getIndex() const noexcept { return index; }
    const NormalisableRange<float>& getRange() const noexcept { return range; }

    // The range arithmetic shared by the host side and the hub's step snapping, in single precision.
    static float snap (const NormalisableRange<float>& range, float value) noexcept;
    static float normalise (const NormalisableRange<float>& range, float value) noexcept;
    static float denormalise (const NormalisableRange<float>& range, float proportion) noexcept;

protected:
    KvParamsManager& hub;
    const int index;
    const NormalisableRange<float> range;

private:
    void handleAsyncUpdate() override;

    std::atomic<float> normalisedValue;
    // What the host held before the hub last changed the value, until a host write or a system
    // action is handled; and what the host held when a system action last overrode it, until the
    // next host write is handled. NaN stands for nothing.
    std::atomic<float> replacedHostValue { std::numeric_limits<float>::quiet_NaN() };
    std::atomic<float> overriddenHostValue { std::numeric_limits<float>::quiet_NaN() };
    const float normalisedDefault;
    const String name;
    const String label;
    const Category category;
    const int numDecimals = 2;
};

class KvDawParameterChoice : public KvDawParameter
{
public:
    KvDawParameterChoice (KvParamsManager& hub,
                          int index,
                          const String& name,
                          StringArray choices,
                          int defaultIndex,
                          const String& label,
                          AudioProcessorParameter::Category category);

    int getNumSteps() const override;
    bool isDiscrete() const override;
    String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const String& text) const override;

    const StringArray& getChoices() const noexcept { return choices; }

private:
    const StringArray choices;
};

class KvDawParameterBool : public KvDawParameterChoice
{
public:
    KvDawParameterBool (KvParamsManager& hub,
                        int index,
                        const String& name,
                        bool defaultValue,
                        const String& label,
                        AudioProcessorParameter::Category category);

    bool isBoolean() const override;
};
} // namespace juce
