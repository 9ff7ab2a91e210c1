#pragma once

// A popup menu read back as rows, to compare a built menu with the table it should show.

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>
#include <vector>

namespace pk::test
{

struct MenuRow
{
    enum Kind
    {
        item,
        header,
        separator
    };

    Kind kind = item;
    juce::String text;
    int id = 0;
    bool enabled = true;
    bool ticked = false;

    bool operator== (const MenuRow&) const = default;
};

inline MenuRow menuItem (int id, const juce::String& text, bool enabled = true, bool ticked = false)
{
    return { MenuRow::item, text, id, enabled, ticked };
}

inline MenuRow menuHeader (const juce::String& text)
{
    return { MenuRow::header, text, 0, false, false };
}

inline MenuRow menuSeparator()
{
    return { MenuRow::separator, {}, 0, false, false };
}

/** The menu's top level, row by row. */
inline std::vector<MenuRow> menuRows (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        if (i.isSeparator)
            rows.push_back (menuSeparator());
        else if (i.isSectionHeader)
            rows.push_back (menuHeader (i.text));
        else
            rows.push_back (menuItem (i.itemID, i.text, i.isEnabled, i.isTicked));
    }
    return rows;
}

inline std::ostream& operator<< (std::ostream& out, const MenuRow& row)
{
    static const char* kinds[] = { "item", "header", "separator" };
    return out << kinds[row.kind] << " " << row.id << " \"" << row.text << "\"" << (row.enabled ? "" : " greyed") << (row.ticked ? " ticked" : "");
}

} // namespace pk::test
