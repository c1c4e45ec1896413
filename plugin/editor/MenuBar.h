#pragma once

#include "kv_core/CommandManager.h"
#include "kv_core/KvParamsManager.h"
#include "kv_gui/KvMainMenu.h"
#include "plugin/editor/DeviceSelector.h"
#include "plugin/link/HidManager.h"

#include <functional>

class TarnelPluginInstance;
class TarnelParamsManager;

// The product's menu bar: the generic bar with the bank buttons "A" and "B", wired to the insert.
// Its buttons send their commands on the insert's command bus; it follows the hub for the
// snapshot number, the bank, the USB state and the enables of undo, redo and paste; its main
// menu sets the view type, scale and GR zoom of every open editor of the insert, and its device
// selector lets the user choose the unit the insert drives. It never talks to a unit itself.
class MenuBar : public juce::KvMainMenu,
                private juce::KvParamsManager::AutomatableParamListener,
                private juce::KvParamsManager::NonAutomatableParamListener,
                private TarnelHidManager::ConnectionListListener,
                private juce::CommandListener
{
public:
    // The maker's newsletter sign-up page, opened by the main menu.
    static constexpr const char* newsletterAddress = "https://korvane.example/newsletter";

    // Tests hand in stand-in artwork and a clock of their own for the USB icon's blink.
    MenuBar (TarnelPluginInstance& instance,
             TarnelParamsManager& hub,
             const Artwork& artwork = productArtwork(),
             juce::HidSyncClock& clock = juce::HidSyncClock::getSystemClock());
    ~MenuBar() override;

    // Whether Shift is held as the main menu opens; tests replace it.
    std::function<bool()> isShiftDown;
    // Opens a web page in the user's browser; tests replace it.
    std::function<void (const juce::URL&)> launchBrowser;

    // The main menu as it would open now.
    juce::PopupMenu createMainMenu() const;

    void openMenu() override;
    void menuClosed (int result) override;
    void openDeviceSelector() override;

    void resized() override;

    juce::MenuBarTextButton& getBankButton (int bank) noexcept { return bank == 0 ? buttonA : buttonB; }
    TarnelDeviceSelector& getDeviceSelector() noexcept { return deviceSelector; }

private:
    void paramValueChanged (int index, float value) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;
    void connectionListChanged() override;
    bool commandListenerCallback (juce::KvCommand* command) override;

    void sendCommand (const juce::Identifier& id);
    void selectBank (int bank);
    TarnelHidManager* registry() const;

    TarnelPluginInstance& pluginInstance;
    TarnelParamsManager& paramsManager;
    juce::MenuBarTextButton buttonA, buttonB;
    TarnelDeviceSelector deviceSelector;
    // Whether this bar has shown a popup that may still be open.
    bool popupShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};
