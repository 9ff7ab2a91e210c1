// The edit controller's history, gestures and handover, on a real processor.

#include "EditFixture.h"

#include <memory>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using Plonkwerk::UI::DropEditController;
using Plonkwerk::UI::Selection;

// Adds nothing to the fixture and only gives this suite its name. The tests read the state from
// two sides, getWorking() for the controller's copy and document() for what the processor holds,
// because the two may differ while a gesture is open.
struct EditHistory : EditFixture
{
};

/** The fixed length that the nth numbered edit sets. */
double lengthOfEdit (int n)
{
    // Quarter steps are exact in binary and differ for each n, so a length names the edit that set
    // it: n = 0 gives 1.0, n = 9 gives 3.25, n = 59 gives 15.75. Two equal lengths in a row would
    // be refused and push no step.
    return 1.0 + 0.25 * n;
}
} // namespace

TEST_F (EditHistory, SixtyEditsKeepTheNewestFiftyAndAFiftyFirstUndoIsRefused)
{
    auto& c = editOn (emptyTreatment());
    // Outside a gesture each call is a step of its own, so sixty steps are pushed and the limit
    // has to drop ten of them.
    for (int n = 0; n < 60; ++n)
        c.setDropLength (false, lengthOfEdit (n));
    EXPECT_EQ (c.getUndoCount(), DropEditController::maxHistorySteps);

    for (int n = 0; n < 50; ++n)
        ASSERT_TRUE (c.undo()) << "undo " << n + 1;
    // The loop above counts to a literal 50, so a changed maxHistorySteps shows up either there or
    // here.
    EXPECT_FALSE (c.undo()) << "the 51st undo";

    // The oldest ten steps are gone: fifty undos end at the state after the tenth edit.
    EXPECT_DOUBLE_EQ (c.getWorking().lengthSeconds, lengthOfEdit (9));
    EXPECT_DOUBLE_EQ (document().lengthSeconds, lengthOfEdit (9));
    // Each successful undo moves one step to redo; the refused 51st must not add another.
    EXPECT_EQ (c.getRedoCount(), 50);
}

TEST_F (EditHistory, AnEditAfterAnUndoEmptiesRedoAndARedoDoesNot)
{
    auto& c = editOn (emptyTreatment());
    for (int n = 0; n < 3; ++n)
        c.setDropLength (false, lengthOfEdit (n));

    ASSERT_TRUE (c.undo());
    // Of the lengths 1.0, 1.25 and 1.5 only the first is still applied, with one undo step and two
    // redo steps left.
    ASSERT_TRUE (c.undo());
    EXPECT_EQ (c.getRedoCount(), 2);

    ASSERT_TRUE (c.redo());
    EXPECT_EQ (c.getRedoCount(), 1) << "a redo keeps the rest of the redo steps";
    EXPECT_DOUBLE_EQ (document().lengthSeconds, lengthOfEdit (1));
    // The redone edit goes back on the undo list: one step that was left plus this one.
    EXPECT_EQ (c.getUndoCount(), 2);

    // A real change, since the earlier edits passed false. The same arguments twice would be
    // refused and would not test the emptying of redo.
    c.setDropLength (true, 7.0);
    EXPECT_EQ (c.getRedoCount(), 0) << "a new edit empties redo";
    EXPECT_FALSE (c.redo());
    EXPECT_EQ (c.getUndoCount(), 3);
}

TEST_F (EditHistory, UndoRedoAndSyncDoNothingInsideAGesture)
{
    auto& c = editOn (emptyTreatment());
    c.setDropLength (false, 2.0);
    c.setDropLength (false, 3.0);
    // Undoing one of the two edits leaves a step on both lists. With an empty list the refusals
    // below would prove nothing about the gesture.
    ASSERT_TRUE (c.undo());
    ASSERT_EQ (c.getUndoCount(), 1);
    ASSERT_EQ (c.getRedoCount(), 1);

    c.beginGesture();
    // Read after beginGesture(), so the comparison at the end covers only the undo, the redo and
    // the sync.
    const int changesBefore = changes;
    EXPECT_FALSE (c.undo());
    EXPECT_FALSE (c.redo());
    EXPECT_EQ (c.getUndoCount(), 1);
    EXPECT_EQ (c.getRedoCount(), 1);
    EXPECT_DOUBLE_EQ (c.getWorking().lengthSeconds, 2.0);

    // An outside change waits until the gesture has ended.
    auto outside = document();
    // The working copy has no Zorps so far, so one appearing there could only have come from the
    // sync.
    outside.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, 1.0));
    processor.setTreatment (outside, false);
    c.syncFromProcessor();
    EXPECT_TRUE (c.getWorking().effects.empty());
    EXPECT_EQ (c.getUndoCount(), 1);
    EXPECT_EQ (changes, changesBefore);
    c.endGesture();
}

