#pragma once

// What every fuzz target that feeds outside bytes into the parameter model asks of it afterwards:
// live values finite and within their parameters' ranges, snapshot values finite, and the
// non-automatable values numbers or flags that are finite. A fault aborts, which libFuzzer reports
// with the input that caused it.
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

#include <cmath>
#include <cstdlib>

namespace fuzz
{
// The range a live value of the index may take: the table's for a floating value, the choices'
// positions otherwise.
inline bool withinRange (int index, float value)
{
    if (! std::isfinite (value))
        return false;
    const auto& info = ParamData::paramInfo[static_cast<size_t> (index)];
    if (info.kind == ParamData::Kind::floating)
        return value >= info.minimum && value <= info.maximum;
    return value >= 0.0f && value <= static_cast<float> (ParamData::numChoices (index) - 1);
}

inline bool isUsable (const juce::var& value)
{
    return (value.isBool() || value.isInt() || value.isInt64() || value.isDouble()) && std::isfinite (static_cast<double> (value));
}

inline void checkModel (const TarnelParamsManager& model)
{
    for (int i = 0; i < ParamData::numParams; ++i)
    {
        if (! withinRange (i, model.getParamValue (i)))
            std::abort();
        for (int k = 0; k < ParamData::numSnapshots; ++k)
            if (! std::isfinite (model.getSnapshotValue (k, i)))
                std::abort();
    }
    for (int j = 0; j < ParamData::numNaParams; ++j)
        if (! isUsable (model.getNonAutomatableParamValue (j)))
            std::abort();
}

// Delivers everything posted to the message thread so far.
inline void deliverPosted()
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (! delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}
} // namespace fuzz
