// Input the presets, the palette, the keys and the menus must take without harm: presets,
// kinds, selections and menu results outside their ranges (0, negative, past the lists), results
// with no menu or dialog behind them, and files that are not there.

#include "PaletteFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pk::test;
using namespace Plonkwerk::UI;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;

// The session holds one reese and one crush, so index 1 is the first outside either list. The rows
// pair a good block with a bad result or a bad block with a good result, so neither check can hide
// behind the other. Result 4, the sample replacement, is tried on blocks that are no samples.
TEST (EditorPaletteBadInput, OutOfRangeInputIsHarmless)
{
    constexpr int intMin = std::numeric_limits<int>::min(), intMax = std::numeric_limits<int>::max();

    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    c.addBlort (BlortKind::reese, {});
    // Adding selects the new Blort; without this the crush would be aimed at the reese and not at
    // the vocal.
    c.select (Selection::none());
    c.addEffect (ZorpKind::crush);
    s.tick();

    // Rows that change nothing: the drop, its history and the desktop stay as they are.
    const struct Row
    {
        const char* name;
        // The actions capture the editor and session by reference and run later, in the loop
        // below. The key rows also expect keyPressed to return false, which tells JUCE the key was
        // not used and may go on to another component.
        std::function<void()> act;
    } unchanged[] = {
        { "Zorp kind 25", [&] { e.toggleZorp ((ZorpKind) 25); } },
        { "Zorp kind 255", [&] { e.toggleZorp ((ZorpKind) 255); } },
        { "Blort kind 8", [&] { e.toggleBlort ((BlortKind) 8); } },
        { "Blort kind 255", [&] { e.toggleBlort ((BlortKind) 255); } },
        { "a block menu for Zorp -1", [&] { e.showBlockMenu (Selection::zorp (-1)); } },
        { "a block menu for Zorp 1 of 1", [&] { e.showBlockMenu (Selection::zorp (1)); } },
        { "a block menu for Blort INT_MAX", [&] { e.showBlockMenu (Selection::blort (intMax)); } },
        { "a block menu for selection kind 9", [&] { e.showBlockMenu (Selection { 9, 0 }); } },
        { "a block menu for selection kind -1", [&] { e.showBlockMenu (Selection { -1, 0 }); } },
        { "a block menu for the vocal", [&] { e.showBlockMenu (Selection::vocal()); } },
        { "block result 0", [&] { e.blockMenuResult (Selection::blort (0), 0); } },
        { "block result -1", [&] { e.blockMenuResult (Selection::blort (0), -1); } },
        { "block result 5", [&] { e.blockMenuResult (Selection::zorp (0), 5); } },
        { "block result 100", [&] { e.blockMenuResult (Selection::zorp (0), 100); } },
        { "block result INT_MIN", [&] { e.blockMenuResult (Selection::zorp (0), intMin); } },
        { "block result 3 for Blort -1", [&] { e.blockMenuResult (Selection::blort (-1), 3); } },
        { "block result 3 for Blort 1 of 1", [&] { e.blockMenuResult (Selection::blort (1), 3); } },
        { "block result 1 for Zorp INT_MIN", [&] { e.blockMenuResult (Selection::zorp (intMin), 1); } },
        { "block result 2 for the vocal", [&] { e.blockMenuResult (Selection::vocal(), 2); } },
        { "block result 4 for a reese", [&] { e.blockMenuResult (Selection::blort (0), 4); } },
        { "block result 4 for a Zorp", [&] { e.blockMenuResult (Selection::zorp (0), 4); } },
        { "clear 0", [&] { e.clearBlocks (0); } },
        { "clear -1", [&] { e.clearBlocks (-1); } },
        { "clear 4", [&] { e.clearBlocks (4); } },
        { "clear INT_MIN", [&] { e.clearBlocks (intMin); } },
        { "length 0", [&] { e.lengthMenuResult (0); } },
        { "length -1", [&] { e.lengthMenuResult (-1); } },
        { "length 10", [&] { e.lengthMenuResult (10); } },
        { "length 99", [&] { e.lengthMenuResult (99); } },
        { "length 101", [&] { e.lengthMenuResult (101); } },
        { "length INT_MAX", [&] { e.lengthMenuResult (intMax); } },
        { "a dialog result with no dialog", [&] { e.lengthDialogResult (1); } },
        { "a dialog result 7 with no dialog", [&] { e.lengthDialogResult (7); } },
        { "closing no dialog", [&] { e.closeLengthDialog(); } },
        { "an empty sample file", [&] { e.addChosenSample (juce::File()); } },
        { "replacing a path no Blort uses", [&] { e.replaceSample ("/nowhere/gone.wav", s.sampleFile ("x.wav")); } },
        { "replacing with no file", [&] { e.replaceSample ({}, juce::File()); } },
        { "an empty key", [&] { EXPECT_FALSE (e.keyPressed (juce::KeyPress())); } },
        { "key code -1", [&] { EXPECT_FALSE (e.keyPressed (juce::KeyPress (-1))); } },
        { "key code INT_MAX with Ctrl", [&] { EXPECT_FALSE (e.keyPressed (key (intMax, true))); } },
    };
    for (const auto& row : unchanged)
    {
        // Taken afresh before each row, so a row that does change something is blamed alone and
        // the rows after it are still judged fairly.
        const auto before = s.working();
        // Comparing the drop is not enough: an edit that puts back equal values would leave it the
        // same and still add an undo step.
        const int undoSteps = s.controller().getUndoCount();
        // These counts catch input that leaves the drop alone but opens a menu, dialog or file
        // picker, or posts a follow-up.
        const auto menus = s.desktop.menus.size(), prompts = s.desktop.prompts.size(), posted = s.desktop.posted.size();
        const auto choosers = s.desktop.choosers.size();
        row.act();
        // The tick gives the editor the chance to act on whatever the row left behind before
        // anything is compared.
        s.tick();
        EXPECT_TRUE (s.working() == before) << row.name;
        EXPECT_EQ (s.controller().getUndoCount(), undoSteps) << row.name;
        EXPECT_EQ (s.desktop.menus.size(), menus) << row.name;
        EXPECT_EQ (s.desktop.prompts.size(), prompts) << row.name;
        EXPECT_EQ (s.desktop.posted.size(), posted) << row.name;
        EXPECT_EQ (s.desktop.choosers.size(), choosers) << row.name;
    }

    // Presets outside 0..9 take the nearest one.
    const struct
    {
        int index, preset;
    } presets[] = { { -1, 0 }, { intMin, 0 }, { 10, 9 }, { intMax, 9 } };
    // The index is clamped, not refused: -1 and INT_MIN end at 0, 10 and INT_MAX at 9. The
    // document and both of the processor's index getters must agree, so the clamp has to happen
    // before the value is stored anywhere.
    for (const auto& p : presets)
    {
        e.applyPreset (p.index);
        s.tick();
        EXPECT_EQ (s.working().recipe, p.preset) << p.index;
        EXPECT_EQ (s.p->getPresetIndex(), p.preset) << p.index;
        EXPECT_EQ (s.p->getRecipeIndex(), p.preset) << p.index;
    }

    // A document that holds a recipe index outside the table still lights tab 2 within it.
    auto t = s.working();
    t.recipe = 42;
    // Goes straight to the processor and so past the clamp in applyPreset, the way a loaded
    // document might bring in such a value.
    s.p->setTreatment (t, false);
    s.tick();
    EXPECT_TRUE (e.chapterTab (presetsChapter).isDone());

    // The page still paints.
    const auto image = s.paint();
    // A low floor on one near-black colour, enough to tell a painted page from a blank one without
    // fixing its details.
    EXPECT_GT (pktest::countPixels (image, image.getBounds(), juce::Colour (0xff050307), 4), 10000);
}
