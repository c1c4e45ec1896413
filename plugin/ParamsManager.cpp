/*
 * Builds the hub's parameters from the ParamData tables and filters every write to them. The
 * constructor adds one host parameter per table entry, in table order and each given its index,
 * then appends one non-automatable value per entry of the second table with its initial value.
 * setParamValue drops indices outside the table or the hub, snaps the value through the host
 * parameter's range and stores and notifies only when the snapped value differs from the stored
 * one.
 */
#include "plugin/ParamsManager.h"

#include "kv_core/KvDawParameter.h"
#include "plugin/ParameterTools.h"

using namespace juce;

namespace
{
// The table entry's kind picks the parameter class; floating leaves the switch and gets the ranged
// float parameter below.
std::unique_ptr<KvDawParameter> makeHostParameter (KvParamsManager& hub, int index)
{
    const auto& info = ParamData::paramInfo[index];
    const String name (ParamData::paramName[index]);
    const auto category = AudioProcessorParameter::genericParameter;

    switch (info.kind)
    {
        case ParamData::Kind::onOff:
            // A default above 0.5 starts the switch on, so 1.0 gives true and 0.0 gives false.
            return std::make_unique<KvDawParameterBool> (hub, index, name, info.defaultValue > 0.5, String(), category);

        case ParamData::Kind::choice:
        {
            StringArray choices;
            for (int c = 0; c < ParamData::numChoices (index); ++c)
                choices.add (info.choices[static_cast<size_t> (c)]);
            // The default is truncated to a choice number, so 2.0 selects the third choice.
            return std::make_unique<KvDawParameterChoice> (hub, index, name, choices, static_cast<int> (info.defaultValue), String(), category);
        }

        case ParamData::Kind::floating:
            break;
    }

    return std::make_unique<KvDawParameter> (hub,
                                             index,
                                             name,
                                             NormalisableRange<float> (info.minimum, info.maximum, info.step),
                                             static_cast<float> (info.defaultValue),
                                             String(),
                                             category);
}

// The entry's type picks the var's type: boolean is true above 0.5, integer truncates (2.7 gives
// 2) and real keeps the value unchanged.
var initialNaValue (int index)
{
    const auto& info = ParamData::naParamInfo[index];
    switch (info.type)
    {
        case ParamData::NaType::boolean: return var (info.initialValue > 0.5);
        case ParamData::NaType::integer: return var (static_cast<int> (info.initialValue));
        case ParamData::NaType::real: break;
    }
    return var (info.initialValue);
}
} // namespace

TarnelParamsManager::TarnelParamsManager (KvPluginInstance* ownerToUse) : KvParamsManager (ownerToUse)
{
    for (int i = 0; i < ParamData::numParams; ++i)
        addHostParameter (makeHostParameter (*this, i));

    for (int i = 0; i < ParamData::numNaParams; ++i)
        appendNonAutomatableParam (initialNaValue (i));
}

TarnelParamsManager::~TarnelParamsManager() = default;

float TarnelParamsManager::snapValue (int index, float value) const
{
    // A host parameter of another class gets no snapping and its value passes through unchanged.
    if (auto* daw = dynamic_cast<KvDawParameter*> (getHostParameter (index)))
        return KvDawParameter::snap (daw->getRange(), value);
    return value;
}

void TarnelParamsManager::setParamValue (AutomatableParamListener* source, int index, float value)
{
    // Both bounds are needed: the index must exist in the table and among the parameters this hub
    // holds.
    if (! ParamData::isValidIndex (index) || index >= getNumParams())
        return;

    const float snapped = snapValue (index, value);
    // Exact comparison after snapping, so two raw values that snap to the stored one store nothing
    // and notify no listener.
    if (snapped == getParamValue (index))
        return;

    storeAndNotify (source, index, snapped);
}
