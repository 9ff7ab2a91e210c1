// The editor's keys on a real processor and editor, one row per key and modifier: whether the key
// was used (an unused key goes on to the host or the window) and what it did to the drop.

#include "PaletteFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;
using juce::KeyPress;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;

namespace
{
/** What a key did: the drop's block count and selection, the history, and the transport. */
struct Outcome
{
    // Blorts and Zorps are counted together, so the start from setUp reads 3: one undo makes it 2,
    // and one redo, duplicate or restored Zorp makes it 4.
    int blocks = 0;
    Selection selection;
    int undo = 0, redo = 0;
    // The transport is seen through these two values: starting to play raises the generation and
    // leaves a render pending, while stopping raises the generation with nothing pending.
    int renderGeneration = 0;
    bool renderPending = false;

    // Compares every field, so whatever a row's `expect` leaves alone is checked to be unchanged.
    // A field added here is covered too, but it must also be filled in by outcomeOf.
    bool operator== (const Outcome&) const = default;
};

// GoogleTest prints both outcomes through this when an EXPECT_EQ fails. It has to stay in the
// namespace of Outcome to be found by argument-dependent lookup.
std::ostream& operator<< (std::ostream& out, const Outcome& o)
{
    return out << o.blocks << " blocks, selection " << o.selection.kind << "/" << o.selection.index << ", undo " << o.undo
               << ", redo " << o.redo << ", generation " << o.renderGeneration << (o.renderPending ? " pending" : "");
}

Outcome outcomeOf (PaletteSession& s)
{
    // Reads the working drop straight from the session, so an edit made by a key shows without a
    // tick in between.
    const auto& w = s.working();
    return { (int) (w.effects.size() + w.sounds.size()), s.controller().getSelection(), s.controller().getUndoCount(),
             s.controller().getRedoCount(), s.p->getRenderGeneration(), s.p->isRenderPending() };
}

/** The drop every row starts from: two Blorts and a Zorp on the vocal, the second Blort
    selected, and a second Zorp undone so that there is something to redo. */
void setUp (PaletteSession& s)
{
    auto& c = s.controller();
    c.addBlort (BlortKind::whoosh, {});
    c.addBlort (BlortKind::impact, {});
    // Deselects the Blort first, so that the Zorps that follow go on the vocal and not on a
    // selected block.
    c.select (Selection::none());
    c.addEffect (ZorpKind::pump); // both on the vocal
    c.addEffect (ZorpKind::ghost);
    // Leaves 3 blocks and one step to redo. This has to be the last edit, since a new edit empties
    // the redo history, as the Ctrl+D and Delete rows expect.
    c.undo();
    // Indexes count from zero, so 1 is the second Blort, and the copy that Ctrl+D makes is
    // expected at 2. Selecting keeps the redo step, which the redo rows rely on.
    c.select (Selection::blort (1));
    s.tick();
}
}

