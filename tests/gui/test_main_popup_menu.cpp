/*
 * Checks the main popup menu built from a State value: the order and contents of its entries,
 * which items are ticked for each view type and scale, and the view type each view item leads to.
 * Menus are flattened with entriesOf into MenuEntry values, so whole menus or their last few
 * entries can be compared as vectors.
 */
#include <gtest/gtest.h>

#include "plugin/editor/MainPopupMenu.h"
#include "support/MenuItems.h"

using namespace juce;
using namespace tarnel::test;
namespace Menu = TarnelMainPopupMenu;

namespace
{
// Builds an ordinary item entry in the field order kind, id, text, ticked, enabled.
MenuEntry item (int id, const char* text, bool ticked = false, bool enabled = true)
{
    return { MenuEntry::item, id, text, ticked, enabled };
}
const MenuEntry separator { MenuEntry::separator, 0, "", false, true };

// Returns the tick of the entry with the given id, and fails the test when no entry has that id
// rather than quietly returning false.
bool isTicked (const PopupMenu& menu, int id)
{
    for (const auto& entry : entriesOf (menu))
        if (entry.id == id)
            return entry.ticked;
    ADD_FAILURE() << "no item " << id;
    return false;
}
} // namespace

TEST (MainPopupMenu, AFreshInstanceShowsEveryItemInOrder)
{
    const std::vector<MenuEntry> expected {
        item (1, "Extended controls", true),
        item (2, "Basic controls"),
        separator,
        item (3, "Show sidechain", true),
        separator,
        { MenuEntry::header, 0, "GUI SIZE:", false, true },
        item (10, "50%"),
        item (11, "75%", true),
        item (12, "100%"),
        separator,
        item (21, "GR zoom"),
        separator,
        item (13, "Recall hardware settings"),
        separator,
        item (20, "Sign up Korvane newsletter"),
        separator,
        item (100, "Plugin version: 1.0.9", false, false),
    };
    // A default State ticks extended controls, the sidechain and 75%, the same ticks that view
    // type 4 at scale 0.75 gives in the next tests.
    EXPECT_EQ (entriesOf (Menu::build ({})), expected);
}

// With preset-file items allowed, Save and Load come after the newsletter item under their own
// separator, and the version item stays last.
TEST (MainPopupMenu, PresetFileItemsOnlyWithShift)
{
    Menu::State state;
    state.grZoom = true;
    state.withPresetFileItems = true;
    const auto entries = entriesOf (Menu::build (state));

    const std::vector<MenuEntry> tail {
        item (20, "Sign up Korvane newsletter"), separator, item (300, "Save preset to file..."),
        item (301, "Load preset from file..."),  separator, item (100, "Plugin version: 1.0.9", false, false),
    };
    ASSERT_GE (entries.size(), tail.size());
    EXPECT_EQ (std::vector<MenuEntry> (entries.end() - static_cast<long> (tail.size()), entries.end()), tail);
    EXPECT_TRUE (isTicked (Menu::build (state), Menu::grZoom));
}

// View types 0 to 2 tick Basic and 3 to 4 tick Extended; only 2 and 4 tick the sidechain; a scale
// not in the list, such as 0.6, ticks no size.
TEST (MainPopupMenu, TicksFollowViewTypeAndScale)
{
    struct Case
    {
        int viewType;
        float scale;
        bool extended, basic, sidechain, size50, size75, size100;
    };
    const Case cases[] = {
        { 0, 0.5f, false, true, false, true, false, false }, { 1, 0.75f, false, true, false, false, true, false },
        { 2, 1.0f, false, true, true, false, false, true },  { 3, 0.6f, true, false, false, false, false, false },
        { 4, 0.75f, true, false, true, false, true, false },
    };
    for (const auto& c : cases)
    {
        Menu::State state;
        state.viewType = c.viewType;
        state.scaleFactor = c.scale;
        const auto menu = Menu::build (state);
        SCOPED_TRACE (testing::Message() << "view " << c.viewType << ", scale " << c.scale);
        EXPECT_EQ (isTicked (menu, Menu::extendedControls), c.extended);
        EXPECT_EQ (isTicked (menu, Menu::basicControls), c.basic);
        EXPECT_EQ (isTicked (menu, Menu::showSidechain), c.sidechain);
        EXPECT_EQ (isTicked (menu, Menu::size50), c.size50);
        EXPECT_EQ (isTicked (menu, Menu::size75), c.size75);
        EXPECT_EQ (isTicked (menu, Menu::size100), c.size100);
    }
}

// From view 2, basic with the sidechain, Show sidechain leads to 1 and Extended to 4, keeping the
// sidechain; from 0 or 1 the results are the same. GR zoom never changes the view type.
TEST (MainPopupMenu, ViewItemsLeadFromEachViewType)
{
    // Rows: current view type 0..4; columns: "Extended controls", "Basic controls", "Show sidechain".
    const int expected[5][3] = {
        { 3, 1, 2 }, { 3, 1, 2 }, { 4, 2, 1 }, { 3, 1, 4 }, { 4, 2, 3 },
    };
    for (int v = 0; v <= 4; ++v)
    {
        EXPECT_EQ (Menu::viewTypeAfter (Menu::extendedControls, v), expected[v][0]) << v;
        EXPECT_EQ (Menu::viewTypeAfter (Menu::basicControls, v), expected[v][1]) << v;
        EXPECT_EQ (Menu::viewTypeAfter (Menu::showSidechain, v), expected[v][2]) << v;
        EXPECT_EQ (Menu::viewTypeAfter (Menu::grZoom, v), v) << v;
    }
}
