#pragma once

#include "kv_core/KvParamsManager.h"

#include <atomic>

namespace juce
{
// One host parameter per automatable index: the only place where the host's normalised 0..1
// meets the hub's real values. Host writes may come on any thread and are handed to the message
// thread through the asynchronous update; changes from elsewhere reach the host with their gestures.
//
// It carries an identifier (its name) because formats that key parameters by identifier would
// otherwise derive clashing keys from the index; hosts that key by index keep doing so.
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
