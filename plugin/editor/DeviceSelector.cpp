#include "plugin/editor/DeviceSelector.h"

using namespace juce;

namespace
{
constexpr uint32 popupBackground = 0xFF303030;
constexpr uint32 rowButton = 0xFF1E1E1E;
constexpr float rowFontHeight = 15.0f;
constexpr float noteFontHeight = 11.0f;
constexpr float buttonFontHeight = 11.5f;
constexpr float greyedAlpha = 0.4f;

// The framework's button font, three fifths of the button's height, fills the button with
// "DISCONNECT" from edge to edge; the rows' buttons write their texts smaller, with room on each side.
struct RowLookAndFeel : public LookAndFeel_V4
{
    Font getTextButtonFont (TextButton&, int) override { return Font (buttonFontHeight); }
};

std::shared_ptr<LookAndFeel> makeLookAndFeel()
{
    auto lookAndFeel = std::make_shared<RowLookAndFeel>();
    lookAndFeel->setColour (PopupMenu::backgroundColourId, Colour (popupBackground));
    lookAndFeel->setColour (TextButton::buttonColourId, Colour (rowButton));
    return lookAndFeel;
}
} // namespace

DeviceComponent::DeviceComponent (TarnelDeviceSelector& ownerToUse, int serialToShow, bool connected, bool enabled, bool elsewhere)
    : PopupMenu::CustomComponent (false),
      owner (&ownerToUse),
      lookAndFeel (ownerToUse.getLookAndFeel()),
      serial (serialToShow),
      inUseElsewhere (elsewhere),
      button (connected ? "DISCONNECT" : "CONNECT")
{
    if (enabled || connected)
        addAndMakeVisible (button);
    button.setEnabled (enabled);
    button.onClick = [this, connected]
    {
        if (auto* selector = owner.get())
            selector->rowClicked (connected, serial);
    };
}

DeviceComponent::~DeviceComponent() = default;

String DeviceComponent::textFor (int serialToShow)
{
    return "KV Tarnel, sn: " + String (jmax (0, serialToShow)).paddedLeft ('0', 4);
}

void DeviceComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = rowWidth;
    idealHeight = rowHeight;
}

Rectangle<int> DeviceComponent::buttonArea() const
{
    return { getWidth() - 100, 5, 95, getHeight() - 10 };
}

void DeviceComponent::resized()
{
    button.setBounds (buttonArea());
}

void DeviceComponent::paint (Graphics& g)
{
    auto& lf = getLookAndFeel();
    const bool highlighted = isItemHighlighted();
    g.fillAll (lf.findColour (highlighted ? PopupMenu::highlightedBackgroundColourId : PopupMenu::backgroundColourId));
    auto text = lf.findColour (highlighted ? PopupMenu::highlightedTextColourId : PopupMenu::textColourId);
    if (inUseElsewhere)
        text = text.withMultipliedAlpha (greyedAlpha);
    g.setColour (text);
    g.setFont (rowFontHeight);
    g.drawText (textFor (serial), Rectangle<int> (10, 0, getWidth() - 10, getHeight()), Justification::centredLeft, true);

    // In two lines where the button would be: in one it would not fit there.
    if (inUseElsewhere)
    {
        g.setFont (noteFontHeight);
        g.drawFittedText (inUseElsewhereText, buttonArea().withY (0).withHeight (getHeight()), Justification::centred, 2, 1.0f);
    }
}

TarnelDeviceSelector::TarnelDeviceSelector (Actions actionsToUse)
    : actions (std::move (actionsToUse)),
      lookAndFeel (makeLookAndFeel())
{
}

TarnelDeviceSelector::~TarnelDeviceSelector()
{
    close();
}

const PopupMenu& TarnelDeviceSelector::refill (const std::vector<TarnelHidManager::ConnectionInfo>& entries,
                                               const HidDevice::Listener* ownBridge)
{
    close();
    used = true;
    deviceMenu.setLookAndFeel (lookAndFeel.get());

    // Rows are numbered by position: serials need not be unique, and 0 is no valid item id.
    int itemId = 0;
    for (const auto& entry : entries)
    {
        const bool connected = entry.status == TarnelHidManager::connected;
        const bool enabled = entry.status == TarnelHidManager::available || (connected && ownBridge != nullptr && entry.owner == ownBridge);
        PopupMenu::Item item;
        item.itemID = ++itemId;
        item.customComponent = new DeviceComponent (*this, entry.serial, connected, enabled, entry.ownedElsewhere);
        // Nothing here can be done with another host's unit: its row does not light up under the mouse.
        item.isEnabled = ! entry.ownedElsewhere;
        deviceMenu.addItem (std::move (item));
    }
    return deviceMenu;
}

void TarnelDeviceSelector::show (Component& target)
{
    if (deviceMenu.getNumItems() == 0)
        return;
    showing = true;
    deviceMenu.showMenuAsync (PopupMenu::Options().withTargetComponent (&target),
                              [selector = WeakReference<TarnelDeviceSelector> (this), shown = ++shownCount] (int)
                              {
                                  if (selector != nullptr && selector->shownCount == shown)
                                      selector->showing = false;
                              });
}

void TarnelDeviceSelector::close()
{
    if (! used)
        return;
    PopupMenu::dismissAllActiveMenus();
    deviceMenu.clear();
}

void TarnelDeviceSelector::rowClicked (bool disconnectRow, int serial)
{
    if (disconnectRow)
    {
        if (actions.disconnect != nullptr)
            actions.disconnect();
    }
    else if (actions.connect != nullptr)
    {
        actions.connect (serial);
    }
    // The rows stay until the next refill: the clicked one is still running its callback.
    PopupMenu::dismissAllActiveMenus();
}
