#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarnel::test
{
// One entry of a popup menu as a user sees it.
struct MenuEntry
{
    enum Kind
    {
        item,
        separator,
        header
    };

    Kind kind = item;
    int id = 0;
    std::string text;
    bool ticked = false;
    bool enabled = true;

    bool operator== (const MenuEntry& other) const;
};

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu);
void PrintTo (const MenuEntry& entry, std::ostream* os);
} // namespace tarnel::test
