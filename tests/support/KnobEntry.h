#pragma once

#include "plugin/controls/Knob.h"

namespace tarnel::test
{
// The mouse moves onto a knob's label.
void hoverLabel (Knob& knob);

// The mouse onto a knob's label, then a click on it: the label's editor as a user finds it, with
// the shown value selected.
juce::TextEditor& openEntry (Knob& knob);

// One key on an open editor, then whatever it posted.
void press (juce::TextEditor& editor, int keyCode);

// A case of typed entry on a view's knob: the text typed, the value the hub then holds at the
// knob's index, and the knob's value text.
struct TypedEntry
{
    Knob& knob;
    int index;
    const char* typed;
    float value;
    const char* text;
};

// Opens a knob's entry, types the text over the selected value and presses Return.
void typeIntoKnob (Knob& knob, const juce::String& text);
} // namespace tarnel::test
