/*
 * Drives one plugin instance's menu bar inside a real window on an X display of its own, so popups
 * and modal state behave as they would on screen. Each test builds an instance from the UnitRig,
 * attaches a MenuBar through makeBar and then clicks its buttons, calls menuClosed with a chosen
 * id, or calls the instance's connect tick through timerCallback. Results are read back from the
 * instance's parameter hub, from the rig's simulated USB units and their registry entries, and
 * from the modal component list. Much of the work is delivered asynchronously, so most checks come
 * after pumping the message loop or waiting with pumpUntil.
 */
#include <gtest/gtest.h>

#include "plugin/editor/MainPopupMenu.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/PluginEditor.h"
#include "support/ComponentImages.h"
#include "support/HubRecorder.h"
#include "support/MenuItems.h"
#include "support/MessageLoop.h"
#include "support/UnitRig.h"
#include "support/XvfbDisplay.h"

using namespace juce;
using namespace tarnel::test;
namespace Menu = TarnelMainPopupMenu;

namespace
{
// Records the commands that reach the instance's bus and keeps the preset-file ones from opening
// a real file dialog.
struct CommandSpy : CommandListener
{
    // Logs every command id it sees and reports the two preset-file commands as handled.
    bool commandListenerCallback (KvCommand* command) override
    {
        seen.push_back (command->id.toString().toStdString());
        return command->id == Identifier ("Save hidden preset") || command->id == Identifier ("Load hidden preset");
    }
    std::vector<std::string> seen;
};

// The menu bar of one instance, in a window of its own, with popups shown on a private X server.
class MenuBarTest : public ::testing::Test
{
protected:
    // Fails setup at once if no display can be had, since every later step needs a mapped window.
    void SetUp() override
    {
        ASSERT_TRUE (useOwnXDisplay());
        window.setSize (825, 100);
        window.addToDesktop (0);
        window.setVisible (true);
        // Popup menus stay open only while the process has the keyboard focus; with no window
        // manager the window takes it itself once it is mapped.
        ASSERT_TRUE (pumpUntil (
            [this]
            {
                window.toFront (true);
                return Process::isForegroundProcess();
            }));
    }

    // Destroys the bar before dismissing any menus still open, then pumps briefly so their
    // teardown runs before the fixture and its window go away.
    void TearDown() override
    {
        bar.reset();
        PopupMenu::dismissAllActiveMenus();
        pumpFor (20);
    }

    // Replaces any earlier bar, giving it the instance's hub, the test artwork and the rig's
    // clock, and makes it visible across the top 25 pixels of the window.
    MenuBar& makeBar (TarnelPluginInstance& instance)
    {
        bar = std::make_unique<MenuBar> (instance, instance.getTarnelParamsManager(), standInMenuArtwork(), rig.clock);
        bar->setSize (825, 25);
        window.addAndMakeVisible (*bar);
        return *bar;
    }

    // Pumps the message loop twice after the click, because the checks that follow rely on effects
    // the click delivers asynchronously.
    void click (Button& button)
    {
        button.triggerClick();
        pumpPending();
        pumpPending();
    }

