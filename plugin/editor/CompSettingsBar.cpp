#include "plugin/editor/CompSettingsBar.h"

#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/PanelPainting.h"

#include <cmath>

using namespace juce;
using namespace ParamData;

namespace
{
// The integer part of a value that stands for an option; a value no int holds stands for none.
int truncated (float value) noexcept
{
    return std::isfinite (value) && std::abs (value) < 1.0e6f ? static_cast<int> (value) : -1;
}

// Shows a value on a selector without notification. A single option is a toggle, on for any
// value above 0; with n options, option k is latched for k in 0..n-1, none for k = n or below 0,
// and a k past n leaves the selector as it is.
void showValue (SettingsSelector& selector, float value)
{
    const int n = selector.buttons.size();
    if (n < 2)
    {
        if (n == 1)
            selector.buttons[0]->setToggleState (value > 0.0f, dontSendNotification);
    }
    else if (const int k = truncated (value); k <= n)
    {
        for (int i = 0; i < n; ++i)
            selector.buttons[i]->setToggleState (i == k, dontSendNotification);
    }
    selector.repaint();
}

// A non-automatable value read as a number: a boolean counts as 0 or 1.
float numberOf (const var& value)
{
    return value.isBool() ? (static_cast<bool> (value) ? 1.0f : 0.0f) : static_cast<float> (value);
}

const StringArray stereoChannelTexts { "1", "2" };
const StringArray midSideTexts { "MID", "SIDE" };
const StringArray dualTexts { "LEFT", "RIGHT" };
} // namespace

CompSettingsBar::CompSettingsBar (TarnelParamsManager& hub)
    : paramsManager (hub)
{
    powerButton1 = std::make_unique<HeaderPowerButton>();
    addAndMakeVisible (*powerButton1);
    powerButton2 = std::make_unique<HeaderPowerButton>();
    addChildComponent (*powerButton2);

    linkButton = std::make_unique<HeaderLinkButton>();
    addAndMakeVisible (*linkButton);

    channelModeSelector = std::make_unique<SettingsSelector> ("CHANNEL MODE", StringArray { "STEREO", "M/S", "DUAL" });
    channelSelector = std::make_unique<SettingsSelector> ("CHANNEL", stereoChannelTexts);
    focusSelector = std::make_unique<SettingsSelector> (String(), StringArray { "FOCUS" });
    const StringArray hpfTexts { "OFF", "15Hz", "20Hz", "25Hz", "30Hz" };
    hpfSelector1 = std::make_unique<SettingsSelector> ("HPF", hpfTexts);
    hpfSelector2 = std::make_unique<SettingsSelector> ("HPF", hpfTexts);
    const StringArray modeTexts { "KV", "RQ", "WN" };
    modeSelector1 = std::make_unique<SettingsSelector> ("MODE", modeTexts);
    modeSelector2 = std::make_unique<SettingsSelector> ("MODE", modeTexts);

    addAndMakeVisible (*channelModeSelector);
    addAndMakeVisible (*channelSelector);
    addAndMakeVisible (*focusSelector);
    addAndMakeVisible (*hpfSelector1);
    addChildComponent (*hpfSelector2);
    addAndMakeVisible (*modeSelector1);
    addChildComponent (*modeSelector2);

    installCallbacks();

    // Each subscription delivers the current value at once. "CHANNEL" comes before the two
    // "COMP MODE" values and "CHANNEL SELECTED" last, so the selected channel's controls and
    // colour are what the bar ends up showing.
    for (int index : { ENGAGE_1, ENGAGE_2, CHANNEL, HPF_FREQ_1, HPF_FREQ_2, COMP_MODE_1, COMP_MODE_2 })
        paramsManager.addParamListener (this, index, KvParamsManager::notifyOnSubscribe);
    for (int index : { CHANNEL_SELECTED, CHANNEL_FOCUS, LINKED_ENGAGE })
        paramsManager.addNonAutomatableParamListener (this, index, KvParamsManager::notifyOnSubscribe);

    setSize (1100, 70);
}

CompSettingsBar::~CompSettingsBar()
{
    for (int index : { ENGAGE_1, ENGAGE_2, CHANNEL, HPF_FREQ_1, HPF_FREQ_2, COMP_MODE_1, COMP_MODE_2 })
        paramsManager.removeParamListener (this, index);
    for (int index : { CHANNEL_SELECTED, CHANNEL_FOCUS, LINKED_ENGAGE })
        paramsManager.removeNonAutomatableParamListener (this, index);
}

