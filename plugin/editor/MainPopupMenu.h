#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The menu bar's main popup menu: its items, and what a choice does to the view type and scale.
namespace TarnelMainPopupMenu
{
enum ItemId : int
{
    extendedControls = 1,
    basicControls = 2,
    showSidechain = 3,
    size50 = 10,
    size75 = 11,
    size100 = 12,
    recallHardwareSettings = 13,
    newsletter = 20,
    grZoom = 21,
    version = 100,
    savePresetToFile = 300,
    loadPresetFromFile = 301
};

// What the menu shows ticked, read when it opens.
struct State
{
    int viewType = 4;
    float scaleFactor = 0.75f;
    bool grZoom = false;
    // The preset-file items are offered only while Shift is held as the menu opens.
    bool withPresetFileItems = false;
};

juce::PopupMenu build (const State& state);

// The view type a view item leads to from the current one; other items keep it. A current type
// outside 1..4 counts as basic controls without sidechain.
int viewTypeAfter (int choice, int currentViewType);

// The scale a size item sets; 0 for every other item.
float scaleFactorFor (int choice);
} // namespace TarnelMainPopupMenu
