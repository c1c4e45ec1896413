#pragma once

#include "kv_core/HidSyncClock.h"
#include "kv_gui/MenuBarShapeButton.h"

namespace juce
{
// The USB icon of the menu bar, which shows the link to the units: steady in the connected colour
// while a unit is attached, blinking between the idle and the connected colour while units are
// listed but none is attached, steady in the idle colour otherwise.
class MenuBarUsbButton : public MenuBarShapeButton
{
public:
    static constexpr int blinkIntervalMs = 500;

    // The blink timer runs on the clock given; tests hand in one they advance themselves.
    explicit MenuBarUsbButton (HidSyncClock& clock = HidSyncClock::getSystemClock());
    ~MenuBarUsbButton() override;

    // Takes the idle and connected colours. The icon keeps showing the connection state: a new
    // look-and-feel repaints it but never turns an attached unit's icon idle.
    void setColours (const MainMenuColours& colours) override;

    // Each change of the state restarts the display from its beginning; a value that does not
    // change leaves it alone (a blink keeps its rhythm).
    void setConnected (bool isConnected);
    void setDevicesPresent (bool arePresent);

    bool isConnected() const noexcept { return connected; }
    bool areDevicesPresent() const noexcept { return devicesPresent; }
    bool isBlinking() const noexcept { return blinking; }

private:
    void updateConnectionState();
    void blink();
    void showStateColour();

    std::unique_ptr<HidSyncClock::Timer> blinkTimer;
    bool connected = false;
    bool devicesPresent = false;
    bool blinking = false;
    // True while the blink shows the connected colour.
    bool blinkPhase = false;
    Colour idleColour, connectedColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarUsbButton)
};
} // namespace juce
