/*
 * Wires the menu bar to the plugin instance, the parameter hub and the HID registry. The
 * constructor subscribes to the snapshot, the followed non-automatable indices, the command bus
 * and the connection list, and the destructor removes each of these subscriptions. Clicks on the
 * buttons become commands sent through the instance. A bank click and the GR zoom item write the
 * hub. Other menu results go through TarnelMainPopupMenu and set the view type or scale on every
 * editor of the instance.
 */
#include "plugin/editor/MenuBar.h"

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/MainPopupMenu.h"
#include "plugin/link/HidBridge.h"

using namespace juce;

namespace
{
// The constructor and destructor loop over this same list, so an index added here is both
// subscribed and unsubscribed.
constexpr int naIndicesFollowed[] = { ParamData::IS_CONNECTED,
                                      ParamData::PARAM_AB,
                                      ParamData::CAN_UNDO,
                                      ParamData::CAN_REDO,
                                      ParamData::CAN_PASTE };
} // namespace

MenuBar::MenuBar (TarnelPluginInstance& instance, TarnelParamsManager& hub, const Artwork& artwork, HidSyncClock& clock)
    : KvMainMenu (artwork, clock),
      isShiftDown ([] { return ModifierKeys::getCurrentModifiers().isShiftDown(); }),
      launchBrowser ([] (const URL& url) { url.launchInDefaultBrowser(); }),
      pluginInstance (instance),
      paramsManager (hub),
      buttonA (artwork.boldTypeface),
      buttonB (artwork.boldTypeface),
      deviceSelector ({ [this] (int serial) { pluginInstance.connectToUnit (serial); }, [this] { pluginInstance.disconnectFromUnit(); } })
{
    // Both bank buttons get the bar's colours and their letter; their bounds are set in resized.
    for (auto* bank : { &buttonA, &buttonB })
    {
        bank->setColours (colours);
        bank->setText (bank == &buttonA ? "A" : "B");
        addAndMakeVisible (*bank);
    }

    getButton (undoButton).onClick = [this] { sendCommand (Ids::kvTarnel::undo); };
    getButton (redoButton).onClick = [this] { sendCommand (Ids::kvTarnel::redo); };
    getButton (copyButton).onClick = [this] { sendCommand (Ids::kvTarnel::copy); };
    getButton (pasteButton).onClick = [this] { sendCommand (Ids::kvTarnel::paste); };
    getButton (resetButton).onClick = [this] { sendCommand (Ids::kvTarnel::resetPreset); };
    buttonA.onClick = [this] { selectBank (0); };
    buttonB.onClick = [this] { selectBank (1); };

    paramsManager.addParamListener (this, ParamData::SNAPSHOT, KvParamsManager::notifyOnSubscribe);
    for (const int index : naIndicesFollowed)
        paramsManager.addNonAutomatableParamListener (this, index, KvParamsManager::notifyOnSubscribe);

    // Registered after the parameter model, so this bar is offered each command first.
    pluginInstance.addCommandListener (this);
    if (auto* units = registry())
        units->addConnectionListListener (this);
    // Called once directly, so the USB button shows whether devices are present before any list
    // change arrives, and shows none when no registry exists.
    connectionListChanged();

    setSize (100, 25);
}

MenuBar::~MenuBar()
{
    paramsManager.removeParamListener (this, ParamData::SNAPSHOT);
    for (const int index : naIndicesFollowed)
        paramsManager.removeNonAutomatableParamListener (this, index);
    pluginInstance.removeCommandListener (this);
    // Through the instance: a registry already gone is not made again.
    if (auto* units = registry())
        units->removeConnectionListListener (this);

    // A popup of this bar left open would outlive the window it belongs to.
    if (popupShown)
        PopupMenu::dismissAllActiveMenus();
}

TarnelHidManager* MenuBar::registry() const
{
    return pluginInstance.hidManager;
}

void MenuBar::resized()
{
    KvMainMenu::resized();
    const int h = getHeight();
    // The two buttons are squares as wide as the bar is high, placed left of the USB button with
    // one gap between. For example, height 25, USB button at x 300 and a gap of 4 put A at 246 and
    // B at 271.
    buttonA.setBounds (getUsbButton().getX() - getGap() - 2 * h, 0, h, h);
    buttonB.setBounds (buttonA.getRight(), 0, h, h);
    for (auto* bank : { &buttonA, &buttonB })
        bank->setContentHeight (getTextHeight());
}

void MenuBar::sendCommand (const Identifier& id)
{
    pluginInstance.sendCommand (std::make_unique<KvCommand> (id));
}

void MenuBar::selectBank (int bank)
{
    // Written also when the bank is already chosen: the hub's other listeners hear it.
    paramsManager.setNonAutomatableParamValue (this, ParamData::PARAM_AB, bank);
    // The toggles are updated directly, so they follow the click whether or not the hub calls back
    // its own source.
    nonAutomatableParamValueChanged (ParamData::PARAM_AB, bank);
}

