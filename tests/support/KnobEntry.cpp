#include "support/KnobEntry.h"

#include "support/ControlEvents.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace tarnel::test
{
void hoverLabel (Knob& knob)
{
    knob.mouseEnter (mouseEventOn (knob.label, {}));
}

juce::TextEditor& openEntry (Knob& knob)
{
    hoverLabel (knob);
    knob.mouseDown (mouseEventOn (knob.label, {}));
    auto* editor = knob.label.getCurrentTextEditor();
    EXPECT_NE (editor, nullptr);
    return *editor;
}

void press (juce::TextEditor& editor, int keyCode)
{
    editor.keyPressed (juce::KeyPress (keyCode));
    pumpPending();
}

void typeIntoKnob (Knob& knob, const juce::String& text)
{
    auto& editor = openEntry (knob);
    // Put in whole, without the editor's text-change message: headless, the label never has the
    // keyboard focus, and that message would read to it as focus lost and discard the text.
    editor.setText (text, false);
    press (editor, juce::KeyPress::returnKey);
}
} // namespace tarnel::test
