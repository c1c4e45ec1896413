/*
 * Checks the menu of units that the device selector builds from a registry of connection infos on
 * each refill. There is one row per entry. Each row's button text, visibility and enabled state
 * follow the unit's state and which bridge holds the unit. The checks also cover the serial text
 * and the item ids, which callbacks a button click fires, and how rows draw their text with the
 * selector's look and feel. Rows are reached through each menu item's custom component. Clicks are
 * pumped so that posted callbacks have run before calls is read.
 */
#include <gtest/gtest.h>

#include "kv_gui/KvSharedLookAndFeel.h"
#include "plugin/editor/DeviceSelector.h"
#include "support/MessageLoop.h"
#include "support/TextRecorder.h"

#include <string>
#include <vector>

using namespace juce;
using tarnel::test::pumpPending;
using Info = TarnelHidManager::ConnectionInfo;

namespace
{
// Stand-ins for this insert's bridge and another insert's.
struct Owner : HidDevice::Listener
{
    // Does nothing: only the object's address matters, compared with the owner in each registry
    // entry.
    void hidDeviceReceiveCallback (const uint8*, int, uint8*&, int&) override {}
    void hidConnectionCallback (bool) override {}
};

// Walks the menu in order, so rows[i] belongs to registry entry i. A custom component that is not
// a row comes back as null, which the tests assert against before using it.
std::vector<DeviceComponent*> rowsOf (const PopupMenu& menu)
{
    std::vector<DeviceComponent*> rows;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
        rows.push_back (dynamic_cast<DeviceComponent*> (it.getItem().customComponent.get()));
    return rows;
}

// Each test gets a fresh selector whose connect callback records the serial and whose disconnect
// callback records a bare word, so calls shows which callbacks ran and in what order.
class Selector : public ::testing::Test
{
protected:
    TarnelDeviceSelector selector { { [this] (int serial) { calls.push_back ("connect " + std::to_string (serial)); },
                                      [this] { calls.push_back ("disconnect"); } } };
    std::vector<std::string> calls;
    // Their addresses mark who holds a connected unit: ownBridge is passed to refill as this
    // insert's bridge.
    Owner ownBridge, otherBridge;
};
} // namespace

TEST_F (Selector, OneRowPerUnitWithTheButtonItsStateAllows)
{
    // Four states in turn: available, connected through this insert, connected through another
    // insert, and busy.
    const std::vector<Info> registry {
        { 258, TarnelHidManager::available, nullptr },
        { 1234, TarnelHidManager::connected, &ownBridge },
        { 77, TarnelHidManager::connected, &otherBridge },
        { 5, TarnelHidManager::busy, nullptr },
    };
    struct Expected
    {
        const char* text;
        bool buttonShown;
        const char* buttonText;
        bool enabled;
    };
    // An available unit offers CONNECT. A unit held by this insert offers DISCONNECT. A unit held
    // by another insert shows DISCONNECT disabled. A busy unit has its button hidden.
    const Expected expected[] = {
        { "KV Tarnel, sn: 0258", true, "CONNECT", true },
        { "KV Tarnel, sn: 1234", true, "DISCONNECT", true },
        { "KV Tarnel, sn: 0077", true, "DISCONNECT", false },
        { "KV Tarnel, sn: 0005", false, "CONNECT", false },
    };

    const auto rows = rowsOf (selector.refill (registry, &ownBridge));
    ASSERT_EQ (rows.size(), std::size (expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        ASSERT_NE (rows[i], nullptr);
        SCOPED_TRACE (expected[i].text);
        EXPECT_EQ (DeviceComponent::textFor (rows[i]->getSerial()), expected[i].text);
        EXPECT_EQ (rows[i]->getButton().isVisible(), expected[i].buttonShown);
        EXPECT_EQ (rows[i]->getButton().getButtonText(), expected[i].buttonText);
        EXPECT_EQ (rows[i]->getButton().isEnabled(), expected[i].enabled);
    }

    // The list is built anew on every opening.
    EXPECT_EQ (rowsOf (selector.refill ({ registry[0] }, &ownBridge)).size(), 1u);
    EXPECT_TRUE (rowsOf (selector.refill ({}, &ownBridge)).empty());
}

TEST_F (Selector, SerialsArePaddedToFourDigitsAndNeverShownNegative)
{
    // textFor pads to four digits and shows zero or any negative serial as 0000. For example, 42
    // becomes 0042, 12345 keeps all five digits, and -32767 becomes 0000.
    const std::pair<int, const char*> cases[] = {
        { 7, "KV Tarnel, sn: 0007" },      { 42, "KV Tarnel, sn: 0042" }, { 999, "KV Tarnel, sn: 0999" }, { 1000, "KV Tarnel, sn: 1000" },
        { 12345, "KV Tarnel, sn: 12345" }, { 0, "KV Tarnel, sn: 0000" },  { -1, "KV Tarnel, sn: 0000" },  { -32767, "KV Tarnel, sn: 0000" },
    };
    for (const auto& [serial, text] : cases)
        EXPECT_EQ (DeviceComponent::textFor (serial), text) << serial;
}

TEST_F (Selector, UnitsWithoutAUsableSerialStillGetARowEach)
{
    // Serials not read yet, or read as 0, may repeat: rows are told apart by position.
    const std::vector<Info> registry {
        { 0, TarnelHidManager::available, nullptr },
        { -1, TarnelHidManager::available, nullptr },
        { -1, TarnelHidManager::available, nullptr },
    };
    // JUCE popup menus report item id 0 when nothing was chosen, so every row needs a non-zero id.
    // Here the ids are 1, 2 and 3 by position, whatever the serials.
    const auto& menu = selector.refill (registry, &ownBridge);
    std::vector<int> ids;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        EXPECT_NE (it.getItem().itemID, 0);
        EXPECT_NE (it.getItem().customComponent, nullptr);
        ids.push_back (it.getItem().itemID);
    }
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3 }));
}

