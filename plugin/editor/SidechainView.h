#pragma once

#include "plugin/controls/Buttons.h"
#include "plugin/controls/Knob.h"
#include "plugin/editor/ViewSubscriptions.h"

class TarnelParamsManager;

// The sidechain filters of one channel: the hardware insert, the high-pass, mid and low-pass
// filters with their engages, and LISTEN, which both channels share. The filter knobs hold the
// unit's step numbers and show them in hertz, decibels and Q. Message thread only.
class SidechainView : public juce::Component,
                      public juce::KvParamsManager::AutomatableParamListener,
                      public juce::KvParamsManager::NonAutomatableParamListener
{
public:
    SidechainView (TarnelParamsManager& paramsManager, int channel);
    ~SidechainView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    using juce::KvParamsManager::AutomatableParamListener::paramValueChanged;
    void paramValueChanged (int index, float value) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;

    // Colour and skins only: the filters' ranges do not depend on the mode.
    void setCompMode (int mode);

    juce::Colour backgroundColour { 0xff353535 };
    const int channel;

    SingleButton insertButton;
    SingleButton hpfEngageButton;
    Knob hpfKnob { "HPF" };
    SingleButton midEngageButton;
    Knob gainKnob { "GAIN" };
    Knob freqKnob { "FREQ" };
    Knob qKnob { "Q" };
    SingleButton lpfEngageButton;
    Knob lpfKnob { "LPF" };
    SingleButton listenButton;

private:
    void showEngage (SingleButton& button, std::initializer_list<Knob*> knobs, float value);

    TarnelParamsManager& paramsManager;
    ViewSubscriptions subscriptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainView)
};