//==============================================================================
TEST_F (EditHistory, ADragOverManyTicksIsOneStepUndoneToThePress)
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 2.0));
    auto& c = editOn (t);
    const int undoBefore = c.getUndoCount();

    c.beginGesture();
    // The ticks are called by hand, so the order of moves and handovers is fixed: twelve ticks
    // with five moves before each, sixty moves in all.
    for (int tick = 0; tick < 12; ++tick)
    {
        for (int move = 1; move <= 5; ++move)
        {
            // Runs from 0.01 to 0.01 * (11 * 5 + 5) = 0.6, so the block ends at 1.6 to 2.6. Both
            // ends take the same shift and the length stays 1 s.
            const double shift = 0.01 * (tick * 5 + move);
            c.setBlockSpan (Selection::blort (0), 1.0 + shift, 2.0 + shift);
        }
        c.timerCallback();
    }
    c.endGesture();

    EXPECT_EQ (c.getUndoCount(), undoBefore + 1);
    EXPECT_NEAR (document().sounds[0].start, 1.6, 1e-9);

    ASSERT_TRUE (c.undo());
    // The twelve ticks have already changed the document, so the step must hold the state from the
    // press and not the one before the last tick.
    EXPECT_DOUBLE_EQ (document().sounds[0].start, 1.0);
    EXPECT_DOUBLE_EQ (document().sounds[0].end, 2.0);
    EXPECT_DOUBLE_EQ (c.getWorking().sounds[0].start, 1.0);
    EXPECT_FALSE (c.undo()) << "the drag was the only step";
}

TEST_F (EditHistory, AGestureHandsOverOnlyOnTicksAndAtTheEnd)
{
    loadVocalOf (3.0);
    auto t = emptyTreatment();
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 2.0));
    auto& c = editOn (t);
    processor.playing.store (true); // as the audio thread sets it while the drop plays: every handover renders
    // Only differences from this number are checked, so renders caused by the setup don't matter.
    const int generation = processor.getRenderGeneration();

    c.beginGesture();
    c.setBlockSpan (Selection::blort (0), 1.1, 2.1);
    // Two moves before a tick: the second replaces the first in the working copy, and 1.1 is never
    // handed over.
    c.setBlockSpan (Selection::blort (0), 1.2, 2.2);
    EXPECT_DOUBLE_EQ (document().sounds[0].start, 1.0) << "edits stay in the working copy between ticks";
    EXPECT_DOUBLE_EQ (c.getWorking().sounds[0].start, 1.2);

    c.timerCallback();
    EXPECT_DOUBLE_EQ (document().sounds[0].start, 1.2) << "the tick hands the working copy over";
    EXPECT_EQ (processor.getRenderGeneration(), generation + 1);

    c.timerCallback();
    EXPECT_EQ (processor.getRenderGeneration(), generation + 1) << "a tick with nothing new hands nothing over";

    c.setBlockSpan (Selection::blort (0), 1.3, 2.3);
    c.setBlockSpan (Selection::blort (0), 1.4, 2.4);
    c.setBlockSpan (Selection::blort (0), 1.5, 2.5);
    EXPECT_DOUBLE_EQ (document().sounds[0].start, 1.2);
    // No tick has run since the move to 1.3, so the end of the gesture must hand over the last
    // position itself. The three moves cost one render.
    c.endGesture();
    EXPECT_DOUBLE_EQ (document().sounds[0].start, 1.5) << "and once more at the end";
    EXPECT_EQ (processor.getRenderGeneration(), generation + 2) << "two handovers, two renders";
    EXPECT_EQ (c.getUndoCount(), 1);
}

TEST_F (EditHistory, AGestureShowsAClampedValueOnlyWhenItEnds)
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 2.0));
    auto& c = editOn (t);

    c.beginGesture();
    c.setBlortParam (0, 0, 40.0f); // levelDb beyond the processor's +12 dB
    // The processor clamps what it is given, but the tick doesn't read the result back. That
    // happens in endGesture().
    c.timerCallback();
    EXPECT_FLOAT_EQ (document().sounds[0].levelDb, 12.0f);
    EXPECT_FLOAT_EQ (c.getWorking().sounds[0].levelDb, 40.0f) << "the working copy runs ahead during the gesture";
    c.endGesture();
    EXPECT_FLOAT_EQ (c.getWorking().sounds[0].levelDb, 12.0f);
}

TEST_F (EditHistory, AnEmptyGesturePushesNothingButStillCallsOnChanged)
{
    auto& c = editOn (emptyTreatment());
    c.beginGesture();
    c.timerCallback();
    c.setDropLength (true, 4.0); // already so: refused
    // Neither the start of a gesture, nor a tick without edits, nor a refused edit notifies.
    EXPECT_EQ (changes, 0);
    c.endGesture();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (c.getUndoCount(), 0);
    EXPECT_FALSE (c.undo());

    c.endGesture(); // no gesture is open: nothing
    EXPECT_EQ (changes, 1);
}