TEST_F (Selector, RowButtonsConnectOrDisconnectTheirUnit)
{
    const std::vector<Info> registry {
        { 258, TarnelHidManager::available, nullptr },
        { 1234, TarnelHidManager::connected, &ownBridge },
        { 77, TarnelHidManager::connected, &otherBridge },
    };
    // Every row's button is clicked. The available unit connects with its serial and the unit held
    // by this insert disconnects. The row of the unit held by another insert has a disabled
    // button, so its click adds no call.
    auto rows = rowsOf (selector.refill (registry, &ownBridge));
    for (auto* row : rows)
    {
        row->getButton().triggerClick();
        pumpPending();
    }
    EXPECT_EQ (calls, (std::vector<std::string> { "connect 258", "disconnect" })) << "another insert's unit is not released";
}

TEST_F (Selector, ARowOutlivingItsSelectorDoesNothing)
{
    // An open popup keeps its rows after the menu bar is gone, until it is dismissed.
    std::vector<std::string> lateCalls;
    // The row is held by a reference-counted pointer past the end of the block, where the selector
    // is destroyed. A click then must not reach that selector's callbacks.
    ReferenceCountedObjectPtr<PopupMenu::CustomComponent> keptRow;
    {
        TarnelDeviceSelector gone ({ [&] (int) { lateCalls.push_back ("connect"); }, [&] { lateCalls.push_back ("disconnect"); } });
        const auto& menu = gone.refill ({ { 258, TarnelHidManager::available, nullptr } }, nullptr);
        PopupMenu::MenuItemIterator it (menu);
        ASSERT_TRUE (it.next());
        keptRow = it.getItem().customComponent;
    }
    auto* row = dynamic_cast<DeviceComponent*> (keptRow.get());
    ASSERT_NE (row, nullptr);
    row->getButton().triggerClick();
    pumpPending();
    EXPECT_TRUE (lateCalls.empty());
}

// The brightest pixel of the area: the ink of text drawn there, or the background.
float brightestIn (const Image& image, Rectangle<int> area)
{
    // Starts at black's brightness and keeps the largest value found. A single pixel of text is
    // therefore enough to lift the result above a bare background. The area must lie inside the
    // image.
    float brightest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
    return brightest;
}

TEST_F (Selector, AUnitDrivenElsewhereIsGreyedSaysSoAndOffersNothing)
{
    // Another host on this computer, or our other plug-in format in this host, drives unit 9.
    Info elsewhere { 9, TarnelHidManager::busy, nullptr };
    elsewhere.ownedElsewhere = true;
    // Available, busy, and busy in use elsewhere: as a menu item, only the last row is disabled.
    const std::vector<Info> registry { { 258, TarnelHidManager::available, nullptr }, { 5, TarnelHidManager::busy, nullptr }, elsewhere };

    const auto& menu = selector.refill (registry, &ownBridge);
    std::vector<bool> enabled;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
        enabled.push_back (it.getItem().isEnabled);
    EXPECT_EQ (enabled, (std::vector<bool> { true, true, false })) << "the row does not light up under the mouse";

    const auto rows = rowsOf (menu);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_FALSE (rows[2]->getButton().isVisible());

    std::vector<Image> images;
    for (auto* row : rows)
    {
        row->setLookAndFeel (selector.getLookAndFeel().get());
        row->setSize (DeviceComponent::rowWidth, DeviceComponent::rowHeight);
        images.push_back (row->createComponentSnapshot (row->getLocalBounds()));
        row->setLookAndFeel (nullptr);
    }

    // The serial is drawn within x 10 to 160. The button's place is the one the row-background
    // test checks for a row of ideal size.
    const Rectangle<int> serialArea (10, 0, 150, DeviceComponent::rowHeight), buttonArea (170, 5, 95, 25);
    // The rows' background colour, which the next test reads at a corner pixel. A margin of 0.1
    // above its brightness tells drawn ink from bare background.
    const auto background = Colour (0xFF303030).getPerceivedBrightness();
    const auto fullText = brightestIn (images[0], serialArea);
    const auto greyedText = brightestIn (images[2], serialArea);
    EXPECT_GT (greyedText, background + 0.1f) << "its serial is still shown";
    EXPECT_LT (greyedText, fullText - 0.2f) << "greyed against a unit that can be chosen";

    // A unit merely being opened or closed shows an empty place where the button goes; one in use
    // elsewhere says so there.
    EXPECT_FLOAT_EQ (brightestIn (images[1], buttonArea), background);
    EXPECT_GT (brightestIn (images[2], buttonArea), background + 0.1f);
}

