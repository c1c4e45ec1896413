#pragma once

#include "plugin/controls/Buttons.h"
#include "plugin/controls/Knob.h"
#include "plugin/editor/ViewBinding.h"

#include <array>
#include <functional>

// What the channel views do to their widgets: a knob's range, scale and texts from a table row,
// a knob bound to one hub index, and the few ways a value from the hub is put on a widget without
// any callback running.
namespace WidgetBinding
{
struct KnobSetup
{
    float minimum, maximum, interval;
    std::array<const char*, 5> scaleTexts; // at 210, 270, 0, 90 and 150 degrees
    const char* unit;                      // nullptr: no unit
    double resetValue;                     // what a Command-click sets
    juce::String (*format) (float);        // nullptr: the knob's own text
    int (*fromShown) (double) = nullptr;   // the way back from `format`'s terms; nullptr: they are the knob's own
};

void applySetup (Knob& knob, const KnobSetup& setup);
void setRangeAndScale (Knob& knob, float minimum, float maximum, float interval, const std::array<const char*, 5>& scaleTexts);

// A drag is one gesture; every step of it, a Command-click reset and a typed value write the
// index with `source`.
void bindKnob (Knob& knob, juce::KvParamsManager& hub, ViewBinding::Source& source, int index);

// A latching button: a click on an active button writes its inverted value as one step, then
// `afterWrite` gets the value written. A greyed button ignores clicks.
void bindLatch (SingleButton& button,
                juce::KvParamsManager& hub,
                ViewBinding::Source& source,
                int index,
                std::function<void (float)> afterWrite = nullptr);

// Puts a hub value on a knob; the hover text follows while the mouse is over it.
void showValue (Knob& knob, float value);
// Changes a knob's `active` and repaints it, only when the flag changes.
void setActive (Knob& knob, bool shouldBeActive);
// A new skin row for a knob: always repainted.
void setCompMode (Knob& knob, int mode);
// A new skin row for a button or selector: repainted only when the row changes.
template <typename Widget> void setCompMode (Widget& widget, int mode)
{
    if (widget.compMode == mode)
        return;
    widget.compMode = mode;
    widget.repaint();
}

// A radio pair shows value 0 on its first position and 1 on its second; other values change
// nothing. The selector is repainted either way.
void showPair (DoubleSelector& selector, float value);
} // namespace WidgetBinding
