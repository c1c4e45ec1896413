#pragma once

#include "kv_core/KvParamsManager.h"
#include "plugin/controls/HeaderLinkButton.h"
#include "plugin/controls/HeaderPowerButton.h"
#include "plugin/controls/SettingsSelector.h"

#include <memory>

class TarnelParamsManager;

// The strip under the menu bar with the settings that concern a channel as a whole or both
// channels: each channel's power, compressor mode and input high-pass filter, the engage link,
// FOCUS, the selected channel and the channel mode. One bar serves both channels: the per-channel
// controls exist twice, on top of each other, and only the selected channel's are shown. Its
// widgets never touch parameters: the bar writes the hub and shows what the hub holds. Message
// thread only.
class CompSettingsBar : public juce::Component,
                        private juce::KvParamsManager::AutomatableParamListener,
                        private juce::KvParamsManager::NonAutomatableParamListener
{
public:
    explicit CompSettingsBar (TarnelParamsManager& hub);
    ~CompSettingsBar() override;

    // 0 shows the first channel's power, HPF and MODE controls, 1 the second's; anything else
    // changes nothing.
    void setSelectedChannel (int channel);
    // 0 "STEREO", 1 "M/S", 2 "DUAL"; anything else changes nothing.
    void setChannelMode (int mode);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The background follows the shown channel's compressor mode.
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    // The widgets, for tests.
    HeaderPowerButton& getPowerButton (int channel) const { return channel == 0 ? *powerButton1 : *powerButton2; }
    HeaderLinkButton& getLinkButton() const noexcept { return *linkButton; }
    SettingsSelector& getChannelModeSelector() const noexcept { return *channelModeSelector; }
    SettingsSelector& getChannelSelector() const noexcept { return *channelSelector; }
    SettingsSelector& getFocusSelector() const noexcept { return *focusSelector; }
    SettingsSelector& getHpfSelector (int channel) const { return channel == 0 ? *hpfSelector1 : *hpfSelector2; }
    SettingsSelector& getModeSelector (int channel) const { return channel == 0 ? *modeSelector1 : *modeSelector2; }

private:
    void paramValueChanged (int index, float value) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;

    void installCallbacks();
    // A one-step gesture with the bar as the source.
    void writeValue (int index, float value);
    void setModeColour (float compMode);

    TarnelParamsManager& paramsManager;
    juce::Colour backgroundColour { 0xFF353535 };

    std::unique_ptr<HeaderPowerButton> powerButton1;
    std::unique_ptr<HeaderPowerButton> powerButton2;
    std::unique_ptr<HeaderLinkButton> linkButton;
    std::unique_ptr<SettingsSelector> channelModeSelector;
    std::unique_ptr<SettingsSelector> channelSelector;
    std::unique_ptr<SettingsSelector> focusSelector;
    std::unique_ptr<SettingsSelector> hpfSelector1;
    std::unique_ptr<SettingsSelector> hpfSelector2;
    std::unique_ptr<SettingsSelector> modeSelector1;
    std::unique_ptr<SettingsSelector> modeSelector2;
};