    // A popup counts as open when any current modal component is named "menu".
    static bool aPopupIsOpen()
    {
        for (int i = 0; i < ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
            if (ModalComponentManager::getInstance()->getModalComponent (i)->getName() == "menu")
                return true;
        return false;
    }

    // Lists the custom component of every item in the device selector's menu; items that are not
    // DeviceComponent rows appear as null entries.
    std::vector<DeviceComponent*> shownRows() const
    {
        std::vector<DeviceComponent*> rows;
        for (PopupMenu::MenuItemIterator it (bar->getDeviceSelector().getMenu()); it.next();)
            rows.push_back (dynamic_cast<DeviceComponent*> (it.getItem().customComponent.get()));
        return rows;
    }

    // Returns the row for the unit with this serial, or null when the selector lists no such row.
    DeviceComponent* rowFor (int serial) const
    {
        for (auto* row : shownRows())
            if (row != nullptr && row->getSerial() == serial)
                return row;
        return nullptr;
    }

    UnitRig rig;
    Component window;
    std::unique_ptr<MenuBar> bar;
};
} // namespace

// The undo manager's clock is the local now, and each turn moves it on by 1000 so every gesture is
// stamped later than the one before.
TEST_F (MenuBarTest, ButtonsReachTheModelThroughTheCommandBus)
{
    auto& instance = rig.makeInstance (0, false);
    auto& hub = instance.getTarnelParamsManager();
    int64 now = 0;
    hub.getUndoManager().setClock ([&] { return now; });
    makeBar (instance);
    auto& undo = bar->getButton (KvMainMenu::undoButton);
    auto& redo = bar->getButton (KvMainMenu::redoButton);
    auto& paste = bar->getButton (KvMainMenu::pasteButton);

    // On a fresh instance nothing has been changed or copied, so Undo, Redo and Paste all start
    // disabled.
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_FALSE (redo.isEnabled());
    EXPECT_FALSE (paste.isEnabled());

    const float initial = hub.getParamValue (ParamData::THRESHOLD_1);
    const auto turn = [&] (float value)
    {
        now += 1000;
        hub.beginParamGesture (nullptr, ParamData::THRESHOLD_1);
        hub.setParamValue (nullptr, ParamData::THRESHOLD_1, value);
        hub.endParamGesture (nullptr, ParamData::THRESHOLD_1);
    };

    turn (-20.0f);
    EXPECT_TRUE (undo.isEnabled());
    click (undo);
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_1), initial);
    EXPECT_TRUE (redo.isEnabled());
    click (redo);
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_1), -20.0f);

    // Paste with nothing copied must leave the value where it was.
    click (paste);
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_1), -20.0f) << "nothing copied yet: Paste is disabled";

    // Copy captures -20; after turning to -30, Paste must bring back -20.
    click (bar->getButton (KvMainMenu::copyButton));
    EXPECT_TRUE (paste.isEnabled());
    turn (-30.0f);
    click (paste);
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_1), -20.0f);

    click (bar->getButton (KvMainMenu::resetButton));
    EXPECT_FLOAT_EQ (hub.getParamValue (ParamData::THRESHOLD_1),
                     static_cast<float> (ParamData::paramInfo[ParamData::THRESHOLD_1].defaultValue));
}

// Clicking bank B twice must write the bank parameter twice; the second write happens even though
// B is already chosen.
TEST_F (MenuBarTest, BankButtonsWriteTheBankAndLightOneButton)
{
    auto& instance = rig.makeInstance (0, false);
    auto& hub = instance.getTarnelParamsManager();
    makeBar (instance);
    HubRecorder recorder (hub);
    recorder.listenToNa (ParamData::PARAM_AB);
    auto& a = bar->getBankButton (0);
    auto& b = bar->getBankButton (1);
    EXPECT_TRUE (a.getToggleState());
    EXPECT_FALSE (b.getToggleState());

    click (b);
    click (b);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::naValue, ParamData::PARAM_AB), 2) << "written again when already chosen";
    EXPECT_EQ (static_cast<int> (hub.getNonAutomatableParamValue (ParamData::PARAM_AB)), 1);
    EXPECT_FALSE (a.getToggleState());
    EXPECT_TRUE (b.getToggleState());

    // A bank value with no button of its own (5) must leave both A and B dark.
    hub.setNonAutomatableParamValue (nullptr, ParamData::PARAM_AB, 5);
    EXPECT_FALSE (a.getToggleState());
    EXPECT_FALSE (b.getToggleState());

    click (a);
    EXPECT_EQ (static_cast<int> (hub.getNonAutomatableParamValue (ParamData::PARAM_AB)), 0);
    EXPECT_TRUE (a.getToggleState());
}

// The snapshot value counts from 0 but the number button shows it from 1: snapshot 6 reads "7" and
// 31 reads "32".
TEST_F (MenuBarTest, TheNumberFollowsTheSnapshot)
{
    auto& instance = rig.makeInstance (0, false);
    auto& hub = instance.getTarnelParamsManager();
    hub.applySystemValue (ParamData::SNAPSHOT, 6.0f);
    makeBar (instance);
    EXPECT_EQ (bar->getNumberButton().getText(), "7");
    hub.applySystemValue (ParamData::SNAPSHOT, 31.0f);
    EXPECT_EQ (bar->getNumberButton().getText(), "32");
}

