/*
 * Builds the menu bar from its artwork and lays it out from its height alone. The seven array
 * buttons are added in ButtonIndex order, so an index names its button; the USB one is also kept
 * as a raw pointer that the array owns. Clicks go to the virtual openMenu and openDeviceSelector,
 * to stepSnapshot, or to the owner's callbacks.
 */
#include "kv_gui/KvMainMenu.h"

#include "kv_gui/KorvaneLookAndFeel.h"
#include "kv_gui/KvArtwork.h"

namespace juce
{
namespace
{
std::unique_ptr<MenuBarButton> makeShapeButton (const Path& icon)
{
    auto button = std::make_unique<MenuBarShapeButton>();
    button->setShape (icon);
    return button;
}

std::unique_ptr<MenuBarButton> makeTextButton (const String& text, Typeface::Ptr typeface)
{
    auto button = std::make_unique<MenuBarTextButton> (typeface);
    button->setText (text);
    return button;
}
} // namespace

// Each call reads the icon data again and creates a new bold typeface.
KvMainMenu::Artwork KvMainMenu::productArtwork()
{
    Artwork artwork;
    artwork.menuIcon = KvArtwork::icon (KvArtwork::Icon::menu);
    artwork.undoIcon = KvArtwork::icon (KvArtwork::Icon::undo);
    artwork.redoIcon = KvArtwork::icon (KvArtwork::Icon::redo);
    artwork.usbIcon = KvArtwork::icon (KvArtwork::Icon::usb);
    artwork.previousArrow = KvArtwork::icon (KvArtwork::Icon::previous);
    artwork.nextArrow = KvArtwork::icon (KvArtwork::Icon::next);
    artwork.boldTypeface = KorvaneLookAndFeel::createLatoBold();
    return artwork;
}

KvMainMenu::KvMainMenu (const Artwork& artwork, HidSyncClock& clock)
    : snapshotLabel (artwork.boldTypeface),
      numberButton (artwork.boldTypeface)
{
    snapshotLabel.setText ("Snapshot:");

    // These adds must follow ButtonIndex order: buttons[menuButton] and the other indexes used
    // below rely on it.
    buttons.add (makeShapeButton (artwork.menuIcon).release());
    buttons.add (makeShapeButton (artwork.undoIcon).release());
    buttons.add (makeShapeButton (artwork.redoIcon).release());
    buttons.add (makeTextButton ("Copy", artwork.boldTypeface).release());
    buttons.add (makeTextButton ("Paste", artwork.boldTypeface).release());
    buttons.add (makeTextButton ("Reset", artwork.boldTypeface).release());
    // Made here rather than by a helper because it needs the clock, and it is kept for
    // getUsbButton and the layout.
    usbIcon = new MenuBarUsbButton (clock);
    usbIcon->setShape (artwork.usbIcon);
    buttons.add (usbIcon);
    previousButton.setShape (artwork.previousArrow);
    nextButton.setShape (artwork.nextArrow);

    for (auto* button : buttons)
        addAndMakeVisible (button);
    addAndMakeVisible (snapshotLabel);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (numberButton);

    snapshotLabel.onClick = [this]
    {
        if (onSnapshotLabelClicked != nullptr)
            onSnapshotLabelClicked();
    };
    buttons[menuButton]->onClick = [this] { openMenu(); };
    usbIcon->onClick = [this] { openDeviceSelector(); };
    // Steps by one and clamps at 1 and 32, so at either end the callback fires with an unchanged
    // index.
    previousButton.onClick = [this] { stepSnapshot (-1); };
    nextButton.onClick = [this] { stepSnapshot (1); };

    // Applies the colours to the gradient and to all the buttons before the first paint.
    lookAndFeelChanged();
}

KvMainMenu::~KvMainMenu() = default;

void KvMainMenu::setSnapNo (int index)
{
    // Clamped to 0..31: for example, 40 shows as 32 and -3 shows as 1.
    snapNo = jlimit (0, numSnapshots - 1, index);
    numberButton.setText (String (snapNo + 1));
    repaint();
}

void KvMainMenu::stepSnapshot (int delta)
{
    setSnapNo (snapNo + delta);
    if (onSnapNoChanged != nullptr)
        onSnapNoChanged (snapNo);
}

void KvMainMenu::lookAndFeelChanged()
{
    // Colours come from the fixed colours member, not from the current look-and-feel, so the
    // result is the same whichever look-and-feel is set.
    gradientTop = colours.gradientTop;
    gradientBottom = colours.gradientBottom;
    for (auto* button : buttons)
        button->setColours (colours);
    for (MenuBarButton* button : { static_cast<MenuBarButton*> (&snapshotLabel),
                                   static_cast<MenuBarButton*> (&previousButton),
                                   static_cast<MenuBarButton*> (&nextButton),
                                   static_cast<MenuBarButton*> (&numberButton) })
        button->setColours (colours);
    repaint();
}

void KvMainMenu::paint (Graphics& g)
{
    const auto height = static_cast<float> (getHeight());
    g.setGradientFill (ColourGradient (gradientTop, 0.0f, 0.0f, gradientBottom, 0.0f, height, false));
    g.fillAll();
    g.setColour (Colours::black);
    g.drawLine (0.0f, height, static_cast<float> (getWidth()), height);
}

void KvMainMenu::resized()
{
    const int h = getHeight();
    const int gap = getGap();
    const float textHeight = getTextHeight();
    // Horizontal padding around the texts, h minus 60% of h: for a height of 30 it is 30 - 18 =
    // 12.
    const int pad = h - roundToInt (0.6f * static_cast<float> (h));
    const float fh = static_cast<float> (h);

    auto place = [h] (Component& component, int x, int width) { component.setBounds (x, 0, width, h); };

    place (*buttons[menuButton], 0, h);
    buttons[menuButton]->setContentHeight (0.7f * fh);

    const int labelWidth = snapshotLabel.getContentWidthForHeight (textHeight);
    const int copyWidth = buttons[copyButton]->getContentWidthForHeight (textHeight);
    const int pasteWidth = buttons[pasteButton]->getContentWidthForHeight (textHeight);
    const int resetWidth = buttons[resetButton]->getContentWidthForHeight (textHeight);

    // The middle group is centred in the whole bar.
    const int free = getWidth() - 5 * h - 3 * gap - 4 * pad - labelWidth - copyWidth - pasteWidth - resetWidth;
    const int x0 = free / 2;

    place (*buttons[undoButton], x0, h);
    place (*buttons[redoButton], buttons[undoButton]->getRight(), h);
    buttons[undoButton]->setContentHeight (0.75f * fh);
    buttons[redoButton]->setContentHeight (0.75f * fh);

    place (snapshotLabel, buttons[redoButton]->getRight() + gap, labelWidth + pad);
    snapshotLabel.setContentHeight (textHeight);
    place (previousButton, snapshotLabel.getRight(), h);
    place (numberButton, previousButton.getRight(), h);
    place (nextButton, numberButton.getRight(), h);
    previousButton.setContentHeight (0.4f * fh);
    numberButton.setContentHeight (textHeight);
    nextButton.setContentHeight (0.4f * fh);

    place (*buttons[copyButton], nextButton.getRight() + gap, copyWidth + pad);
    place (*buttons[pasteButton], buttons[copyButton]->getRight(), pasteWidth + pad);
    // Reset is set a gap apart from paste, while copy and paste touch.
    place (*buttons[resetButton], buttons[pasteButton]->getRight() + gap, resetWidth + pad);
    for (auto index : { copyButton, pasteButton, resetButton })
        buttons[index]->setContentHeight (textHeight);

    // Placed from the right edge, 1.2 heights in, so its square leaves a fifth of a height free on
    // the right; it is not part of the centred group.
    place (*usbIcon, static_cast<int> (static_cast<float> (getWidth()) - 1.2f * fh), h);
    usbIcon->setContentHeight (fh);

    repaint();
}
} // namespace juce
