#pragma once

#include "kv_gui/DevicePixelLayer.h"
#include "kv_gui/KvLogoComponent.h"
#include "plugin/controls/Buttons.h"
#include "plugin/controls/Knob.h"
#include "plugin/controls/MainScreenGraph.h"
#include "plugin/controls/Meters.h"
#include "plugin/editor/ChannelFirstRow.h"
#include "plugin/editor/ViewSubscriptions.h"

#include <array>

class TarnelParamsManager;

// The extended control page of one channel: the shared first row, knee and GR range with its
// enable, width, the sidechain detection selectors, drive with its ODD/EVEN pair and THD with its
// enable, the level and gain-reduction meters, the history graph and the logo. It writes the hub
// with itself as the source, shows every value the hub holds, and takes its colour, ranges, enables
// and skins from the channel's compressor mode without ever writing the hub for it. Message
// thread only.
class FullView : public juce::Component,
                 public juce::KvParamsManager::AutomatableParamListener,
                 public juce::KvParamsManager::NonAutomatableParamListener
{
public:
    FullView (TarnelParamsManager& paramsManager, int channel);
    ~FullView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    using juce::KvParamsManager::AutomatableParamListener::paramValueChanged;
    void paramValueChanged (int index, float value) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;

    void setCompMode (int mode);

    // While the window is not on screen the meters and the graph go on taking every value but repaint
    // nothing; whatever the window system has the window draw then shows the values held, and
    // they are drawn once more when the window is back.
    void setMetersShowing (bool showing);

    juce::Colour backgroundColour { 0xff353535 };
    const int channel;
    bool grZoom = false;
    bool metersShowing = true;

    ChannelFirstRow row;
    Knob kneeKnob { "KNEE" };
    SingleButton rangeEnableButton;
    Knob rangeKnob { "GR RANGE" };
    DoubleSelector sidechainTypeSelector;
    DoubleSelector sidechainFeedSelector;
    ClipEngage driveModeSelector;
    SingleButton thdEnableButton;
    Knob driveKnob { "DRIVE" };
    Knob thdKnob { "THD" };
    Knob widthKnob { "WIDTH" };
    VerticalGainMeter inputMeter;
    VerticalGainReductionMeter grMeter;
    VerticalGainMeter outputMeter;
    MainScreenGraph historyGraph;
    juce::KvLogoComponent logo;

private:
    void bindWidgets();
    void showDriveMode (float value);

    TarnelParamsManager& paramsManager;
    ViewSubscriptions subscriptions;
    // The scale texts beside the graph, as the screen's pixels: the level scale, and the gain
    // reduction scale unzoomed and zoomed.
    juce::DevicePixelLayer levelScaleTexts;
    std::array<juce::DevicePixelLayer, 2> reductionScaleTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullView)
};