// Only ticked items and ids from savePresetToFile upward are collected, so the list shows the
// current ticks plus the preset-file items when shift is held.
TEST_F (MenuBarTest, MainMenuShowsTheInstancesStateAndPresetItemsOnlyWithShift)
{
    auto& instance = rig.makeInstance (0, false);
    instance.viewType = 0;
    instance.scaleFactor = 0.5f;
    makeBar (instance);

    bool shift = false;
    bar->isShiftDown = [&] { return shift; };
    const auto ids = [&]
    {
        std::vector<int> found;
        for (const auto& entry : entriesOf (bar->createMainMenu()))
            if (entry.ticked || entry.id >= Menu::savePresetToFile)
                found.push_back (entry.id);
        return found;
    };
    EXPECT_EQ (ids(), (std::vector<int> { Menu::basicControls, Menu::size50 }));
    shift = true;
    EXPECT_EQ (ids(), (std::vector<int> { Menu::basicControls, Menu::size50, Menu::savePresetToFile, Menu::loadPresetFromFile }));

    // Each choice updates the instance at once, so the next menu ticks the sidechain, 100% and GR
    // zoom while the preset-file items disappear again with shift released.
    bar->menuClosed (Menu::showSidechain);
    bar->menuClosed (Menu::size100);
    bar->menuClosed (Menu::grZoom);
    shift = false;
    EXPECT_EQ (ids(), (std::vector<int> { Menu::basicControls, Menu::showSidechain, Menu::size100, Menu::grZoom }));
}

TEST_F (MenuBarTest, MainMenuChoicesChangeTheInstance)
{
    auto& instance = rig.makeInstance (0, false);
    auto& hub = instance.getTarnelParamsManager();
    makeBar (instance);
    CommandSpy spy;
    instance.addCommandListener (&spy);
    std::vector<std::string> opened;
    bar->launchBrowser = [&] (const URL& url) { opened.push_back (url.toString (true).toStdString()); };

    struct Step
    {
        int choice;
        int viewType;
        float scale;
        bool grZoom;
    };
    // Starting from the default, Basic gives view 2 because the sidechain stays on; Show sidechain
    // then gives 1, and Extended gives 3. GR zoom toggles on its second choice as well, while 0
    // and the version item change nothing.
    const Step steps[] = {
        { Menu::basicControls, 2, 0.75f, false },
        { Menu::showSidechain, 1, 0.75f, false },
        { Menu::extendedControls, 3, 0.75f, false },
        { Menu::size50, 3, 0.5f, false },
        { Menu::size100, 3, 1.0f, false },
        { Menu::grZoom, 3, 1.0f, true },
        { Menu::grZoom, 3, 1.0f, false },
        { 0, 3, 1.0f, false },
        { Menu::version, 3, 1.0f, false },
    };
    for (const auto& step : steps)
    {
        bar->menuClosed (step.choice);
        EXPECT_EQ (instance.viewType, step.viewType) << step.choice;
        EXPECT_EQ (instance.scaleFactor, step.scale) << step.choice;
        EXPECT_EQ (static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::GR_ZOOM)), step.grZoom) << step.choice;
    }
    // None of the choices above may send a command or open a browser, even after pending messages
    // are delivered.
    pumpPending();
    EXPECT_TRUE (spy.seen.empty());
    EXPECT_TRUE (opened.empty());

    bar->menuClosed (Menu::newsletter);
    EXPECT_EQ (opened, (std::vector<std::string> { MenuBar::newsletterAddress }));

    // The preset-file choices are only posted here and arrive after two pumps, in the order they
    // were chosen.
    bar->menuClosed (Menu::savePresetToFile);
    bar->menuClosed (Menu::loadPresetFromFile);
    EXPECT_TRUE (spy.seen.empty()) << "delivered later";
    pumpPending();
    pumpPending();
    EXPECT_EQ (spy.seen, (std::vector<std::string> { "Save hidden preset", "Load hidden preset" }));
    instance.removeCommandListener (&spy);
}

// The choice is made in the second editor's bar only, but both editors must take each new size.
// Width follows 1100 x scale (75% gives 825, 50% gives 550), while height also depends on the view
// type.
TEST_F (MenuBarTest, ViewAndSizeChosenInOneEditorReachEveryOpenEditor)
{
    auto& instance = rig.makeInstance (0, false);
    std::unique_ptr<AudioProcessorEditor> first (instance.createEditor());
    std::unique_ptr<AudioProcessorEditor> second (instance.createEditor());
    auto& menu = static_cast<TarnelAudioProcessorEditor&> (*second).getMenuBar();

    struct Step
    {
        int choice;
        int width, height;
    };
    const Step steps[] = {
        { 0, 825, 596 },                      // the default: extended controls with sidechain at 75%
        { Menu::basicControls, 825, 382 },    // basic with sidechain
        { Menu::size50, 550, 255 },           //
        { Menu::showSidechain, 550, 180 },    // basic
        { Menu::size100, 1100, 360 },         //
        { Menu::extendedControls, 1100, 645 } // extended
    };
    for (const auto& step : steps)
    {
        menu.menuClosed (step.choice);
        for (auto* editor : { first.get(), second.get() })
        {
            EXPECT_EQ (editor->getWidth(), step.width) << step.choice;
            EXPECT_EQ (editor->getHeight(), step.height) << step.choice;
        }
    }
}