TEST_F (Selector, RowsPaintTheirUnitOnTheSelectorsBackground)
{
    // getIdealSize gives 270 by 35. With the selector's look, the button takes (170, 5, 95, 25),
    // and the pixel at (2, 2), clear of text and button, has the background colour.
    const auto rows = rowsOf (selector.refill ({ { 258, TarnelHidManager::available, nullptr } }, nullptr));
    ASSERT_EQ (rows.size(), 1u);
    auto& row = *rows[0];
    int width = 0, height = 0;
    row.getIdealSize (width, height);
    EXPECT_EQ (width, 270);
    EXPECT_EQ (height, 35);

    row.setLookAndFeel (selector.getLookAndFeel().get());
    row.setSize (width, height);
    EXPECT_EQ (row.getButton().getBounds(), Rectangle<int> (170, 5, 95, 25));
    const auto image = row.createComponentSnapshot (row.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (2, 2), Colour (0xFF303030));
    row.setLookAndFeel (nullptr);
}

// Every kind of row, drawn at the smallest and the largest size of the editor it opens from: the
// serial, the button's text and the note of a unit in use elsewhere are whole, neither squeezed nor
// cut short, and keep a margin inside the button or the area they are drawn in.
class SelectorTexts : public Selector, public ::testing::WithParamInterface<int>
{
};

TEST_P (SelectorTexts, AreWholeWithAMarginInEveryKindOfRow)
{
    const KvSharedLookAndFeel editorLook; // the product's font, as in an open editor
    // The parameter arrives as a whole percent, 75 or 100, and is turned into a factor.
    const auto scale = static_cast<float> (GetParam()) / 100.0f;
    Info elsewhere { 9, TarnelHidManager::busy, nullptr };
    elsewhere.ownedElsewhere = true;
    const std::vector<Info> registry {
        { 258, TarnelHidManager::available, nullptr },
        { 1234, TarnelHidManager::connected, &ownBridge },
        { 77, TarnelHidManager::connected, &otherBridge },
        { 5, TarnelHidManager::busy, nullptr },
        elsewhere,
    };

    constexpr int margin = 2;
    const auto rows = rowsOf (selector.refill (registry, &ownBridge));
    ASSERT_EQ (rows.size(), registry.size());
    int texts = 0;
    for (auto* row : rows)
    {
        row->setLookAndFeel (selector.getLookAndFeel().get());
        row->setSize (DeviceComponent::rowWidth, DeviceComponent::rowHeight);
        // linesOf records every text line the row draws at the scale. faultsOf lists any line that
        // is squeezed, cut short or closer than margin to the edge of its area.
        const auto lines = tarnel::test::TextRecorder::linesOf (*row, scale, margin, 24);
        texts += static_cast<int> (lines.size());
        const auto faults = tarnel::test::TextRecorder::faultsOf (lines, margin);
        EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");

        // Only a shown button is measured. The font the look-and-feel picks for it must fit the
        // text within 80 percent of the button's width.
        if (row->getButton().isVisible())
        {
            auto& button = row->getButton();
            auto& methods = dynamic_cast<TextButton::LookAndFeelMethods&> (*selector.getLookAndFeel());
            const auto font = methods.getTextButtonFont (button, button.getHeight());
            EXPECT_LE (font.getStringWidthFloat (button.getButtonText()), static_cast<float> (button.getWidth()) * 0.8f)
                << button.getButtonText() << " leaves a tenth of its button free on each side";
        }
        row->setLookAndFeel (nullptr);
    }
    // A minimum count of texts keeps the fault check from passing on rows that drew nothing, where
    // there would be no lines to find fault with.
    EXPECT_GE (texts, 9) << "five serials, three buttons' texts and the note";
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, SelectorTexts, ::testing::Values (75, 100));