void CompSettingsBar::installCallbacks()
{
    // The power buttons write 1 for "engaged".
    powerButton1->onClick = [this] { writeValue (ENGAGE_1, powerButton1->getToggleState() ? 1.0f : 0.0f); };
    powerButton2->onClick = [this] { writeValue (ENGAGE_2, powerButton2->getToggleState() ? 1.0f : 0.0f); };
    linkButton->onClick = [this]
    {
        NonAutomatableParamListener* self = this;
        paramsManager.setNonAutomatableParamValue (self, LINKED_ENGAGE, var (linkButton->getToggleState()));
    };

    // The hub does not call the bar back for its own writes, so each callback applies the bar's
    // own reaction to the new value itself.
    channelModeSelector->onChange = [this]
    {
        const float mode = channelModeSelector->getValue();
        writeValue (CHANNEL, mode);
        setChannelMode (truncated (mode));
    };
    hpfSelector1->onChange = [this] { writeValue (HPF_FREQ_1, hpfSelector1->getValue()); };
    hpfSelector2->onChange = [this] { writeValue (HPF_FREQ_2, hpfSelector2->getValue()); };
    modeSelector1->onChange = [this]
    {
        writeValue (COMP_MODE_1, modeSelector1->getValue());
        setModeColour (modeSelector1->getValue());
    };
    modeSelector2->onChange = [this]
    {
        writeValue (COMP_MODE_2, modeSelector2->getValue());
        setModeColour (modeSelector2->getValue());
    };
    channelSelector->onChange = [this]
    {
        const int channel = truncated (channelSelector->getValue());
        NonAutomatableParamListener* self = this;
        paramsManager.setNonAutomatableParamValue (self, CHANNEL_SELECTED, var (channel));
        setSelectedChannel (channel);
    };
    focusSelector->onChange = [this]
    {
        NonAutomatableParamListener* self = this;
        paramsManager.setNonAutomatableParamValue (self, CHANNEL_FOCUS, var (focusSelector->getValue() > 0.5f));
    };
}

void CompSettingsBar::writeValue (int index, float value)
{
    AutomatableParamListener* self = this;
    paramsManager.beginParamGesture (self, index);
    paramsManager.setParamValue (self, index, value);
    paramsManager.endParamGesture (self, index);
}

void CompSettingsBar::setModeColour (float compMode)
{
    backgroundColour = PanelPainting::modeColour (truncated (compMode), backgroundColour);
    repaint();
}

void CompSettingsBar::setSelectedChannel (int channel)
{
    if (channel != 0 && channel != 1)
        return;

    const bool first = channel == 0;
    powerButton1->setVisible (first);
    powerButton2->setVisible (! first);
    hpfSelector1->setVisible (first);
    hpfSelector2->setVisible (! first);
    modeSelector1->setVisible (first);
    modeSelector2->setVisible (! first);
    setModeColour ((first ? modeSelector1 : modeSelector2)->getValue());
}

void CompSettingsBar::setChannelMode (int mode)
{
    if (mode == 0)
    {
        // Stereo: both channels are one; the first channel's controls stand for both.
        focusSelector->setVisible (false);
        channelSelector->setVisible (false);
        setSelectedChannel (0);
        linkButton->setVisible (false);
    }
    else if (mode == 1 || mode == 2)
    {
        focusSelector->setVisible (true);
        channelSelector->setVisible (true);
        setSelectedChannel (truncated (channelSelector->getValue()));
        channelSelector->changeSelectOptions (mode == 1 ? midSideTexts : dualTexts);
        linkButton->setVisible (mode == 2);
    }
}

void CompSettingsBar::paramValueChanged (int index, float value)
{
    switch (index)
    {
        case CHANNEL:
            showValue (*channelModeSelector, value);
            setChannelMode (truncated (value));
            break;
        case ENGAGE_1: powerButton1->setToggleState (value > 0.0f, dontSendNotification); break;
        case ENGAGE_2: powerButton2->setToggleState (value > 0.0f, dontSendNotification); break;
        case HPF_FREQ_1: showValue (*hpfSelector1, value); break;
        case HPF_FREQ_2: showValue (*hpfSelector2, value); break;
        case COMP_MODE_1:
            showValue (*modeSelector1, value);
            setModeColour (value);
            break;
        case COMP_MODE_2:
            showValue (*modeSelector2, value);
            setModeColour (value);
            break;
        default: break;
    }
}

void CompSettingsBar::nonAutomatableParamValueChanged (int index, var value)
{
    if (index == LINKED_ENGAGE)
    {
        linkButton->setToggleState (static_cast<bool> (value), dontSendNotification);
    }
    else if (index == CHANNEL_FOCUS)
    {
        showValue (*focusSelector, static_cast<bool> (value) ? 1.0f : 0.0f);
    }
    else if (index == CHANNEL_SELECTED)
    {
        // Also in "STEREO": a channel chosen elsewhere (the unit, a restored state) is shown.
        const float channel = numberOf (value);
        showValue (*channelSelector, channel);
        setSelectedChannel (truncated (channel));
    }
}

void CompSettingsBar::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (Colours::black);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void CompSettingsBar::resized()
{
    // Left to right, 34 apart: power (with the link strip under it), MODE, HPF, FOCUS, CHANNEL,
    // CHANNEL MODE.
    constexpr int gap = 34;
    powerButton1->setBounds (31, 5, 55, 55);
    powerButton2->setBounds (31, 5, 55, 55);
    linkButton->setBounds (31, 58, 55, 10);
    modeSelector1->setBounds (powerButton1->getRight() + gap, 10, 155, 50);
    modeSelector2->setBounds (modeSelector1->getBounds());
    hpfSelector1->setBounds (modeSelector1->getRight() + gap, 10, 256, 50);
    hpfSelector2->setBounds (hpfSelector1->getBounds());
    focusSelector->setBounds (hpfSelector1->getRight() + gap, 10, 82, 50);
    channelSelector->setBounds (focusSelector->getRight() + gap, 10, 104, 50);
    channelModeSelector->setBounds (channelSelector->getRight() + gap, 10, 215, 50);
}
