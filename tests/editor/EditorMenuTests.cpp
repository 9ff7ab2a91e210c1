// The block, CLEAR and LENGTH menus as the functions that build them, and the DROP LENGTH dialog's
// reading of what the user typed.

#include "PaletteFixture.h"

#include "document/TreatmentOps.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pk::test;
using namespace Plonkwerk::UI;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;

namespace
{
// Zorp kinds count up from 0 and wrap at numZorpKinds, so a count past the table still gives valid
// kinds. A Blort gets its kind and, for a sample, a path; the other fields keep their defaults.
// The default recipe of -1 means no preset.
pk::drop::Treatment dropWith (int zorps, std::vector<BlortKind> blorts, int recipe = -1)
{
    pk::drop::Treatment t;
    t.recipe = recipe;
    for (int i = 0; i < zorps; ++i)
        t.effects.push_back (pk::drop::makeEffectBlock ((ZorpKind) (i % pk::drop::numZorpKinds)));
    for (auto kind : blorts)
    {
        pk::drop::SoundBlock blort;
        blort.kind = kind;
        if (kind == BlortKind::sample)
            blort.samplePath = "/samples/hit.wav";
        t.sounds.push_back (blort);
    }
    return t;
}

// Goes through fromUTF8 because juce::String's plain char constructor takes its text as ASCII and
// would not join these bytes into one character.
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
}

TEST (EditorMenus, TheBlockMenuOffersWhatTheBlockAllows)
{
    auto eightZorps = dropWith (8, { BlortKind::whoosh, BlortKind::sample });
    auto disabled = dropWith (1, { BlortKind::reese });
    disabled.effects[0].enabled = false;
    disabled.sounds[0].enabled = false;
    const auto eightBlorts = dropWith (0, std::vector<BlortKind> (8, BlortKind::sample));

    const struct
    {
        const char* name;
        // A reference, so the drops must outlive the table; they are locals declared above it.
        const pk::drop::Treatment& drop;
        Selection block;
        std::vector<MenuLine> lines;
    } cases[] = {
        { "a Zorp among eight", eightZorps, Selection::zorp (7), { { 1, "Disable", true }, { 2, "Duplicate  (8 max)", false }, { 3, "Delete", true } } },
        { "a whoosh beside eight Zorps", eightZorps, Selection::blort (0), { { 1, "Disable", true }, { 2, "Duplicate", true }, { 3, "Delete", true } } },
        { "a sample Blort", eightZorps, Selection::blort (1), { { 1, "Disable", true }, { 2, "Duplicate", true }, { 3, "Delete", true }, { 4, "Replace sample" + ellipsis, true } } },
        { "a disabled Zorp", disabled, Selection::zorp (0), { { 1, "Enable", true }, { 2, "Duplicate", true }, { 3, "Delete", true } } },
        { "a disabled Blort", disabled, Selection::blort (0), { { 1, "Enable", true }, { 2, "Duplicate", true }, { 3, "Delete", true } } },
        { "a sample among eight Blorts", eightBlorts, Selection::blort (7), { { 1, "Disable", true }, { 2, "Duplicate  (8 max)", false }, { 3, "Delete", true }, { 4, "Replace sample" + ellipsis, true } } },
    };
    for (const auto& c : cases)
    {
        const auto menu = makeBlockMenu (c.drop, c.block);
        ASSERT_TRUE (menu.has_value()) << c.name;
        EXPECT_EQ (menuLines (*menu), c.lines) << c.name;
    }

    // With Zorps 0..7 and Blorts 0..1, the indices 8 and 2 are the first past each list. Such a
    // block gives no menu at all, not one with its lines off.
    for (auto block : { Selection::none(), Selection::vocal(), Selection::zorp (8), Selection::blort (2), Selection::zorp (-1), Selection { 7, 0 } })
        EXPECT_FALSE (makeBlockMenu (eightZorps, block).has_value()) << block.kind << " " << block.index;
}

