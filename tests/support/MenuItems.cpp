/*
 * Flattens a PopupMenu into comparable MenuEntry values and prints them for gtest failure
 * messages.
 */
#include "support/MenuItems.h"

namespace tarnel::test
{
bool MenuEntry::operator== (const MenuEntry& other) const
{
    return kind == other.kind && id == other.id && text == other.text && ticked == other.ticked && enabled == other.enabled;
}

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // Top-level entries only: the iterator isn't asked to search recursively, so items inside
    // submenus are not listed.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry entry;
        // An entry marked both separator and header counts as a separator.
        entry.kind = item.isSeparator ? MenuEntry::separator : item.isSectionHeader ? MenuEntry::header : MenuEntry::item;
        entry.id = item.itemID;
        entry.text = item.text.toStdString();
        entry.ticked = item.isTicked;
        entry.enabled = item.isEnabled;
        entries.push_back (entry);
    }
    return entries;
}

void PrintTo (const MenuEntry& entry, std::ostream* os)
{
    // The order must match MenuEntry::Kind, since the kind indexes this table.
    static const char* kinds[] = { "item", "separator", "header" };
    *os << "{" << kinds[entry.kind] << " " << entry.id << " \"" << entry.text << "\"" << (entry.ticked ? " ticked" : "")
        << (entry.enabled ? "" : " disabled") << "}";
}
} // namespace tarnel::test
