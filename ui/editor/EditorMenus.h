#pragma once

#include "ui/edit/EditTypes.h"
#include "ui/editor/EditorPresenter.h"

#include "document/DropRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace Plonkwerk::UI
{

// The editor's block, CLEAR and LENGTH menus and its DROP LENGTH dialog, as pure functions of the
// Treatment they describe. The editor shows what they return and hands the chosen item id back to
// its result handlers.

/** The block menu's items. */
enum BlockMenuItem : int
{
    blockMenuEnable = 1,    // "Disable" or "Enable"
    blockMenuDuplicate = 2, // greyed at 8 blocks of the kind
    blockMenuDelete = 3,
    blockMenuReplace = 4 // "Replace sample…", sample Blorts only
};

/** The CLEAR menu's items: also the values `clearBlocks` takes. */
enum ClearMenuItem : int
{
    clearZorpsItem = 1,
    clearBlortsItem = 2,
    clearEverythingItem = 3
};

/** The LENGTH menu's items: 1 automatic, 2 to 9 the fixed lengths, 100 a custom length. */
enum LengthMenuItem : int
{
    lengthAutoItem = 1,
    lengthFirstFixedItem = 2,
    lengthCustomItem = 100
};

/** The LENGTH menu's fixed lengths in seconds, items 2 to 9. */
inline constexpr std::array<double, 8> dropLengthChoices { 2.0, 3.0, 4.0, 6.0, 8.0, 10.0, 12.0, 15.0 };

/** What a custom length may be, in seconds. */
inline constexpr double minCustomLengthSeconds = 0.5;
inline constexpr double maxCustomLengthSeconds = 45.0;

/** Whether the selection is a Zorp or a Blort whose index lies inside its list. */
bool isBlockOf (const pk::drop::Treatment& treatment, Selection block) noexcept;

/** The block menu of a Zorp or Blort of the Treatment: Disable or Enable, Duplicate (greyed as
    "Duplicate  (8 max)" at eight blocks of its kind), Delete, and for a sample Blort "Replace
    sample…". Nothing for any other selection. */
std::optional<juce::PopupMenu> makeBlockMenu (const pk::drop::Treatment& treatment, Selection block);

/** The CLEAR menu: the Zorps, the Blorts, and (after a separator) everything but the vocal, each
    enabled only when it would clear something. */
juce::PopupMenu makeClearMenu (const pk::drop::Treatment& treatment);

/** The LENGTH menu: "Auto (fit the blocks)", the eight fixed lengths, and (after a separator)
    "Custom…"; the item of the current length is ticked. */
juce::PopupMenu makeLengthMenu (const pk::drop::Treatment& treatment);

/** The fixed length of LENGTH menu item `itemId` (2 to 9); nothing for any other id. */
std::optional<double> lengthOfMenuItem (int itemId) noexcept;

/** The DROP LENGTH dialog, holding the fixed length `seconds` for editing. */
PromptSpec makeLengthDialogSpec (double seconds);

/** The length a DROP LENGTH entry asks for: the number at the start of the text, kept within
    0.5 to 45 seconds ("12s" asks for 12, "100" for 45); nothing when the text does not start
    with a number above 0. */
std::optional<double> parseLengthEntry (const juce::String& text);

} // namespace Plonkwerk::UI
