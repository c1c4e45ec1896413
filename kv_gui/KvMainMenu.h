#pragma once

#include "kv_gui/MenuBarShapeButton.h"
#include "kv_gui/MenuBarTextButton.h"
#include "kv_gui/MenuBarUsbButton.h"

#include <functional>

namespace juce
{
// The bar across the top of the editor: the menu icon at the left; in the middle undo and redo,
// the snapshot stepper ("Snapshot:", a previous arrow, the number, a next arrow) and "Copy",
// "Paste", "Reset"; the USB icon at the right. It lays itself out from its height alone and leaves
// what the menus and buttons do to its owner.
class KvMainMenu : public Component
{
public:
    enum ButtonIndex
    {
        menuButton = 0,
        undoButton,
        redoButton,
        copyButton,
        pasteButton,
        resetButton,
        usbButton,
        numButtons
    };

    // The icons and the typeface of the bar's texts.
    struct Artwork
    {
        Path menuIcon, undoIcon, redoIcon, usbIcon, previousArrow, nextArrow;
        Typeface::Ptr boldTypeface;
    };

    // The product's own icons and Lato Bold.
    static Artwork productArtwork();

    static constexpr int numSnapshots = 32;

    explicit KvMainMenu (const Artwork& artwork, HidSyncClock& clock = HidSyncClock::getSystemClock());
    ~KvMainMenu() override;

    // The arrows' choice, with the new index (also when it did not change at either end).
    std::function<void (int index)> onSnapNoChanged;
    std::function<void()> onSnapshotLabelClicked;

    // Shows snapshot index 0..31 (clamped) as 1..32; does not fire onSnapNoChanged.
    void setSnapNo (int index);
    int getSnapNo() const noexcept { return snapNo; }

    MenuBarButton& getButton (ButtonIndex index) const { return *buttons[index]; }
    MenuBarUsbButton& getUsbButton() const { return *usbIcon; }
    MenuBarTextButton& getSnapshotLabel() noexcept { return snapshotLabel; }
    MenuBarShapeButton& getPreviousButton() noexcept { return previousButton; }
    MenuBarTextButton& getNumberButton() noexcept { return numberButton; }
    MenuBarShapeButton& getNextButton() noexcept { return nextButton; }

    // The horizontal gap between groups and the text height, both following the bar's height.
    int getGap() const noexcept { return roundToInt (0.8f * static_cast<float> (getHeight())); }
    float getTextHeight() const noexcept { return 0.6f * static_cast<float> (getHeight()); }

    void lookAndFeelChanged() override;
    void paint (Graphics& g) override;
    void resized() override;

    // What the menu icon and the USB icon open, and the main menu's result (0: dismissed).
    virtual void openMenu() {}
    virtual void menuClosed (int /*result*/) {}
    virtual void openDeviceSelector() {}

protected:
    const MainMenuColours colours;

private:
    void stepSnapshot (int delta);

    Colour gradientTop, gradientBottom;
    OwnedArray<MenuBarButton> buttons;
    MenuBarUsbButton* usbIcon = nullptr;
    MenuBarTextButton snapshotLabel;
    MenuBarShapeButton previousButton;
    MenuBarTextButton numberButton;
    MenuBarShapeButton nextButton;
    int snapNo = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvMainMenu)
};
} // namespace juce
