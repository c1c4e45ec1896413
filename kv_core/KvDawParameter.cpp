#include "kv_core/KvDawParameter.h"

#include <cmath>
#include <limits>

namespace juce
{
float KvDawParameter::snap (const NormalisableRange<float>& r, float v) noexcept
{
    const float s = r.start, e = r.end, i = r.interval;
    if (i > 0.0f)
        v = s + i * std::floor ((v - s) / i + 0.5f);
    if (v <= s || e <= s)
        return s;
    if (v >= e)
        return e;
    return v;
}

float KvDawParameter::normalise (const NormalisableRange<float>& r, float v) noexcept
{
    const float p = (v - r.start) / (r.end - r.start);
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

float KvDawParameter::denormalise (const NormalisableRange<float>& r, float p) noexcept
{
    p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    return r.start + (r.end - r.start) * p;
}

String KvDawParameter::identifierFor (int index, const String& name)
{
    if (PluginHostType::getPluginLoadedAs() == AudioProcessor::wrapperType_LV2)
        return name;
    return String (index);
}

KvDawParameter::KvDawParameter (KvParamsManager& hubToUse,
                                int indexToUse,
                                const String& nameToUse,
                                NormalisableRange<float> rangeToUse,
                                float defaultValue,
                                const String& labelToUse,
                                AudioProcessorParameter::Category)
    : AudioProcessorParameterWithID (ParameterID { identifierFor (indexToUse, nameToUse), 1 }, nameToUse),
      hub (hubToUse),
      index (indexToUse),
      range (rangeToUse),
      normalisedValue (normalise (rangeToUse, snap (rangeToUse, defaultValue))),
      normalisedDefault (normalise (rangeToUse, snap (rangeToUse, defaultValue))),
      name (nameToUse),
      label (labelToUse),
      category (AudioProcessorParameter::genericParameter)
{
}

KvDawParameter::~KvDawParameter()
{
    cancelPendingUpdate();
}

float KvDawParameter::getValue() const
{
    return normalisedValue.load();
}

void KvDawParameter::setValue (float newValue)
{
    // A host that sends NaN or an infinity must not corrupt the model, the snapshots or the unit.
    if (! std::isfinite (newValue))
        return;

    const float previous = normalisedValue.exchange (newValue);
    if (previous == newValue)
        return;

    triggerAsyncUpdate();
}

void KvDawParameter::handleAsyncUpdate()
{
    float value = normalisedValue.load();
    // Hosts queue values, their own writes and what the plug-in told them, and may hand them over
    // only after a restore, reset, paste, undo or redo: the value the host held when the action
    // overrode it is older than the action, so it gives way to the hub's value once more.
    replacedHostValue.store (std::numeric_limits<float>::quiet_NaN());
    if (value == overriddenHostValue.exchange (std::numeric_limits<float>::quiet_NaN()))
    {
        const float p = normalise (range, snap (range, hub.getParamValue (index)));
        // A newer host write has triggered an update of its own and is left to it.
        if (normalisedValue.compare_exchange_strong (value, p))
            sendValueChangedMessageToListeners (p);
        return;
    }
    hub.setParamValue (this, index, denormalise (range, value));
}

void KvDawParameter::paramValueChanged (int, float value)
{
    const float p = normalise (range, snap (range, value));
    if (const float held = normalisedValue.exchange (p); held != p)
        replacedHostValue.store (held);
    setValue (p);
    sendValueChangedMessageToListeners (p);
}

void KvDawParameter::resyncWithHub (float value, bool keepPendingHostWrite)
{
    if (keepPendingHostWrite && isUpdatePending())
        return;
    // Cancelled first: a host write after this point is newer than the hub's value and may land.
    cancelPendingUpdate();
    const float p = normalise (range, snap (range, value));
    const float held = normalisedValue.exchange (p);
    if (! keepPendingHostWrite)
    {
        // The action itself may have told the host its new values already.
        const float replaced = replacedHostValue.exchange (std::numeric_limits<float>::quiet_NaN());
        overriddenHostValue.store (held != p ? held : replaced);
    }
    if (held != p)
        sendValueChangedMessageToListeners (p);
}

void KvDawParameter::applyPendingHostWrite()
{
    handleUpdateNowIfNeeded();
}

void KvDawParameter::paramGestureChanged (int, bool starting)
{
    if (starting)
        beginChangeGesture();
    else
        endChangeGesture();
}

float KvDawParameter::getDefaultValue() const
{
    return normalisedDefault;
}
String KvDawParameter::getName (int) const
{
    return name;
}
String KvDawParameter::getLabel() const
{
    return label;
}
bool KvDawParameter::isMetaParameter() const
{
    return true;
}
AudioProcessorParameter::Category KvDawParameter::getCategory() const
{
    return category;
}

String KvDawParameter::getText (float p, int) const
{
    return String (static_cast<double> (snap (range, denormalise (range, p))), numDecimals);
}

float KvDawParameter::getValueForText (const String& text) const
{
    auto t = text.trimStart();
    if (t.endsWith (label))
        t = t.dropLastCharacters (label.length());
    while (t.startsWith ("+"))
        t = t.substring (1).trimStart();
    t = t.initialSectionContainingOnly ("0123456789.,-").replaceCharacter (',', '.');
    // Limited while still a double: a typed number beyond float's range must not be converted.
    const double number = jlimit (static_cast<double> (range.start), static_cast<double> (range.end), t.getDoubleValue());
    return normalise (range, static_cast<float> (number));
}

KvDawParameterChoice::KvDawParameterChoice (KvParamsManager& hubToUse,
                                            int indexToUse,
                                            const String& nameToUse,
                                            StringArray choicesToUse,
                                            int defaultIndex,
                                            const String& labelToUse,
                                            AudioProcessorParameter::Category categoryToUse)
    : KvDawParameter (hubToUse,
                      indexToUse,
                      nameToUse,
                      NormalisableRange<float> (0.0f, static_cast<float> (choicesToUse.size() - 1), 1.0f),
                      static_cast<float> (defaultIndex),
                      labelToUse,
                      categoryToUse),
      choices (std::move (choicesToUse))
{
}

int KvDawParameterChoice::getNumSteps() const
{
    return choices.size();
}
bool KvDawParameterChoice::isDiscrete() const
{
    return true;
}

String KvDawParameterChoice::getText (float p, int) const
{
    // A host may ask for the text of any float, NaN included; only a finite value becomes an index.
    const float real = snap (range, denormalise (range, p));
    if (! std::isfinite (real))
        return {};
    const auto i = static_cast<int> (real);
    return isPositiveAndBelow (i, choices.size()) ? choices[i] : String();
}

float KvDawParameterChoice::getValueForText (const String& text) const
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i] == text)
            return normalise (range, static_cast<float> (i));
    return 0.0f;
}

KvDawParameterBool::KvDawParameterBool (KvParamsManager& hubToUse,
                                        int indexToUse,
                                        const String& nameToUse,
                                        bool defaultValue,
                                        const String& labelToUse,
                                        AudioProcessorParameter::Category categoryToUse)
    : KvDawParameterChoice (hubToUse, indexToUse, nameToUse, StringArray { "OFF", "ON" }, defaultValue ? 1 : 0, labelToUse, categoryToUse)
{
}

bool KvDawParameterBool::isBoolean() const
{
    return true;
}
} // namespace juce
