#pragma once

#include <juce_core/juce_core.h>

// The texts the channel views' knobs show for their values. The sidechain knobs hold the unit's
// own step numbers, which these turn into hertz, decibels and Q through the unit's tables. Every
// formatter takes whatever float reaches it (a knob's initial range, a host value between steps, a
// hostile state, NaN) and reads its table only within bounds: a step outside the table shows the
// nearest end.
namespace KnobFormatters
{
// The value with one decimal place, no "+" ("4.0", "-3.5").
juce::String oneDecimal (float value);
// The value truncated toward zero, no "+" ("1600", "-3").
juce::String integer (float value);
// One decimal followed by ":1" ("4.0:1").
juce::String ratio (float value);

// Sidechain filters, by step: high-pass 1..17 in Hz, mid gain 0..250 in dB, mid frequency 0..255
// in kHz, mid Q 1..30; the low-pass frequency is the step itself (integer).
juce::String highPass (float step);
juce::String midGain (float step);
juce::String midFrequency (float step);
juce::String midQ (float step);

// The way back from those labels: the step whose text reads nearest to a number given in the
// text's own terms (hertz, decibels, kilohertz, Q, and kilohertz for the low-pass), ties going to
// the lower step; a number beyond the table gives its nearest end.
int highPassStep (double shown);
int midGainStep (double shown);
int midFrequencyStep (double shown);
int midQStep (double shown);
int lowPassStep (double shown);

// The step a value stands for: truncated toward zero and held within first..last; NaN gives first.
int stepWithin (float value, int first, int last) noexcept;
} // namespace KnobFormatters
