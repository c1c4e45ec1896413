#pragma once

#include "plugin/link/HidManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class TarnelDeviceSelector;

// One row of the device selector: the unit's serial and a "CONNECT" or "DISCONNECT" button.
// A click on the row itself does nothing and leaves the list open.
class DeviceComponent : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int rowWidth = 270;
    static constexpr int rowHeight = 35;

    // A connected row offers "DISCONNECT", another "CONNECT"; a row neither enabled nor connected
    // (a unit being opened or closed) shows no button. The row of a unit driven by another host,
    // or by our other plug-in format in this one, is greyed and says so instead.
    DeviceComponent (TarnelDeviceSelector& owner, int serial, bool connected, bool enabled, bool inUseElsewhere);
    ~DeviceComponent() override;

    // "KV Tarnel, sn: " and the serial with at least four digits; a serial not read yet (or
    // negative) shows as 0000.
    static juce::String textFor (int serial);
    static constexpr const char* inUseElsewhereText = "IN USE\nELSEWHERE";

    bool isInUseElsewhere() const noexcept { return inUseElsewhere; }

    int getSerial() const noexcept { return serial; }
    juce::TextButton& getButton() noexcept { return button; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

private:
    juce::Rectangle<int> buttonArea() const;

    // The selector may be gone by the time a click arrives: the popup outlives the menu bar
    // until it is dismissed.
    juce::WeakReference<TarnelDeviceSelector> owner;
    // The rows keep the popup's look-and-feel alive for as long as the popup shows them.
    std::shared_ptr<juce::LookAndFeel> lookAndFeel;
    const int serial;
    const bool inUseElsewhere;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceComponent)
};

// The popup list of the units the registry knows, one row per unit in the registry's order, from
// which the user chooses the unit this insert drives, or none. The list is a snapshot taken when
// it opens. Message thread only.
class TarnelDeviceSelector
{
public:
    struct Actions
    {
        std::function<void (int serial)> connect;
        std::function<void()> disconnect;
    };

    explicit TarnelDeviceSelector (Actions actionsToUse);
    // Closes every open popup menu, so none shows rows of a selector that is gone.
    ~TarnelDeviceSelector();

    TarnelDeviceSelector (const TarnelDeviceSelector&) = delete;
    TarnelDeviceSelector& operator= (const TarnelDeviceSelector&) = delete;

    // Builds the rows for the registry's entries; ownBridge is this insert's link to its unit.
    // A list already open is closed first.
    const juce::PopupMenu& refill (const std::vector<TarnelHidManager::ConnectionInfo>& entries,
                                   const juce::HidDevice::Listener* ownBridge);

    // Shows the rows next to the target; with no row nothing opens.
    void show (juce::Component& target);
    // Whether the rows last shown are still open.
    bool isShowing() const noexcept { return showing; }

    // Closes every open popup menu and forgets the rows.
    void close();

    // What a row's button does: the action, then every open popup menu closes.
    void rowClicked (bool disconnectRow, int serial);

    const juce::PopupMenu& getMenu() const noexcept { return deviceMenu; }
    const std::shared_ptr<juce::LookAndFeel>& getLookAndFeel() const noexcept { return lookAndFeel; }

private:
    Actions actions;
    std::shared_ptr<juce::LookAndFeel> lookAndFeel;
    juce::PopupMenu deviceMenu;
    bool used = false;
    bool showing = false;
    // Tells the closing of the list shown last from that of lists closed before.
    int shownCount = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TarnelDeviceSelector)
};
