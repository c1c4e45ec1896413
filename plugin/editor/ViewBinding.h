#pragma once

#include "kv_core/KvParamsManager.h"

#include <optional>

// How the channel views write the hub: the channel's index for a control, values put on the
// parameter's grid before they are written, the one-step gesture of buttons and selectors, and
// the inverted mapping of the latching buttons. Widgets never see the hub; views call these.
namespace ViewBinding
{
using Source = juce::KvParamsManager::AutomatableParamListener;

// The index a view of `channel` (0 or 1) uses for a control given by its channel-1 index: the
// channel-2 block lies 29 further on, except THD ENABLE, whose two indices sit at the end.
int channelIndex (int firstChannelIndex, int channel) noexcept;

// The value as the parameter stores it: snapped to its step and held within its range (choices
// and on/off values to their whole positions). Nothing for a value that is not a number or an
// index outside the table.
std::optional<float> onGrid (int index, float value) noexcept;

// Writes an on-grid value with no gesture of its own (a knob's drag frames its steps).
void writeValue (juce::KvParamsManager& hub, Source* source, int index, float value);

// begin, one value, end: what a button or selector click writes, so host and undo see one step.
void oneStepGesture (juce::KvParamsManager& hub, Source* source, int index, float value);

// The latching buttons are inverted: the button shows "on" (released) while the value is 0 or
// less, and a click that leaves it on writes 0, else 1.
constexpr bool toggleShowing (float value) noexcept
{
    return value <= 0.0f;
}
constexpr float valueForToggle (bool toggleOn) noexcept
{
    return toggleOn ? 0.0f : 1.0f;
}
} // namespace ViewBinding
