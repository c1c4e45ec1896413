/*
 * Shows the connection state by switching the inherited normal colour between idle and connected,
 * with blinkPhase choosing which. A change of either flag resets the phase to the connected flag
 * and starts the clock's blink timer only when units are present but none is connected; each tick
 * flips the phase.
 */
#include "kv_gui/MenuBarUsbButton.h"

namespace juce
{
MenuBarUsbButton::MenuBarUsbButton (HidSyncClock& clock)
    : blinkTimer (clock.createTimer ([this] { blink(); }))
{
}

MenuBarUsbButton::~MenuBarUsbButton()
{
    blinkTimer->stop();
}

void MenuBarUsbButton::setColours (const MainMenuColours& colours)
{
    MenuBarShapeButton::setColours (colours);
    idleColour = colours.normal;
    connectedColour = colours.usbConnected;
    showStateColour();
}

void MenuBarUsbButton::setConnected (bool isConnected)
{
    if (connected == isConnected)
        return;
    connected = isConnected;
    updateConnectionState();
}

void MenuBarUsbButton::setDevicesPresent (bool arePresent)
{
    if (devicesPresent == arePresent)
        return;
    devicesPresent = arePresent;
    updateConnectionState();
}

void MenuBarUsbButton::updateConnectionState()
{
    blinkTimer->stop();
    // Starts on the connected colour when connected, otherwise on idle.
    blinkPhase = connected;
    blinking = ! connected && devicesPresent;
    if (blinking)
        blinkTimer->start (blinkIntervalMs);
    showStateColour();
}

void MenuBarUsbButton::blink()
{
    blinkPhase = ! blinkPhase;
    showStateColour();
}

void MenuBarUsbButton::showStateColour()
{
    // Only normalColour changes, so a toggled or disabled button still shows its own colour.
    normalColour = blinkPhase ? connectedColour : idleColour;
    repaint();
}
} // namespace juce