// The editor is destroyed while its own popup is open, once for the main menu and once for the
// device selector; after dismissing all menus nothing may be left open.
TEST_F (MenuBarTest, ClosingTheEditorWithItsPopupOpenTouchesNothingFreed)
{
    rig.plug (258);
    auto& instance = rig.makeInstance (0, false);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));

    for (const bool selector : { false, true })
    {
        std::unique_ptr<AudioProcessorEditor> editor (instance.createEditor());
        window.addAndMakeVisible (*editor);
        auto& menu = static_cast<TarnelAudioProcessorEditor&> (*editor).getMenuBar();
        click (selector ? static_cast<Button&> (menu.getUsbButton()) : menu.getButton (KvMainMenu::menuButton));
        ASSERT_TRUE (aPopupIsOpen()) << selector;

        editor.reset();
        pumpFor (50);
        PopupMenu::dismissAllActiveMenus();
        pumpFor (50);
        EXPECT_FALSE (aPopupIsOpen()) << selector;
    }
}

// The unit's threshold is changed before the instance attaches, and the instance then drives the
// unit with its own value. Recall must not apply the unit's value during the choice itself, only
// on a later turn of the message loop.
TEST_F (MenuBarTest, RecallHardwareSettingsRevertsTheAttachedUnitOnALaterTurn)
{
    auto unit = rig.plug (258);
    unit->turnControl (2, SimulatedUnit::Control::threshold, 0xFF38); // -20 dB before the instance takes over
    auto& instance = rig.makeInstance (258);
    auto& hub = instance.getTarnelParamsManager();
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    instance.timerCallback();
    ASSERT_TRUE (pumpUntil ([&] { return rig.drives (instance, *unit) && rig.settled (instance); }));
    ASSERT_NE (hub.getParamValue (ParamData::THRESHOLD_2), -20.0f);
    makeBar (instance);

    bar->menuClosed (Menu::recallHardwareSettings);
    EXPECT_NE (hub.getParamValue (ParamData::THRESHOLD_2), -20.0f) << "not during the choice";
    EXPECT_TRUE (pumpUntil ([&] { return hub.getParamValue (ParamData::THRESHOLD_2) == -20.0f; }));
}

// While no unit is attached the icon blinks; once the instance drives the unit it stops blinking
// and its centre shows the connected colour, and after disconnecting it blinks again in the normal
// colour.
TEST_F (MenuBarTest, TheUsbIconShowsTheUnitsAndTheLink)
{
    auto unit = rig.plug (258);
    rig.plug (1234);
    auto& instance = rig.makeInstance (258);
    makeBar (instance);
    auto& usb = bar->getUsbButton();
    const MainMenuColours colours;

    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
    EXPECT_TRUE (usb.isBlinking());
    instance.timerCallback();
    ASSERT_TRUE (pumpUntil ([&] { return rig.drives (instance, *unit); }));
    EXPECT_FALSE (usb.isBlinking());
    EXPECT_EQ (centreColour (render (usb)), colours.usbConnected);

    instance.disconnectFromUnit();
    pumpPending();
    EXPECT_TRUE (usb.isBlinking());
    EXPECT_EQ (centreColour (render (usb)), colours.normal);
}

