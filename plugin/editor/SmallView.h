#pragma once

#include "kv_gui/KvLogoComponent.h"
#include "plugin/controls/Meters.h"
#include "plugin/editor/ChannelFirstRow.h"
#include "plugin/editor/ViewSubscriptions.h"

class TarnelParamsManager;

// The compact control page of one channel: the first row it shares with the full view, and under
// it horizontal input, output and gain-reduction meters with their scales, the logo and the title.
// Message thread only.
class SmallView : public juce::Component,
                  public juce::KvParamsManager::AutomatableParamListener,
                  public juce::KvParamsManager::NonAutomatableParamListener
{
public:
    SmallView (TarnelParamsManager& paramsManager, int channel);
    ~SmallView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    using juce::KvParamsManager::AutomatableParamListener::paramValueChanged;
    void paramValueChanged (int index, float value) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;

    void setCompMode (int mode);

    // While the window is not on screen the meters go on taking every value but repaint
    // nothing; whatever the window system has the window draw then shows the values held, and
    // they are drawn once more when the window is back.
    void setMetersShowing (bool showing);

    juce::Colour backgroundColour { 0xff353535 };
    const int channel;

    ChannelFirstRow row;
    juce::KvLogoComponent logo;
    HorizontalGainMeter inputMeter;
    HorizontalGainReductionMeter grMeter;
    HorizontalGainMeter outputMeter;
    bool grZoom = false;
    bool metersShowing = true;

private:
    ViewSubscriptions subscriptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallView)
};