TEST (EditorMenus, TheClearMenuEnablesWhatWouldClearSomething)
{
    const struct
    {
        const char* name;
        pk::drop::Treatment drop;
        bool zorps, blorts, everything;
    } cases[] = {
        { "a preset without blocks", dropWith (0, {}, 4), false, false, true },
        { "an empty drop", dropWith (0, {}, -1), false, false, false },
        { "Zorps alone", dropWith (2, {}, -1), true, false, true },
        { "Blorts alone", dropWith (0, { BlortKind::impact }, -1), false, true, true },
        { "both and a preset", dropWith (1, { BlortKind::impact }, 0), true, true, true },
    };
    for (const auto& c : cases)
    {
        const std::vector<MenuLine> expected {
            { 1, "Clear the Zorps (effects)", c.zorps },
            { 2, "Clear the Blorts (sounds)", c.blorts },
            separatorLine(),
            { 3, "Clear everything (the vocal stays)", c.everything },
        };
        EXPECT_EQ (menuLines (makeClearMenu (c.drop)), expected) << c.name;
    }
}

TEST (EditorMenus, TheLengthMenuOffersAutoEightLengthsAndACustomOne)
{
    // A fresh Treatment has the automatic length, so Auto is the one line with its second flag
    // set.
    pk::drop::Treatment t;
    const std::vector<MenuLine> expected {
        { 1, "Auto (fit the blocks)", true, true },
        { 2, "2 seconds", true },
        { 3, "3 seconds", true },
        { 4, "4 seconds", true },
        { 5, "6 seconds", true },
        { 6, "8 seconds", true },
        { 7, "10 seconds", true },
        { 8, "12 seconds", true },
        { 9, "15 seconds", true },
        separatorLine(),
        { 100, "Custom" + ellipsis, true },
    };
    EXPECT_EQ (menuLines (makeLengthMenu (t)), expected);

    // The item id minus 2 is the index into dropLengthChoices: id 5 reads entry 3, the length its
    // line calls 6 seconds. Reordering the menu or the table alone would break this.
    for (int id = 2; id <= 9; ++id)
        EXPECT_EQ (lengthOfMenuItem (id), dropLengthChoices[(size_t) (id - 2)]);
    // Auto (1) and Custom (100) are real lines but stand for no fixed length, so they give nullopt
    // just like ids without a line; a caller has to handle them separately.
    for (int id : { 0, 1, 10, 100, -1, std::numeric_limits<int>::min() })
        EXPECT_FALSE (lengthOfMenuItem (id).has_value()) << id;
}

// Leading spaces are skipped and reading stops at the first character that is no part of the
// number. Zero and below are refused before the clamp to 0.5..45, so "0.2" becomes 0.5 but "0"
// gives nothing. "1e999" is too large for a double and still ends at 45.
TEST (EditorMenus, ALengthEntryIsTheNumberItStartsWithWithinTheRange)
{
    const struct
    {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        { "12.5", 12.5 },
        { "100", 45.0 },
        { "0.2", 0.5 },
        { "12s", 12.0 },
        { "  7", 7.0 },
        { "45", 45.0 },
        { "0.5", 0.5 },
        { "1e999", 45.0 },
        { "abc", std::nullopt },
        { "0", std::nullopt },
        { "-3", std::nullopt },
        { "", std::nullopt },
        { "s12", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseLengthEntry (c.text), c.seconds) << c.text;
}

TEST (EditorMenus, TheLengthDialogAsksForSecondsWithinTheRange)
{
    const auto spec = makeLengthDialogSpec (6.0);
    EXPECT_EQ (spec.title, "DROP LENGTH");
    EXPECT_EQ (spec.message, "Seconds, from 0.5 to 45");
    EXPECT_EQ (spec.fieldName, "seconds");
    EXPECT_EQ (spec.fieldLabel, "Seconds:");
    EXPECT_EQ (spec.fieldText, "6");
    ASSERT_EQ (spec.buttons.size(), 2u);
    EXPECT_EQ (spec.buttons[0].text, "OK");
    EXPECT_EQ (spec.buttons[0].result, 1);
    EXPECT_EQ (spec.buttons[0].key, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (spec.buttons[1].text, "Cancel");
    EXPECT_EQ (spec.buttons[1].result, 0);
    EXPECT_EQ (spec.buttons[1].key, juce::KeyPress (juce::KeyPress::escapeKey));

    // The field shows at most one decimal and drops a trailing zero: 4.04 rounds to 4.0 and reads
    // "4", 4.06 rounds to "4.1".
    EXPECT_EQ (makeLengthDialogSpec (4.04).fieldText, "4");
    EXPECT_EQ (makeLengthDialogSpec (4.06).fieldText, "4.1");
    EXPECT_EQ (makeLengthDialogSpec (12.5).fieldText, "12.5");
}
