/*
 * Joins channel-view widgets to the hub: knobs get their range, scale and texts from a KnobSetup
 * row, their callbacks and latching buttons write through ViewBinding, and the show and set
 * functions put hub values on widgets with dontSendNotification, so showing a value never runs a
 * callback that writes it back.
 */
#include "plugin/editor/WidgetBinding.h"

namespace WidgetBinding
{
void setRangeAndScale (Knob& knob, float minimum, float maximum, float interval, const std::array<const char*, 5>& scaleTexts)
{
    knob.addScaleLabel (scaleTexts[0], scaleTexts[1], scaleTexts[2], scaleTexts[3], scaleTexts[4]);
    knob.setRange (minimum, maximum, interval);
}

void applySetup (Knob& knob, const KnobSetup& setup)
{
    setRangeAndScale (knob, setup.minimum, setup.maximum, setup.interval, setup.scaleTexts);
    knob.slider.defaultValue = setup.resetValue;
    if (setup.unit != nullptr)
        knob.addUnitString (setup.unit);
    if (setup.format != nullptr)
        knob.valueToText = setup.format;
    if (setup.fromShown != nullptr)
        knob.valueFromShown = setup.fromShown;
}

void bindKnob (Knob& knob, juce::KvParamsManager& hub, ViewBinding::Source& source, int index)
{
    // Knob, hub and source are captured by reference, so all three must outlive the knob's
    // callbacks.
    knob.onChange = [&knob, &hub, &source, index]
    { ViewBinding::writeValue (hub, &source, index, static_cast<float> (knob.slider.getValue())); };
    // writeValue opens no gesture, so every step of a drag falls inside this begin and end pair.
    knob.onDragGesture = [&hub, &source, index] (bool starting)
    {
        if (starting)
            hub.beginParamGesture (&source, index);
        else
            hub.endParamGesture (&source, index);
    };
}

void bindLatch (SingleButton& button,
                juce::KvParamsManager& hub,
                ViewBinding::Source& source,
                int index,
                std::function<void (float)> afterWrite)
{
    button.onClick = [&button, &hub, &source, index, afterWrite = std::move (afterWrite)]
    {
        // A greyed button stands for a value the view does not let the user change.
        if (! button.active)
            return;
        // Inverted mapping: a button showing "on" writes 0, one showing "off" writes 1.
        const float value = ViewBinding::valueForToggle (button.getToggleState());
        ViewBinding::oneStepGesture (hub, &source, index, value);
        if (afterWrite)
            afterWrite (value);
    };
}

void showValue (Knob& knob, float value)
{
    // dontSendNotification keeps onChange from firing, so a value from the hub is not written back
    // to it.
    knob.slider.setValue (static_cast<double> (value), juce::dontSendNotification);
    if (knob.mouseOver)
        knob.label.setText (knob.getSliderValueText(), juce::dontSendNotification);
}

void setActive (Knob& knob, bool shouldBeActive)
{
    // An unchanged flag returns before the repaint.
    if (knob.active == shouldBeActive)
        return;
    knob.active = shouldBeActive;
    knob.repaint();
}

void setCompMode (Knob& knob, int mode)
{
    knob.compMode = mode;
    knob.slider.repaint();
    knob.repaint();
}

void showPair (DoubleSelector& selector, float value)
{
    // Truncated toward zero, as a host value between the two positions reads.
    if (value >= 0.0f && value < 1.0f)
        selector.buttons[0].setToggleState (true, juce::dontSendNotification);
    else if (value >= 1.0f && value < 2.0f)
        selector.buttons[1].setToggleState (true, juce::dontSendNotification);
    // For example, 1.5 selects the second position, while 2.0 or -0.5 leave both buttons as they
    // were but still repaint.
    selector.repaint();
}
} // namespace WidgetBinding