TEST (EditorKeys, EachKeyAndModifierIsUsedOrLeftToTheHost)
{
    enum Setting
    {
        noVocal,
        vocal,
        playing
    };
    const struct Row
    {
        const char* name;
        // The flags passed to `key` after the key code are Ctrl, Shift and Alt, in that order.
        KeyPress key;
        Setting setting;
        // What keyPressed must return; false passes the key on.
        bool used;
        std::function<void (Outcome&)> expect; // from the outcome before the key; empty: nothing changes
    } rows[] = {
        { "Ctrl+Z undoes", key ('z', true), noVocal, true, [] (Outcome& o) { o.blocks = 2; o.undo -= 1; o.redo += 1; } },
        { "Ctrl+Z with the letter's upper case", key ('Z', true), noVocal, true, [] (Outcome& o) { o.blocks = 2; o.undo -= 1; o.redo += 1; } },
        { "Ctrl+Shift+Z redoes", key ('z', true, true), noVocal, true, [] (Outcome& o) { o.blocks = 4; o.undo += 1; o.redo -= 1; } },
        { "Ctrl+Y redoes", key ('y', true), noVocal, true, [] (Outcome& o) { o.blocks = 4; o.undo += 1; o.redo -= 1; } },
        { "Ctrl+Shift+Y", key ('y', true, true), noVocal, false, {} },
        { "Ctrl+D duplicates", key ('d', true), noVocal, true, [] (Outcome& o) { o.blocks = 4; o.selection = Selection::blort (2); o.undo += 1; o.redo = 0; } },
        { "Ctrl+Shift+D", key ('d', true, true), noVocal, false, {} },
        { "Ctrl+Q", key ('q', true), noVocal, false, {} },
        { "Ctrl+Delete", key (KeyPress::deleteKey, true), noVocal, false, {} },
        { "Alt+Z", key ('z', false, false, true), noVocal, false, {} },
        { "Ctrl+Alt+Z", key ('z', true, false, true), noVocal, false, {} },
        { "Ctrl+Alt+Y", key ('y', true, false, true), noVocal, false, {} },
        { "Ctrl+Alt+D", key ('d', true, false, true), noVocal, false, {} },
        { "plain Z", key ('z'), noVocal, false, {} },
        { "Delete removes the selected", key (KeyPress::deleteKey), noVocal, true, [] (Outcome& o) { o.blocks = 2; o.selection = {}; o.undo += 1; o.redo = 0; } },
        { "Backspace removes the selected", key (KeyPress::backspaceKey), noVocal, true, [] (Outcome& o) { o.blocks = 2; o.selection = {}; o.undo += 1; o.redo = 0; } },
        { "Shift+Delete", key (KeyPress::deleteKey, false, true), noVocal, false, {} },
        { "Alt+Backspace", key (KeyPress::backspaceKey, false, false, true), noVocal, false, {} },
        { "Escape deselects", key (KeyPress::escapeKey), noVocal, true, [] (Outcome& o) { o.selection = {}; } },
        { "Shift+Escape", key (KeyPress::escapeKey, false, true), noVocal, false, {} },
        { "Alt+Escape", key (KeyPress::escapeKey, false, false, true), noVocal, false, {} },
        { "Space with no vocal and nothing playing", key (KeyPress::spaceKey), noVocal, false, {} },
        { "Space with a vocal plays", key (KeyPress::spaceKey), vocal, true, [] (Outcome& o) { o.renderGeneration += 1; o.renderPending = true; } },
        { "Space while playing stops", key (KeyPress::spaceKey), playing, true, [] (Outcome& o) { o.renderGeneration += 1; } },
        { "Shift+Space with a vocal", key (KeyPress::spaceKey, false, true), vocal, false, {} },
        { "Alt+Space while playing", key (KeyPress::spaceKey, false, false, true), playing, false, {} },
        { "Shift+Up", key (KeyPress::upKey, false, true), noVocal, false, {} },
        { "Left", key (KeyPress::leftKey), noVocal, false, {} },
        { "Right", key (KeyPress::rightKey), noVocal, false, {} },
        { "Return", key (KeyPress::returnKey), noVocal, false, {} },
        { "F1", key (KeyPress::F1Key), noVocal, false, {} },
    };
    for (const auto& row : rows)
    {
        // A new session for each row, so that no edit, selection or history carries over from the
        // row before.
        PaletteSession s (row.setting != noVocal);
        setUp (s);
        if (row.setting == playing)
            s.p->playing = true; // as the audio thread publishes it
        // Taken after the setup and before the key, so the row's function only has to describe the
        // difference. For Ctrl+Z it turns 3 blocks into 2 and moves one step from undo to redo.
        auto expected = outcomeOf (s);
        if (row.expect)
            row.expect (expected);

        // The key is pressed inside this check, so it has to come before the outcome is read
        // below.
        EXPECT_EQ (s.editor().keyPressed (row.key), row.used) << row.name;
        EXPECT_EQ (outcomeOf (s), expected) << row.name;
        s.p->playing = false;
    }
}

TEST (EditorKeys, UpAndDownAreUsedOnlyWhenTheSelectionMoves)
{
    // Starts with an empty drop, unlike the rows above, which go through setUp.
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();

    // No block: nothing to step to.
    EXPECT_FALSE (e.keyPressed (key (KeyPress::downKey)));
    EXPECT_FALSE (e.keyPressed (key (KeyPress::upKey)));
    EXPECT_EQ (c.getSelection(), Selection::none());

    c.addBlort (BlortKind::whoosh, {});
    c.addBlort (BlortKind::explosion, {});
    // Clears the selection so that the first Down starts from nothing and lands on the first
    // block.
    c.select (Selection::none());
    s.tick();

    // The presses share one session and build on each other, so their order matters: none, first,
    // second, second again, first, first again. The selection stops at both ends and does not wrap
    // round.
    const struct
    {
        int code;
        bool used;
        bool selectsSomething;
    } presses[] = {
        { KeyPress::downKey, true, true },  // the first block
        { KeyPress::downKey, true, true },  // the second
        { KeyPress::downKey, false, true }, // the last stays
        { KeyPress::upKey, true, true },
        { KeyPress::upKey, false, true }, // the first stays
    };
    Selection previous = c.getSelection();
    for (const auto& press : presses)
    {
        EXPECT_EQ (e.keyPressed (key (press.code)), press.used) << press.code;
        const auto now = c.getSelection();
        // Ties the return value to the effect: a press counts as used exactly when the selection
        // differs from the one before it.
        EXPECT_EQ (now != previous, press.used) << press.code;
        EXPECT_EQ (now.isBlort(), press.selectsSomething) << press.code;
        previous = now;
    }
}

// Unlike Up and Down, these shortcuts are kept from the host even when they have nothing to act
// on.
TEST (EditorKeys, UndoAndRedoCountAsUsedWithAnEmptyHistory)
{
    PaletteSession s;
    auto& e = s.editor();
    // Undoes until the controller reports that nothing is left, which works however many steps the
    // session starts with.
    while (s.controller().undo())
    {
    }
    EXPECT_TRUE (e.keyPressed (key ('z', true)));
    // Empties the other end of the history, so that both redo shortcuts below find nothing to
    // redo.
    while (s.controller().redo())
    {
    }
    EXPECT_TRUE (e.keyPressed (key ('y', true)));
    EXPECT_TRUE (e.keyPressed (key ('z', true, true)));
    EXPECT_TRUE (e.keyPressed (key ('d', true))); // nothing selected: nothing to duplicate
    EXPECT_TRUE (e.keyPressed (key (KeyPress::deleteKey)));
    // None of the presses since the redo history was emptied has put a step back into it.
    EXPECT_EQ (s.controller().getRedoCount(), 0);
}