// Two free units with neither remembered make the connect tick open the selector by itself, with
// one row per unit.
TEST_F (MenuBarTest, TheUserChoosesEitherUnitAndTheInstanceAttachesAtOnce)
{
    auto unitA = rig.plug (258);
    auto unitB = rig.plug (1234);
    auto& instance = rig.makeInstance (0);
    makeBar (instance);
    const auto bothFree = [&]
    {
        return rig.probed (2) && rig.entryFor (258)->status == TarnelHidManager::available &&
               rig.entryFor (1234)->status == TarnelHidManager::available;
    };
    ASSERT_TRUE (pumpUntil (bothFree));

    // Two free units and none remembered: the connect tick asks for the selector.
    instance.timerCallback();
    pumpPending();
    pumpPending();
    ASSERT_TRUE (aPopupIsOpen());
    ASSERT_EQ (shownRows().size(), 2u);

    // Chooses B first and then A, so the second pass must wait for B to be let go before A's row
    // can connect.
    for (const auto& choice : { std::pair (unitB, unitA), std::pair (unitA, unitB) })
    {
        const auto& chosen = choice.first;
        const auto& other = choice.second;
        // The unit let go of last is closed by the HID thread before it is free again.
        ASSERT_TRUE (pumpUntil ([&] { return rig.entryFor (chosen->getSerial())->status == TarnelHidManager::available; }));
        click (bar->getUsbButton());
        auto* row = rowFor (chosen->getSerial());
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getButton().getButtonText(), "CONNECT");
        click (row->getButton());

        // Clicking a row claims that unit for this instance's bridge straight away, and the other
        // unit stays unowned.
        ASSERT_NE (instance.hidBridge, nullptr);
        EXPECT_EQ (rig.entryFor (chosen->getSerial())->owner, instance.hidBridge.get()) << "claimed by the click itself";
        EXPECT_EQ (rig.entryFor (other->getSerial())->owner, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return rig.drives (instance, *chosen); }));
        EXPECT_TRUE (pumpUntil ([&] { return ! aPopupIsOpen(); }));
    }

    // The attached unit's row offers DISCONNECT; clicking it drops the bridge and clears the
    // unit's owner.
    click (bar->getUsbButton());
    auto* own = rowFor (unitA->getSerial());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->getButton().getButtonText(), "DISCONNECT");
    click (own->getButton());
    EXPECT_EQ (instance.hidBridge, nullptr);
    EXPECT_EQ (rig.entryFor (unitA->getSerial())->owner, nullptr);
}

// Rows are compared by pointer, so an unchanged list means the very same row components are still
// shown.
TEST_F (MenuBarTest, TheConnectTicksRequestDoesNotRebuildAnOpenList)
{
    rig.plug (258);
    rig.plug (1234);
    auto& instance = rig.makeInstance (0);
    makeBar (instance);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2) && rig.registry().hasIdleUnit(); }));

    instance.timerCallback();
    pumpPending();
    pumpPending();
    ASSERT_TRUE (aPopupIsOpen());
    const auto rows = shownRows();

    // The tick asks again every second while the user has not chosen.
    instance.timerCallback();
    pumpPending();
    pumpPending();
    EXPECT_TRUE (aPopupIsOpen());
    EXPECT_EQ (shownRows(), rows) << "the rows under the user's pointer stay";

    // Once closed, the next request opens it again with a fresh list.
    PopupMenu::dismissAllActiveMenus();
    pumpFor (50);
    instance.timerCallback();
    pumpPending();
    pumpPending();
    EXPECT_TRUE (aPopupIsOpen());
    // After the selector is dismissed, the next request builds new row components, so the pointers
    // differ.
    EXPECT_NE (shownRows(), rows);
}

// With no unit plugged in, the USB icon has nothing to list and must not open a popup.
TEST_F (MenuBarTest, WithNoUnitListedTheUsbIconOpensNothing)
{
    auto& instance = rig.makeInstance (0, false);
    makeBar (instance);
    click (bar->getUsbButton());
    EXPECT_FALSE (aPopupIsOpen());
}

// Destroys the bar with a popup still open; dismissAllActiveMenus then returning false shows no
// menu stayed behind to call back into it.
TEST_F (MenuBarTest, ClosingTheWindowWithAPopupOpenLeavesNothingBehind)
{
    rig.plug (258);
    auto& instance = rig.makeInstance (0, false);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));

    for (const bool selector : { false, true })
    {
        makeBar (instance);
        if (selector)
            click (bar->getUsbButton());
        else
            click (bar->getButton (KvMainMenu::menuButton));
        ASSERT_TRUE (aPopupIsOpen()) << selector;

        bar.reset();
        pumpFor (50);
        // Whatever closes menus later must not reach the bar that is gone.
        EXPECT_FALSE (PopupMenu::dismissAllActiveMenus()) << selector;
        pumpFor (50);
    }
}

// With the connection released and the instance's manager cleared, destroying the bar must not
// create a registry again; the connection count stays zero.
TEST_F (MenuBarTest, TheBarReachesTheRegistryOnlyThroughItsInstance)
{
    auto& instance = rig.makeInstance (0, false);
    makeBar (instance);
    // The registry is gone before the window, as when the last insert ends first.
    TarnelHidConnection::release();
    instance.hidManager = nullptr;
    ASSERT_EQ (TarnelHidConnection::getManagerIfExists(), nullptr);

    bar.reset();
    EXPECT_EQ (TarnelHidConnection::getManagerIfExists(), nullptr) << "no registry made again";
    EXPECT_EQ (TarnelHidConnection::getCount(), 0);
}
