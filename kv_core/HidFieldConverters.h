#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce
{
// The function objects through which a synchronised parameter converts between the raw content of
// its field in a unit frame and the value the hub keeps, and writes a raw value into a frame.
// A raw value is never negative; -1 means "no value" (for example for a value that is not a number).
using HidIntToFloat = std::function<float (int raw)>;
using HidFloatToInt = std::function<int (float value)>;
using HidIntToVar = std::function<var (int raw)>;
using HidVarToInt = std::function<int (const var& value)>;
// Writes the raw value into its field of a 64-byte frame; frame points at the frame's type byte.
using HidUpdateFrame = std::function<void (uint8* frame, int raw)>;
} // namespace juce
