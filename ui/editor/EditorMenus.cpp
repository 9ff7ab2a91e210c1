/*
 * Builds the block, CLEAR and LENGTH menus and the length dialog from the current Treatment, and
 * reads item ids and typed text back into values. Nothing here changes the drop: the editor shows
 * what is built and applies the result later. A menu and its result are linked only by item ids,
 * so building and decoding must use the same numbering.
 */
#include "ui/editor/EditorMenus.h"

#include "ui/editor/EditorTexts.h"

#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
// UTF-8 bytes, so they go through String::fromUTF8; juce::String's plain char constructor expects
// ASCII.
const char* const ellipsis = "\xe2\x80\xa6"; // "…"
}

bool isBlockOf (const pk::drop::Treatment& treatment, Selection block) noexcept
{
    // The lower bound matters as well: index -1 is refused here, before anyone casts it to an
    // unsigned position.
    if (block.isZorp())
        return juce::isPositiveAndBelow (block.index, (int) treatment.effects.size());
    if (block.isBlort())
        return juce::isPositiveAndBelow (block.index, (int) treatment.sounds.size());
    return false;
}

std::optional<juce::PopupMenu> makeBlockMenu (const pk::drop::Treatment& treatment, Selection block)
{
    // This must precede the indexing below, which has no bounds check of its own.
    if (! isBlockOf (treatment, block))
        return std::nullopt;

    const auto i = (std::size_t) block.index;
    const bool enabled = block.isZorp() ? treatment.effects[i].enabled : treatment.sounds[i].enabled;
    const int count = (int) (block.isZorp() ? treatment.effects.size() : treatment.sounds.size());
    const int limit = block.isZorp() ? pk::drop::maxZorps : pk::drop::maxBlorts;

    juce::PopupMenu menu;
    menu.addItem (blockMenuEnable, enabled ? "Disable" : "Enable");
    menu.addItem (blockMenuDuplicate, count < limit ? "Duplicate" : "Duplicate  (8 max)", count < limit);
    menu.addItem (blockMenuDelete, "Delete");
    // The isBlort test has to come first: for a Zorp, i is a position in effects and may lie
    // beyond the end of sounds.
    if (block.isBlort() && treatment.sounds[i].kind == pk::drop::BlortKind::sample)
        menu.addItem (blockMenuReplace, "Replace sample" + juce::String::fromUTF8 (ellipsis));
    return menu;
}

juce::PopupMenu makeClearMenu (const pk::drop::Treatment& treatment)
{
    const bool zorps = ! treatment.effects.empty();
    const bool blorts = ! treatment.sounds.empty();

    juce::PopupMenu menu;
    menu.addItem (clearZorpsItem, "Clear the Zorps (effects)", zorps);
    menu.addItem (clearBlortsItem, "Clear the Blorts (sounds)", blorts);
    menu.addSeparator();
    // A recipe still set on a drop without blocks also counts as something to clear; -1 means
    // none.
    menu.addItem (clearEverythingItem, "Clear everything (the vocal stays)", zorps || blorts || treatment.recipe != -1);
    return menu;
}

juce::PopupMenu makeLengthMenu (const pk::drop::Treatment& treatment)
{
    juce::PopupMenu menu;
    menu.addItem (lengthAutoItem, "Auto (fit the blocks)", true, treatment.autoLength);
    for (int i = 0; i < (int) dropLengthChoices.size(); ++i)
    {
        const double seconds = dropLengthChoices[(std::size_t) i];
        // Compared with a tolerance, so a length that differs only by rounding still gets its
        // tick. Under auto no fixed length is ticked, although lengthSeconds keeps its value.
        const bool ticked = ! treatment.autoLength && std::abs (treatment.lengthSeconds - seconds) < 1.0e-6;
        menu.addItem (lengthFirstFixedItem + i, formatLengthSeconds (seconds) + " seconds", true, ticked);
    }
    menu.addSeparator();
    menu.addItem (lengthCustomItem, "Custom" + juce::String::fromUTF8 (ellipsis));
    return menu;
}

std::optional<double> lengthOfMenuItem (int itemId) noexcept
{
    const int count = (int) dropLengthChoices.size();
    // Ids run on from lengthFirstFixedItem in table order, so that id plus 2 means choice 2. Any
    // other id, including the 0 of a dismissed menu, gives nothing.
    if (itemId < lengthFirstFixedItem || itemId >= lengthFirstFixedItem + count)
        return std::nullopt;
    return dropLengthChoices[(std::size_t) (itemId - lengthFirstFixedItem)];
}

PromptSpec makeLengthDialogSpec (double seconds)
{
    PromptSpec spec;
    spec.title = "DROP LENGTH";
    spec.message = "Seconds, from " + juce::String (minCustomLengthSeconds, 1) + " to "
        + juce::String ((int) maxCustomLengthSeconds);
    spec.fieldName = "seconds";
    spec.fieldLabel = "Seconds:";
    spec.fieldText = formatLengthSeconds (seconds);
    // The editor applies the field only for result 1, so OK must keep that number.
    spec.buttons = { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                     { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    return spec;
}

std::optional<double> parseLengthEntry (const juce::String& text)
{
    // JUCE's reading: the number at the start of the text, 0 when there is none. A number too
    // large for a double reads as infinity and so becomes the longest length.
    const double value = text.getDoubleValue();
    // Written as a negation so that NaN is refused along with zero and negative numbers; the
    // editor then leaves the length unchanged.
    if (! (value > 0.0))
        return std::nullopt;
    return juce::jlimit (minCustomLengthSeconds, maxCustomLengthSeconds, value);
}

} // namespace Plonkwerk::UI