TEST_F (EditHistory, DestroyingTheControllerMidGestureHandsTheEditsOver)
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 2.0));
    processor.setTreatment (t, false);

    int calls = 0;
    {
        // Built here and not through editOn(), so the closing brace decides when the destructor
        // runs. The Treatment must be in the processor by now, because the edits below address its
        // Blort 0.
        DropEditController c (processor);
        c.onChanged = [&calls] { ++calls; };
        c.beginGesture();
        c.setBlockSpan (Selection::blort (0), 1.75, 2.75);
        c.setBlortLane (0, pk::drop::BlortLane::over);
        EXPECT_EQ (calls, 2);
        // No tick has run, so both edits exist only in the working copy, and the destructor is
        // their last chance to reach the processor.
        EXPECT_DOUBLE_EQ (document().sounds[0].start, 1.0);
    }
    EXPECT_DOUBLE_EQ (document().sounds[0].start, 1.75);
    EXPECT_EQ (document().sounds[0].lane, pk::drop::BlortLane::over);
    EXPECT_EQ (calls, 2) << "no view is called back while the controller goes";
}

//==============================================================================
TEST_F (EditHistory, SelectionKeepsItsNormalForm)
{
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::radio, 0.0, 1.0));
    t.effects.push_back (zorpAt (ZorpKind::crush, 1.0, 2.0));
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 2.0));
    auto& c = editOn (t);

    // The rows run in order on one controller, and whether a row notifies depends on what the row
    // before it stored. Index 5 and then -3 on the vocal both store the plain vocal, so the second
    // is silent. Reordering rows changes the expected values.
    const struct
    {
        const char* what;
        Selection given, stored;
        bool notifies;
    } cases[] = {
        { "Zorp 1 of two", Selection::zorp (1), Selection::zorp (1), true },
        { "the same again", Selection::zorp (1), Selection::zorp (1), false },
        { "Zorp 8 of two", Selection::zorp (8), Selection::none(), true },
        { "none again", { Plonkwerk::UI::selectionNone, 4 }, Selection::none(), false },
        { "the vocal with index 5", { Plonkwerk::UI::selectionVocal, 5 }, Selection::vocal(), true },
        { "the vocal with index -3", { Plonkwerk::UI::selectionVocal, -3 }, Selection::vocal(), false },
        { "Blort 0", Selection::blort (0), Selection::blort (0), true },
        { "Blort 1 of one", Selection::blort (1), Selection::none(), true },
        { "Zorp -1", Selection::zorp (-1), Selection::none(), false },
        { "an unknown kind", { 7, 0 }, Selection::none(), false },
    };
    for (const auto& k : cases)
    {
        const int before = changes;
        c.select (k.given);
        EXPECT_EQ (c.getSelection(), k.stored) << k.what;
        EXPECT_EQ (changes - before, k.notifies ? 1 : 0) << k.what;
    }
    EXPECT_EQ (c.getUndoCount(), 0) << "selecting is no edit";
}

TEST_F (EditHistory, AnUndoThatRemovesTheSelectedBlockLeavesNone)
{
    auto& c = editOn (emptyTreatment());
    // Adding a Blort selects it, and the Zorp added next goes onto the selected Blort.
    ASSERT_TRUE (c.addBlort (BlortKind::impact, {}));
    ASSERT_TRUE (c.addEffect (ZorpKind::radio));
    ASSERT_EQ (c.getSelection(), Selection::zorp (0)) << "on the selected Blort";
    EXPECT_EQ (c.getWorking().effects[0].target, pk::drop::ZorpTarget::blort);

    ASSERT_TRUE (c.undo());
    EXPECT_EQ (c.getSelection(), Selection::none());
    ASSERT_TRUE (c.redo());
    // Selects the Blort explicitly, so that the first undo below removes only the Zorp and the
    // second removes the selected block.
    c.select (Selection::blort (0));
    ASSERT_TRUE (c.undo());
    ASSERT_TRUE (c.undo());
    EXPECT_TRUE (c.getWorking().sounds.empty());
    EXPECT_EQ (c.getSelection(), Selection::none());
}

TEST (EditPhrase, WithoutAVocalThePhraseIsThreeSeconds)
{
    PlonkwerkAudioProcessor p;
    DropEditController c (p);
    EXPECT_DOUBLE_EQ (c.phraseLength(), 3.0);
    // If the trims counted, the phrase would be 0.5 s long.
    c.setPhraseRange (0.5, 1.0);
    EXPECT_DOUBLE_EQ (c.phraseLength(), 3.0) << "the trims mean nothing without a vocal";
}
