/*
 * Tests the KvMainMenu bar: its layout scaled from the bar's height, snapshot stepping with the
 * arrow buttons, overridable hooks for opening things, the USB icon's colour under a new
 * look-and-feel, and its background gradient. The fixture gives each test a bar built from
 * standInMenuArtwork() and a ManualClock, while the last test builds its own bar from
 * productArtwork().
 */
#include <gtest/gtest.h>

#include "kv_gui/KvMainMenu.h"
#include "support/ComponentImages.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"

#include <vector>

using namespace juce;
using namespace tarnel::test;

namespace
{
class MainMenuBar : public ::testing::Test
{
protected:
    void click (Button& button)
    {
        // triggerClick delivers the click asynchronously, so pending messages are pumped before
        // anything is checked.
        button.triggerClick();
        pumpPending();
    }

    ManualClock clock;
    KvMainMenu bar { standInMenuArtwork(), clock };
};
} // namespace

TEST_F (MainMenuBar, LaysItselfOutFromItsHeight)
{
    for (const auto size : { Point<int> (825, 25), Point<int> (1100, 50) })
    {
        bar.setSize (size.x, size.y);
        // For h = 25: gap = 20, pad = 25 − 15 = 10 and text height = 15. For h = 50, each of these
        // doubles.
        const int h = size.y;
        const int gap = roundToInt (0.8 * h);
        const int pad = h - roundToInt (0.6 * h);
        const float textHeight = 0.6f * static_cast<float> (h);
        SCOPED_TRACE (size.toString());

        auto& undo = bar.getButton (KvMainMenu::undoButton);
        auto& redo = bar.getButton (KvMainMenu::redoButton);
        auto& label = bar.getSnapshotLabel();
        auto& copy = bar.getButton (KvMainMenu::copyButton);
        auto& paste = bar.getButton (KvMainMenu::pasteButton);
        auto& reset = bar.getButton (KvMainMenu::resetButton);

        EXPECT_EQ (bar.getButton (KvMainMenu::menuButton).getBounds(), Rectangle<int> (0, 0, h, h));
        // The USB button ends 0.2·h before the right edge, so at 825 by 25 it starts at x = 795.
        EXPECT_EQ (bar.getUsbButton().getBounds(), Rectangle<int> (static_cast<int> (size.x - 1.2 * h), 0, h, h));

        // The middle group sits in the middle of the bar, each part after the one before.
        EXPECT_LE (std::abs (undo.getX() - (size.x - reset.getRight())), 1);
        EXPECT_EQ (redo.getX(), undo.getRight());
        EXPECT_EQ (label.getX(), redo.getRight() + gap);
        EXPECT_EQ (label.getWidth(), label.getContentWidthForHeight (textHeight) + pad);
        EXPECT_EQ (bar.getPreviousButton().getX(), label.getRight());
        EXPECT_EQ (bar.getNumberButton().getX(), bar.getPreviousButton().getRight());
        EXPECT_EQ (bar.getNextButton().getX(), bar.getNumberButton().getRight());
        EXPECT_EQ (copy.getX(), bar.getNextButton().getRight() + gap);
        EXPECT_EQ (paste.getX(), copy.getRight());
        EXPECT_EQ (reset.getX(), paste.getRight() + gap);
        for (auto* text : { &copy, &paste, &reset })
            EXPECT_EQ (text->getWidth(), text->getContentWidthForHeight (textHeight) + pad);

        EXPECT_EQ (label.getFont().getHeight(), textHeight);
        EXPECT_EQ (bar.getPreviousButton().getContentArea().getHeight(), 0.4f * static_cast<float> (h));
        EXPECT_EQ (static_cast<MenuBarShapeButton&> (undo).getContentArea().getHeight(), 0.75f * static_cast<float> (h));
    }
}

