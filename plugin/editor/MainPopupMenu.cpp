/*
 * Builds the main popup menu from a State read when it opens, and turns a chosen item id back into
 * a view type or scale factor. build only reads the state, ticking the items that match the
 * current view type, scale and zoom. viewTypeAfter and scaleFactorFor depend on their arguments
 * alone and are called after the menu closes. The view type holds two independent halves, extended
 * or basic and with or without sidechain, and each view item changes one half while keeping the
 * other.
 */
#include "plugin/editor/MainPopupMenu.h"

#include "plugin/core/Main.h"

using namespace juce;

namespace TarnelMainPopupMenu
{
namespace
{
// Only two of the view types count as extended; any other value, an unknown one included, counts
// as basic.
bool isExtended (int viewType)
{
    return viewType == GuiEnums::extendedControls || viewType == GuiEnums::extendedControlsWithSidechain;
}

bool hasSidechain (int viewType)
{
    return viewType == GuiEnums::basicControlsWithSidechain || viewType == GuiEnums::extendedControlsWithSidechain;
}

// The id is the enum value that the close callback later receives as the result; ticked and
// enabled default to a plain, active item.
void addItem (PopupMenu& menu, int id, const String& text, bool ticked = false, bool enabled = true)
{
    menu.addItem (PopupMenu::Item (text).setID (id).setTicked (ticked).setEnabled (enabled));
}
} // namespace

PopupMenu build (const State& state)
{
    PopupMenu menu;
    const int v = state.viewType;
    const float s = state.scaleFactor;

    // isExtended decides both items, so exactly one of the two is ticked.
    addItem (menu, extendedControls, "Extended controls", isExtended (v));
    addItem (menu, basicControls, "Basic controls", ! isExtended (v));
    menu.addSeparator();
    addItem (menu, showSidechain, "Show sidechain", hasSidechain (v));
    menu.addSeparator();
    menu.addSectionHeader ("GUI SIZE:");
    // The sizes are ticked only for exactly the factors they set.
    addItem (menu, size50, "50%", s == 0.5f);
    addItem (menu, size75, "75%", s == 0.75f);
    addItem (menu, size100, "100%", s == 1.0f);
    menu.addSeparator();
    addItem (menu, grZoom, "GR zoom", state.grZoom);
    menu.addSeparator();
    addItem (menu, recallHardwareSettings, "Recall hardware settings");
    menu.addSeparator();
    addItem (menu, newsletter, "Sign up Korvane newsletter");
    if (state.withPresetFileItems)
    {
        menu.addSeparator();
        addItem (menu, savePresetToFile, "Save preset to file...");
        addItem (menu, loadPresetFromFile, "Load preset from file...");
    }
    menu.addSeparator();
    // The version line is disabled, so it cannot be chosen and its id never comes back as a
    // result.
    addItem (menu, version, String ("Plugin version: ") + TARNEL_VERSION, false, false);
    return menu;
}

// For example, with v at extendedControls, showSidechain gives extendedControlsWithSidechain and
// basicControls gives basicControls, because the sidechain half is kept.
int viewTypeAfter (int choice, int v)
{
    const bool sidechain = hasSidechain (v);
    switch (choice)
    {
        case extendedControls: return sidechain ? GuiEnums::extendedControlsWithSidechain : GuiEnums::extendedControls;
        case basicControls: return sidechain ? GuiEnums::basicControlsWithSidechain : GuiEnums::basicControls;
        case showSidechain:
            switch (v)
            {
                case GuiEnums::extendedControlsWithSidechain: return GuiEnums::extendedControls;
                case GuiEnums::basicControlsWithSidechain: return GuiEnums::basicControls;
                case GuiEnums::extendedControls: return GuiEnums::extendedControlsWithSidechain;
                // Reached for basicControls and for any unknown type, both of which turn the
                // sidechain on with basic controls.
                default: return GuiEnums::basicControlsWithSidechain;
            }
        // Every item that is not a view item keeps the current type.
        default: return v;
    }
}

float scaleFactorFor (int choice)
{
    switch (choice)
    {
        case size50: return 0.5f;
        case size75: return 0.75f;
        case size100: return 1.0f;
        // A result of 0 means the choice was not a size item.
        default: return 0.0f;
    }
}
} // namespace TarnelMainPopupMenu