void MenuBar::paramValueChanged (int index, float value)
{
    // The value is clamped before it is truncated, so an out-of-range host value still picks an
    // existing snapshot; with 8 snapshots, 9.7 gives 7 and -1 gives 0.
    if (index == ParamData::SNAPSHOT)
        setSnapNo (static_cast<int> (jlimit (0.0f, static_cast<float> (numSnapshots - 1), value)));
}

void MenuBar::nonAutomatableParamValueChanged (int index, var value)
{
    switch (index)
    {
        case ParamData::IS_CONNECTED: getUsbButton().setConnected (static_cast<bool> (value)); break;
        case ParamData::PARAM_AB:
        {
            // The bank is read back from the hub rather than from value. Any bank other than 0 or
            // 1 leaves both buttons off.
            const int bank = static_cast<int> (paramsManager.getNonAutomatableParamValue (ParamData::PARAM_AB));
            buttonA.setToggleState (bank == 0, dontSendNotification);
            buttonB.setToggleState (bank == 1, dontSendNotification);
            break;
        }
        case ParamData::CAN_UNDO: getButton (undoButton).setEnabled (static_cast<bool> (value)); break;
        case ParamData::CAN_REDO: getButton (redoButton).setEnabled (static_cast<bool> (value)); break;
        case ParamData::CAN_PASTE: getButton (pasteButton).setEnabled (static_cast<bool> (value)); break;
        default: break;
    }
}

void MenuBar::connectionListChanged()
{
    const auto* units = registry();
    // A missing registry and an empty list both show that no devices are present.
    getUsbButton().setDevicesPresent (units != nullptr && ! units->getConnectionList().empty());
}

bool MenuBar::commandListenerCallback (KvCommand* command)
{
    // Only the device-selector command is claimed; returning false leaves every other command to
    // the other listeners.
    if (command == nullptr || command->id != Ids::kvTarnel::showDeviceSelector)
        return false;
    // The connect tick asks every second while the user has not chosen; a list already open
    // stays as it is, so it does not flicker or lose the row under the user's pointer.
    if (! deviceSelector.isShowing())
        openDeviceSelector();
    return true;
}

PopupMenu MenuBar::createMainMenu() const
{
    TarnelMainPopupMenu::State state;
    state.viewType = pluginInstance.viewType;
    state.scaleFactor = pluginInstance.scaleFactor;
    state.grZoom = static_cast<bool> (paramsManager.getNonAutomatableParamValue (ParamData::GR_ZOOM));
    // Tests may clear isShiftDown; a null function counts as Shift not held.
    state.withPresetFileItems = isShiftDown != nullptr && isShiftDown();
    return TarnelMainPopupMenu::build (state);
}

void MenuBar::openMenu()
{
    // Set before the menu shows, so the destructor dismisses it if the bar is deleted while it is
    // open.
    popupShown = true;
    // The result may arrive after this bar is gone.
    createMainMenu().showMenuAsync (PopupMenu::Options().withTargetComponent (&getButton (menuButton)),
                                    [bar = Component::SafePointer<MenuBar> (this)] (int result)
                                    {
                                        // The SafePointer becomes null once the bar is deleted, so
                                        // a late result is dropped.
                                        if (bar != nullptr)
                                            bar->menuClosed (result);
                                    });
}

void MenuBar::menuClosed (int result)
{
    namespace Menu = TarnelMainPopupMenu;
    switch (result)
    {
        case Menu::extendedControls:
        case Menu::basicControls:
        // The new type is worked out from the instance's current one, so the controls half and the
        // sidechain half change independently.
        case Menu::showSidechain: pluginInstance.setViewTypeForAllEditors (Menu::viewTypeAfter (result, pluginInstance.viewType)); break;
        case Menu::size50:
        case Menu::size75:
        case Menu::size100: pluginInstance.setScaleFactorForAllEditors (Menu::scaleFactorFor (result)); break;
        case Menu::recallHardwareSettings: sendCommand (Ids::kvTarnel::revertHardwareSettings); break;
        case Menu::newsletter:
            // Tests may clear launchBrowser, and the item then does nothing.
            if (launchBrowser != nullptr)
                launchBrowser (URL (newsletterAddress));
            break;
        case Menu::grZoom:
        {
            const bool zoomed = static_cast<bool> (paramsManager.getNonAutomatableParamValue (ParamData::GR_ZOOM));
            // The value is toggled from the hub's current one and written with no source, so every
            // listener hears the change.
            paramsManager.setNonAutomatableParamValue (nullptr, ParamData::GR_ZOOM, ! zoomed);
            break;
        }
        case Menu::savePresetToFile: sendCommand (Identifier ("Save hidden preset")); break;
        case Menu::loadPresetFromFile: sendCommand (Identifier ("Load hidden preset")); break;
        // A dismissed menu returns 0 and lands here with no effect.
        default: break;
    }
}

void MenuBar::openDeviceSelector()
{
    std::vector<TarnelHidManager::ConnectionInfo> entries;
    // Without a registry the selector is filled with an empty list.
    if (const auto* units = registry())
        entries = units->getConnectionList();

    popupShown = true;
    // Refilled before it is shown, so the list that opens matches the current connections.
    deviceSelector.refill (entries, pluginInstance.hidBridge.get());
    deviceSelector.show (getUsbButton());
}