TEST_F (MainMenuBar, ArrowsStepTheSnapshotAndFireAlsoAtTheEnds)
{
    std::vector<int> fired;
    bar.onSnapNoChanged = [&] (int index) { fired.push_back (index); };

    // Snapshot numbers are zero-based and shown plus one, so index 30 is displayed as "31".
    bar.setSnapNo (30);
    EXPECT_TRUE (fired.empty()) << "showing a number fires nothing";
    EXPECT_EQ (bar.getNumberButton().getText(), "31");

    click (bar.getNextButton());
    click (bar.getNextButton());
    // At the last index the next arrow still fires, with the same clamped index 31, so the owner
    // hears every click.
    EXPECT_EQ (fired, (std::vector<int> { 31, 31 }));
    EXPECT_EQ (bar.getNumberButton().getText(), "32");

    bar.setSnapNo (0);
    click (bar.getPreviousButton());
    EXPECT_EQ (fired.back(), 0);
    EXPECT_EQ (bar.getNumberButton().getText(), "1");

    // The shown number is clamped to 1..32 at both ends.
    bar.setSnapNo (99);
    EXPECT_EQ (bar.getNumberButton().getText(), "32");
    bar.setSnapNo (-4);
    EXPECT_EQ (bar.getNumberButton().getText(), "1");
}

TEST_F (MainMenuBar, TheSnapshotLabelAndTheIconsOpenWhatTheOwnerInstalls)
{
    struct Recording : KvMainMenu
    {
        using KvMainMenu::KvMainMenu;
        // Overrides the bar's two virtual open hooks. The label instead reports through
        // onSnapshotLabelClicked.
        void openMenu() override { calls.push_back ("menu"); }
        void openDeviceSelector() override { calls.push_back ("devices"); }
        std::vector<std::string> calls;
    } recording { standInMenuArtwork(), clock };
    recording.onSnapshotLabelClicked = [&] { recording.calls.push_back ("label"); };

    click (recording.getButton (KvMainMenu::menuButton));
    click (recording.getUsbButton());
    click (recording.getSnapshotLabel());
    EXPECT_EQ (recording.calls, (std::vector<std::string> { "menu", "devices", "label" }));
}

TEST_F (MainMenuBar, ANewLookAndFeelLeavesTheUsbIconShowingTheUnit)
{
    bar.setSize (825, 25);
    auto& usb = bar.getUsbButton();
    usb.setConnected (true);

    // Another editor opening installs a new default look-and-feel; every open bar hears it.
    LookAndFeel_V4 other;
    bar.setLookAndFeel (&other);
    // Even under a plain LookAndFeel_V4, the connected USB icon keeps its own colour at the
    // centre.
    EXPECT_EQ (centreColour (render (usb)), MainMenuColours().usbConnected);
    // The look-and-feel is detached before the local `other` is destroyed, since a component must
    // not keep using a deleted look-and-feel.
    bar.setLookAndFeel (nullptr);
}

TEST_F (MainMenuBar, PaintsItsGradientTopToBottom)
{
    bar.setSize (200, 25);
    const auto image = render (bar);
    const MainMenuColours colours;
    // The top row matches gradientTop within 1 on red, and lower rows grow darker.
    EXPECT_NEAR (image.getPixelAt (100, 0).getRed(), colours.gradientTop.getRed(), 1);
    EXPECT_LT (image.getPixelAt (100, 22).getBrightness(), image.getPixelAt (100, 2).getBrightness());
}

TEST (ProductMenuBar, EveryIconAndTextIsDrawn)
{
    ManualClock clock;
    KvMainMenu bar (KvMainMenu::productArtwork(), clock);
    bar.setSize (825, 25);
    bar.setSnapNo (0);
    for (int i = 0; i < KvMainMenu::numButtons; ++i)
        EXPECT_FALSE (inkBounds (render (bar.getButton (static_cast<KvMainMenu::ButtonIndex> (i)))).isEmpty()) << i;
    for (Component* part : { static_cast<Component*> (&bar.getSnapshotLabel()),
                             static_cast<Component*> (&bar.getPreviousButton()),
                             static_cast<Component*> (&bar.getNumberButton()),
                             static_cast<Component*> (&bar.getNextButton()) })
        EXPECT_FALSE (inkBounds (render (*part)).isEmpty());
    // The snapshot label uses the Lato typeface.
    EXPECT_EQ (bar.getSnapshotLabel().getFont().getTypefaceName(), "Lato");
}
