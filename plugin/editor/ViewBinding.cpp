#include "plugin/editor/ViewBinding.h"

#include "plugin/core/ParameterTools.h"

#include <cmath>

namespace ViewBinding
{
int channelIndex (int firstChannelIndex, int channel) noexcept
{
    if (channel == 0)
        return firstChannelIndex;
    if (firstChannelIndex == ParamData::THD_ENABLE_1)
        return ParamData::THD_ENABLE_2;
    return firstChannelIndex + ParamData::channelOffset;
}

std::optional<float> onGrid (int index, float value) noexcept
{
    if (! ParamData::isValidIndex (index) || std::isnan (value))
        return std::nullopt;

    const auto& info = ParamData::paramInfo[index];
    float minimum = 0.0f, maximum = 0.0f, step = 1.0f;
    if (info.kind == ParamData::Kind::floating)
    {
        minimum = info.minimum;
        maximum = info.maximum;
        step = info.step;
    }
    else
    {
        maximum = static_cast<float> (ParamData::numChoices (index) - 1);
    }

    // Clamped first so a far-off value cannot overflow the step count; the same single-precision
    // arithmetic as the hub, so a value the view writes is one the hub keeps as it is.
    value = juce::jlimit (minimum, maximum, value);
    if (step > 0.0f)
        value = minimum + step * std::floor ((value - minimum) / step + 0.5f);
    return juce::jlimit (minimum, maximum, value);
}

void writeValue (juce::KvParamsManager& hub, Source* source, int index, float value)
{
    if (const auto v = onGrid (index, value))
        hub.setParamValue (source, index, *v);
}

void oneStepGesture (juce::KvParamsManager& hub, Source* source, int index, float value)
{
    const auto v = onGrid (index, value);
    if (! v)
        return;
    hub.beginParamGesture (source, index);
    hub.setParamValue (source, index, *v);
    hub.endParamGesture (source, index);
}
} // namespace ViewBinding
