// The drop strip under the pointer: presses, drags, snapping, lanes and processing order,
// handles, the phrase trim, fades, one gesture per drag, the block menu and neighbour selection,
// driven by synthetic mouse events and checked on the controller's Treatment, selection and
// history.

#include "StripFixture.h"

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::ZorpKind;
using Plonkwerk::UI::DragPart;
using Plonkwerk::UI::StripDragMode;

// Takes the fixture's default block for this kind and span and changes just its lane, so a test
// can place a block above or below the vocal without repeating the other fields.
pk::drop::SoundBlock blortIn (BlortKind kind, double start, double end, BlortLane lane)
{
    auto b = blortAt (kind, start, end);
    b.lane = lane;
    return b;
}

/** One whoosh over the vocal from 1 to 2 s (x 321 to 421 at the strip's 100 px/s). */
pk::drop::Treatment oneBlort (double start = 1.0, double end = 2.0)
{
    // The whoosh is the first sound pushed, so the tests reach it as Selection::blort (0) and as
    // sounds[0].
    auto t = emptyTreatment();
    t.sounds.push_back (blortIn (BlortKind::whoosh, start, end, BlortLane::over));
    return t;
}

// Tests name this fixture in TEST_F, and GoogleTest builds a fresh one for each of them, so
// nothing selected or undone in one test reaches the next. Within a test, a call to stripOn starts
// a case over.
struct StripPointer : StripFixture
{
    // Returns a copy of the block in the controller's working state, which already shows a drag
    // before its release. The index is not checked, so the block must exist. Call it again after
    // each event, since an earlier copy does not follow the drag.
    pk::drop::SoundBlock workingBlort (int i) { return edit().getWorking().sounds[(std::size_t) i]; }
};
} // namespace

// Pins the geometry that the pixel numbers in the other tests rest on. At 100 px/s with the view
// starting at -1.25 s, second 1.0 lies 225 px into the view; drawn at x 321, that puts the view's
// start at x 96.
TEST_F (StripPointer, TheStripFitsItsTestDropAtOneHundredPixelsASecond)
{
    auto& s = stripOn (oneBlort());
    EXPECT_DOUBLE_EQ (s.getPixelsPerSecond(), 100.0);
    EXPECT_DOUBLE_EQ (s.getViewStart(), -1.25);
    EXPECT_FLOAT_EQ (s.timeToX (1.0), 321.0f);
    EXPECT_FLOAT_EQ (boundsOf (Selection::blort (0)).getX(), 321.0f);
    EXPECT_FLOAT_EQ (boundsOf (Selection::blort (0)).getRight(), 421.0f);
}

//==============================================================================
// Presses

struct PressCase
{
    const char* name;
    juce::Point<float> offset; // from the block's centre
    bool expectMove;
};

// The diagonal case travels about 2.83 px, still under the threshold, although its two axes add up
// to 4. Adding the axes together would therefore fail here.
TEST_F (StripPointer, AClickSelectsAndOnlyAThreePixelDragActs)
{
    const PressCase cases[] = {
        { "click", { 0.0f, 0.0f }, false },
        { "two pixels right", { 2.0f, 0.0f }, false },
        { "two pixels diagonally", { 2.0f, 2.0f }, false },
        { "two pixels up", { 0.0f, -2.0f }, false },
        { "three pixels right", { 3.0f, 0.0f }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& s = stripOn (oneBlort());
        const auto centre = boundsOf (Selection::blort (0)).getCentre();

        // The gesture opens on the press, before it is known whether a drag will follow. A click
        // must therefore close it again without leaving an undo step.
        press (centre);
        EXPECT_TRUE (edit().isInGesture()) << "the press opens the gesture";
        dragTo (centre + c.offset);
        release (centre + c.offset);

        EXPECT_EQ (edit().getSelection(), Selection::blort (0));
        EXPECT_FALSE (edit().isInGesture()) << "the release closes it";
        EXPECT_EQ (s.getDragMode(), StripDragMode::none);
        EXPECT_EQ (edit().getUndoCount(), c.expectMove ? 1 : 0);
        // The three pixels of the threshold count towards the move: 3 px at 100 px/s is 0.03 s.
        // The block's own old start, 3 px away, must not pull it back by snapping.
        EXPECT_NEAR (workingBlort (0).start, c.expectMove ? 1.03 : 1.0, 1e-9);
        EXPECT_NEAR (workingBlort (0).end, c.expectMove ? 2.03 : 2.0, 1e-9);
    }
}

TEST_F (StripPointer, AClickOnEmptySpaceSelectsNothingAndARightClickOnItDoesNothing)
{
    stripOn (oneBlort());
    int menus = 0;
    strip->onBlockMenu = [&] (Selection, juce::Point<int>) { ++menus; };
    // At 100 px/s this x is second 3.79, well to the right of the block, which ends at x 421.
    const juce::Point<float> empty { 600.0f, 90.0f };

    // A drag by nothing is a press and a release on one spot, in other words a click. It selects
    // the block, so that the right click below has a selection it could wrongly clear.
    dragBy (boundsOf (Selection::blort (0)).getCentre(), {});
    ASSERT_EQ (edit().getSelection(), Selection::blort (0));

    press (empty, rightButton);
    release (empty, rightButton);
    EXPECT_EQ (edit().getSelection(), Selection::blort (0)) << "a right click on empty space deselects nothing";
    EXPECT_EQ (menus, 0);

    // The same spot with the left button does clear the selection. Selecting and deselecting are
    // not edits, so the undo count stays 0.
    dragBy (empty, {});
    EXPECT_EQ (edit().getSelection(), Selection::none());
    EXPECT_EQ (edit().getUndoCount(), 0);
}

TEST_F (StripPointer, ARightClickOnABlockSelectsItAndAsksForItsMenu)
{
    auto t = oneBlort();
    t.effects.push_back (zorpAt (ZorpKind::crush, 0.5, 2.5));
    stripOn (t);

    std::vector<std::pair<Selection, juce::Point<int>>> menus;
    // Keeps the arguments of each call, so the test can check that the menu was asked for once and
    // with what. The callback holds a reference to the local vector, which must outlive the mouse
    // events.
    strip->onBlockMenu = [&] (Selection s, juce::Point<int> p) { menus.push_back ({ s, p }); };

    const auto zorp = boundsOf (Selection::zorp (0)).getCentre();
    press (zorp, rightButton);
    release (zorp, rightButton);

    // An assertion that stops the test, because the lines below read menus[0].
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0].first, Selection::zorp (0));
    // The menu position is the press position in the strip's own coordinates, cut to whole pixels.
    EXPECT_EQ (menus[0].second, zorp.toInt());
    EXPECT_EQ (edit().getSelection(), Selection::zorp (0));
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 0);
    EXPECT_FALSE (strip->isHighlightFrozen());
}

//==============================================================================
// Snapping

struct SnapCase
{
    // The drag distance is in pixels and the expected times are in seconds. A snap shifts the
    // whole block, so the expected length equals the original one.
    const char* name;
    double start, end;
    float dx;
    bool alt;
    double expectedStart, expectedEnd;
};

// In the first case 95 px moves the end from 1.0 to 1.95 s, 5 px short of the other block's start
// at 2.0, so the block shifts by another 0.05 s to 1.5..2.0. With 91 px the end is at 1.91 s, 9 px
// short, and stays there. Either edge can snap, and the target may lie in the other lane.
TEST_F (StripPointer, ABlockEndWithinEightPixelsSnapsAndAltTurnsSnappingOff)
{
    // The other Blort, under the vocal, starts at 2 s; the phrase ends at 3 s (no vocal).
    const SnapCase cases[] = {
        { "end onto another block's start", 0.5, 1.0, 95.0f, false, 1.5, 2.0 },
        { "the same with Alt", 0.5, 1.0, 95.0f, true, 1.45, 1.95 },
        { "7.5 pixels away still snaps", 0.5, 1.0, 92.5f, false, 1.5, 2.0 },
        { "nine pixels away does not", 0.5, 1.0, 91.0f, false, 1.41, 1.91 },
        { "start onto 0", 1.0, 1.5, -95.0f, false, 0.0, 0.5 },
        { "end onto the phrase end", 1.0, 1.7, 125.0f, false, 2.3, 3.0 },
        { "phrase end with Alt", 1.0, 1.7, 125.0f, true, 2.25, 2.95 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto t = oneBlort (c.start, c.end);
        t.sounds.push_back (blortIn (BlortKind::impact, 2.0, 2.5, BlortLane::under));
        stripOn (t);

        const auto mods = c.alt ? leftWithAlt : leftButton;
        dragBy (boundsOf (Selection::blort (0)).getCentre(), { c.dx, 0.0f }, mods);

        EXPECT_NEAR (workingBlort (0).start, c.expectedStart, 1e-9);
        EXPECT_NEAR (workingBlort (0).end, c.expectedEnd, 1e-9);
        EXPECT_EQ (edit().getUndoCount(), 1);
    }
}

// If the attached Zorp were a target, the block would stick. After 3 px both start at 1.03 s; at 4
// px the block's start would be 1 px from the Zorp's old edge and would be pulled back to it.
TEST_F (StripPointer, ABlockWithZorpsOnItFollowsThePointerPixelByPixel)
{
    // The Zorps on a Blort stand where the last pointer event put it: they are no snap targets.
    for (const bool dragTheZorp : { false, true })
    {
        SCOPED_TRACE (dragTheZorp ? "dragging the Zorp on the Blort" : "dragging the Blort");
        auto t = oneBlort();
        t.effects.push_back (zorpOnBlort (ZorpKind::crush, 0));
        // Gives the attached Zorp the times of its Blort, 1 to 2 s, before the strip lays both
        // out.
        t.syncBlortZorps();
        stripOn (t);

        // Either block can be grabbed with the same result: dragging the attached Zorp moves the
        // Blort beneath it, and the Zorp ends at the Blort's new time.
        const auto grabbed = dragTheZorp ? Selection::zorp (0) : Selection::blort (0);
        const auto from = boundsOf (grabbed).getCentre();
        press (from);
        for (int px = 1; px <= 40; ++px)
        {
            dragTo (from + juce::Point<float> ((float) px, 0.0f));
            // The first two pixels are below the drag threshold, so the position is checked from
            // the third on. From there it must match the full distance from the press, for example
            // 1.03 s at 3 px.
            if (px >= 3)
            {
                ASSERT_NEAR (workingBlort (0).start, 1.0 + px / 100.0, 1e-9) << "at " << px << " px";
            }
        }
        release (from + juce::Point<float> (40.0f, 0.0f));
        EXPECT_NEAR (edit().getWorking().effects[0].start, 1.4, 1e-9);
    }
}

//==============================================================================
// Vertical drags

TEST_F (StripPointer, AZorpDraggedUpAndDownStaysAmongTheZorpsOfItsStage)
{
    // Processing stages: polish 0, crush and laser 2, reverb 4.
    auto t = emptyTreatment();
    for (const auto kind : { ZorpKind::polish, ZorpKind::crush, ZorpKind::laser, ZorpKind::reverb })
        t.effects.push_back (zorpAt (kind, 0.0, 3.0, true));
    stripOn (t);

    // Reads the order afresh on each call. The order of the effects vector is both the processing
    // order and the order of the rows, so a vertical drag shows up here as a swap.
    const auto kinds = [this] {
        std::vector<ZorpKind> k;
        for (const auto& z : edit().getWorking().effects)
            k.push_back (z.kind);
        return k;
    };
    const std::vector<ZorpKind> start { ZorpKind::polish, ZorpKind::crush, ZorpKind::laser, ZorpKind::reverb };
    const std::vector<ZorpKind> swapped { ZorpKind::polish, ZorpKind::laser, ZorpKind::crush, ZorpKind::reverb };

    // Zorp 1 is the crush, the first of the two in stage 2. Its x is kept in every drag below, so
    // that a change in time could come only from the vertical movement.
    const auto from = boundsOf (Selection::zorp (1)).getCentre();
    press (from);
    dragTo ({ from.x, -500.0f });
    EXPECT_EQ (kinds(), start) << "never above the first Zorp of its stage";
    dragTo ({ from.x, 5000.0f });
    EXPECT_EQ (kinds(), swapped) << "down to the last Zorp of its stage, not past the reverb";
    EXPECT_EQ (edit().getSelection(), Selection::zorp (2)) << "the selection follows the dragged Zorp";
    // The same gesture goes back and down again. The three swaps must still come to one undo step,
    // and the original order must be reachable before the release.
    dragTo ({ from.x, -500.0f });
    EXPECT_EQ (kinds(), start);
    dragTo ({ from.x, 5000.0f });
    release ({ from.x, 5000.0f });

    EXPECT_EQ (kinds(), swapped);
    EXPECT_EQ (edit().getUndoCount(), 1);
    EXPECT_DOUBLE_EQ (edit().getWorking().effects[2].start, 0.0) << "no move in time";
    EXPECT_TRUE (edit().getWorking().effects[2].spansVocal);

    // Dragging the polish or the reverb anywhere moves nothing.
    for (const int z : { 0, 3 })
    {
        const auto grab = boundsOf (Selection::zorp (z)).getCentre();
        dragBy (grab, { 0.0f, z == 0 ? 4000.0f : -4000.0f });
        EXPECT_EQ (kinds(), swapped);
    }
}

// The grab point is 0.5 px above the block's drawn bottom, and the inset adds 2.08 px, so the
// row's boundary is 2.58 px below it. Two pixels down stays inside the row and below the
// threshold; three pixels passes both, reaching 0.42 px into the next row.
TEST_F (StripPointer, ThreePixelsDownChangesOrderWithoutMovingInTime)
{
    // Eight Zorps of one stage overflow the lane, so the rows are 26 px with insets of 2.08 px.
    auto t = emptyTreatment();
    // Each Zorp starts 0.1 s later than the one before, so its start time tells which one it is
    // after the order changes.
    for (int i = 0; i < 8; ++i)
        t.effects.push_back (zorpAt (ZorpKind::crush, 0.5 + 0.1 * i, 2.0));
    stripOn (t);
    // Without the overflow the rows would not have the height that the pixel distances below rely
    // on.
    ASSERT_GT (strip->zorpScrollRange(), 0.0f);

    const auto bounds = boundsOf (Selection::zorp (0));
    const juce::Point<float> from { bounds.getCentreX(), bounds.getBottom() - 0.5f };

    press (from);
    dragTo (from + juce::Point<float> (0.0f, 2.0f));
    EXPECT_EQ (edit().getWorking().effects[0].start, 0.5) << "2 px: nothing yet";
    dragTo (from + juce::Point<float> (0.0f, 3.0f));
    release (from + juce::Point<float> (0.0f, 3.0f));

    EXPECT_DOUBLE_EQ (edit().getWorking().effects[1].start, 0.5) << "the first Zorp moved one row down";
    EXPECT_DOUBLE_EQ (edit().getWorking().effects[1].end, 2.0);
    EXPECT_DOUBLE_EQ (edit().getWorking().effects[0].start, 0.6);
    EXPECT_EQ (edit().getUndoCount(), 1);
}

TEST_F (StripPointer, ABlortFlipsLaneEachTimeThePointerCrossesTheMiddleOfTheVocalLane)
{
    stripOn (oneBlort());
    const auto from = boundsOf (Selection::blort (0)).getCentre();
    // The lane changes at half the height of the vocal lane, measured from its top edge in the
    // strip's coordinates.
    const float middle = strip->vocalLaneY() + strip->getLaneHeights().vocal / 2.0f;

    press (from);
    int flips = 0;
    auto lane = BlortLane::over;
    // Three passes with two crossings each give the six flips expected below. One pixel to either
    // side is enough, so there is no dead zone around the middle that would hold the lane back.
    for (int pass = 0; pass < 3; ++pass)
        for (const float y : { middle + 1.0f, middle - 1.0f })
        {
            dragTo ({ from.x, y });
            const auto now = workingBlort (0).lane;
            EXPECT_EQ (now, y >= middle ? BlortLane::under : BlortLane::over) << "pass " << pass << " at " << y;
            flips += now != lane ? 1 : 0;
            lane = now;
        }
    // The last pass ended above the middle, so this move onto it is a seventh flip, which the
    // counter does not include.
    dragTo ({ from.x, middle });
    release ({ from.x, middle });

    EXPECT_EQ (flips, 6);
    EXPECT_EQ (workingBlort (0).lane, BlortLane::under) << "the middle itself counts as under";
    EXPECT_DOUBLE_EQ (workingBlort (0).start, 1.0) << "no sideways movement, no move in time";
    EXPECT_EQ (edit().getUndoCount(), 1);
    // One undo takes back all the flips of the drag, not just the last one.
    ASSERT_TRUE (edit().undo());
    EXPECT_EQ (workingBlort (0).lane, BlortLane::over);
}

//==============================================================================
// Handles

struct HandleCase
{
    const char* name;
    double start, end;
    // Trim handles take presses on a selected block. The two cases that press 12 px into the same
    // 100 px block differ only in this flag: selected trims the start, not selected moves the
    // whole block.
    bool selectFirst;
    float pressFromStart; // pixels right of the block's start
    double expectedStart, expectedEnd;
};

// The edge moves by the distance dragged and does not jump to the pointer: pressed 12 px in and
// dragged 30 px, the start goes from 1.0 to 1.3 s, not to 1.42. In the 20 px block the start would
// pass the end at 1.2 s, so it stops at 1.19 and leaves 0.01 s.
TEST_F (StripPointer, TrimHandlesGrabOnWideBlocksAndGiveWayInsideNarrowOnes)
{
    // Each drags 30 px to the right.
    const HandleCase cases[] = {
        { "20 px block, selected, press in its middle: the body", 1.0, 1.2, true, 10.0f, 1.3, 1.5 },
        { "20 px block, selected, press 2 px in: the start edge", 1.0, 1.2, true, 2.0f, 1.19, 1.2 },
        { "20 px block, selected, press on the handle outside it", 1.0, 1.2, true, -10.0f, 1.19, 1.2 },
        { "100 px block, selected, press 12 px in: the handle", 1.0, 2.0, true, 12.0f, 1.3, 2.0 },
        { "100 px block, not selected, press 12 px in: the body", 1.0, 2.0, false, 12.0f, 1.3, 2.3 },
        { "100 px block, selected, press 12 px before its end: the end handle", 1.0, 2.0, true, 88.0f, 1.0, 2.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        stripOn (oneBlort (c.start, c.end));
        if (c.selectFirst)
            edit().select (Selection::blort (0));

        const auto bounds = boundsOf (Selection::blort (0));
        const juce::Point<float> at { bounds.getX() + c.pressFromStart, bounds.getCentreY() };
        dragBy (at, { 30.0f, 0.0f });

        EXPECT_NEAR (workingBlort (0).start, c.expectedStart, 1e-9);
        EXPECT_NEAR (workingBlort (0).end, c.expectedEnd, 1e-9);
    }
}

// With a block of 1 s and a fade-out of 0.3 s, the fade-in may reach 0.7 s. Once the fade-in is
// 0.4 s, the fade-out may reach 0.6 s. The two fades can meet but not overlap.
TEST_F (StripPointer, FadesStayBetweenZeroAndTheBlockLengthLessTheOtherFade)
{
    auto t = oneBlort();
    t.sounds[0].fadeOutSeconds = 0.3f;
    stripOn (t);
    edit().select (Selection::blort (0));

    const auto fadeIn = strip->fadeHandleRect (0, false);
    const auto fadeOut = strip->fadeHandleRect (0, true);
    // Guards the presses below, which aim at the centre of this rectangle.
    ASSERT_FALSE (fadeIn.isEmpty());
    // The handle sits where the fade begins, not at the block's edge: 0.3 s is 30 px, so its right
    // side is at x 391 while the block ends at 421.
    EXPECT_FLOAT_EQ (fadeOut.getRight(), boundsOf (Selection::blort (0)).getRight() - 30.0f);

    press (fadeIn.getCentre());
    dragTo (fadeIn.getCentre() + juce::Point<float> (20.0f, 0.0f));
    EXPECT_NEAR (workingBlort (0).fadeInSeconds, 0.2, 1e-6);
    dragTo (fadeIn.getCentre() + juce::Point<float> (1000.0f, 0.0f));
    EXPECT_NEAR (workingBlort (0).fadeInSeconds, 0.7, 1e-6) << "length 1 s less the 0.3 s fade-out";
    dragTo (fadeIn.getCentre() + juce::Point<float> (-1000.0f, 0.0f));
    EXPECT_EQ (workingBlort (0).fadeInSeconds, 0.0f);
    // The fade follows the distance from the press, not from the last limited value. After running
    // into both limits, 40 px still gives exactly 0.4 s.
    dragTo (fadeIn.getCentre() + juce::Point<float> (40.0f, 0.0f));
    release (fadeIn.getCentre() + juce::Point<float> (40.0f, 0.0f));
    EXPECT_NEAR (workingBlort (0).fadeInSeconds, 0.4, 1e-6);
    EXPECT_DOUBLE_EQ (workingBlort (0).start, 1.0) << "a fade drag leaves the block where it is";
    EXPECT_EQ (edit().getUndoCount(), 1);

    // Dragging the fade-out handle left lengthens the fade-out, up to 1 − 0.4 s.
    const auto out = strip->fadeHandleRect (0, true).getCentre();
    dragBy (out, { -1000.0f, 0.0f });
    EXPECT_NEAR (workingBlort (0).fadeOutSeconds, 0.6, 1e-6);
}

TEST_F (StripPointer, APhraseStartTrimKeepsTheAudioStillAndThePhraseAtLeastFiftyMilliseconds)
{
    stripOn (emptyTreatment());
    loadVocalOf (4.0);
    // The controller has to take over the new vocal before the strip is refreshed from it. The
    // strip then fits a longer phrase, so the test reads the scale instead of assuming 100 px/s.
    edit().syncFromProcessor(); // as the editor's tick does
    strip->refreshStrip();
    ASSERT_NE (processor.getVocal(), nullptr);

    // Where the vocal file's second 2.0 is drawn, before and during the trim.
    const auto fileTimeX = [this] (double fileSeconds) { return strip->timeToX (fileSeconds - edit().getWorkingTrims().start); };
    const float before = fileTimeX (2.0);
    const double scale = strip->getPixelsPerSecond();

    const auto handle = strip->phraseEdgeRect (false);
    ASSERT_FALSE (handle.isEmpty());
    const auto from = handle.getCentre();
    press (from);
    EXPECT_EQ (edit().getSelection(), Selection::vocal());

    dragTo (from + juce::Point<float> (100.0f, 0.0f));
    EXPECT_NEAR (edit().getWorkingTrims().start, 100.0 / scale, 1e-6);
    EXPECT_NEAR (fileTimeX (2.0), before, 0.01f) << "the kept audio stays where it was on screen";
    EXPECT_DOUBLE_EQ (strip->getPixelsPerSecond(), scale) << "no refit during the drag";

    dragTo (from + juce::Point<float> (5000.0f, 0.0f));
    EXPECT_NEAR (edit().phraseLength(), 0.05, 1e-9) << "the phrase never becomes shorter than 0.05 s";
    // The file is 4 s long and its end is untrimmed, so a phrase of 0.05 s means a start trim of
    // 3.95 s.
    EXPECT_NEAR (edit().getWorkingTrims().start, 3.95, 1e-9);

    dragTo (from + juce::Point<float> (-5000.0f, 0.0f));
    EXPECT_NEAR (edit().getWorkingTrims().start, 0.0, 1e-12) << "nor starts before the file";
    dragTo (from + juce::Point<float> (50.0f, 0.0f));
    release (from + juce::Point<float> (50.0f, 0.0f));
    EXPECT_EQ (edit().getUndoCount(), 1);
    // After the release the processor's document holds the trim as well, not just the controller's
    // working copy.
    EXPECT_NEAR (documentOf (processor).trimStart, 50.0 / scale, 1e-6);

    // The end handle, dragged far left, stops 0.05 s after the start.
    const auto end = strip->phraseEdgeRect (true).getCentre();
    dragBy (end, { -5000.0f, 0.0f });
    EXPECT_NEAR (edit().phraseLength(), 0.05, 1e-9);
}

//==============================================================================
// One gesture per drag

TEST_F (StripPointer, ASlowDragAcrossManyHandoversIsOneUndoStepThatPutsTheBlockBackExactly)
{
    auto t = oneBlort (1.0, 2.0);
    t.effects.push_back (zorpOnBlort (ZorpKind::crush, 0));
    t.syncBlortZorps();
    stripOn (t);
    const auto from = boundsOf (Selection::blort (0)).getCentre();

    press (from);
    for (int step = 1; step <= 60; ++step)
    {
        // Sixty steps of 1.37 px make 82.2 px, so the block ends near 1.82..2.82 s. That is about
        // 18 px short of the phrase end at 3 s, too far to snap.
        dragTo (from + juce::Point<float> (1.37f * (float) step, 0.0f));
        // Runs the handover by hand after each step, so the processor receives many states within
        // a single drag. None of them may become an undo step of its own.
        edit().timerCallback(); // the controller's 120 ms handover
    }
    EXPECT_GT (document().sounds[0].start, 1.5) << "the processor got the drag's state on the way";
    release (from + juce::Point<float> (1.37f * 60.0f, 0.0f));

    EXPECT_EQ (edit().getUndoCount(), 1);
    ASSERT_TRUE (edit().undo());
    // Compared exactly, without a tolerance: undo has to bring back the stored times. Subtracting
    // the fractional pixel steps again could leave a rounding error.
    EXPECT_EQ (workingBlort (0).start, 1.0);
    EXPECT_EQ (workingBlort (0).end, 2.0);
    // The undo must reach the processor too, and the attached Zorp has to return together with its
    // Blort.
    EXPECT_EQ (document().sounds[0].start, 1.0);
    EXPECT_EQ (document().effects[0].start, 1.0);
    EXPECT_EQ (document().effects[0].end, 2.0);
}

TEST_F (StripPointer, APressWhileADragRunsClosesThatDragsGesture)
{
    stripOn (oneBlort());
    const auto from = boundsOf (Selection::blort (0)).getCentre();
    press (from);
    dragTo (from + juce::Point<float> (20.0f, 0.0f));
    ASSERT_TRUE (edit().isInGesture());

    press ({ 600.0f, 90.0f }); // no release came for the first press
    EXPECT_FALSE (edit().isInGesture());
    // The interrupted drag is kept as a finished step and is not rolled back. The new press on
    // empty space opens no gesture of its own.
    EXPECT_EQ (edit().getUndoCount(), 1);
    release ({ 600.0f, 90.0f });

    // Destroying the strip during a drag closes the gesture too.
    const auto again = boundsOf (Selection::blort (0)).getCentre();
    press (again);
    dragTo (again + juce::Point<float> (20.0f, 0.0f));
    // From here on the strip is gone and only the controller may be asked. The unfinished drag
    // still counts as the second undo step.
    strip.reset();
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 2);
}

//==============================================================================
// Scrollbars

TEST_F (StripPointer, ScrollbarDragsMoveTheViewAndTheZorpLane)
{
    auto t = emptyTreatment();
    for (int i = 0; i < 8; ++i)
        t.effects.push_back (zorpAt (ZorpKind::crush, 0.5, 2.0));
    auto& s = stripOn (t);
    // Zooming in makes the content wider than the view, which is what brings up the time
    // scrollbar. The fixed point, x 96, is where the fitted view starts.
    s.zoomAround (4.0, 96.0f);
    ASSERT_TRUE (s.isTimeScrollbarShown());

    const auto content = s.contentRange();
    const double startBefore = s.getViewStart();
    const auto thumb = s.timeThumbRect();
    dragBy (thumb.getCentre(), { 55.0f, 0.0f });
    // The thumb's track is 550 px wide and stands for the whole content range, so 55 px scrolls by
    // a tenth of that range, whatever the zoom.
    EXPECT_NEAR (s.getViewStart(), startBefore + (content.end - content.start) * 55.0 / 550.0, 1e-9);
    EXPECT_FALSE (s.isAutoFit());
    EXPECT_EQ (edit().getUndoCount(), 0);

    ASSERT_GT (s.zorpScrollRange(), 0.0f);
    const auto h = s.getLaneHeights();
    const auto zorpThumb = s.zorpThumbRect();
    dragBy (zorpThumb.getCentre(), { 0.0f, 10.0f });
    // The thumb moves along a track as high as the visible lane, so each pixel scrolls by the
    // ratio of content height to visible height.
    EXPECT_NEAR (s.getZorpScroll(), 10.0f * h.zorpContent / h.zorpVisible, 1e-3);
    // The first drag moved the thumb, so its rectangle has to be fetched again before the second
    // press.
    dragBy (s.zorpThumbRect().getCentre(), { 0.0f, 10000.0f });
    EXPECT_FLOAT_EQ (s.getZorpScroll(), s.zorpScrollRange()) << "the layout keeps the scroll within the overflow";
    EXPECT_EQ (edit().getUndoCount(), 0);
}

//==============================================================================
// Neighbour selection

TEST_F (StripPointer, ArrowKeysStepFromBlockToBlockTopRowFirstAndStopAtTheEnds)
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortIn (BlortKind::impact, 2.0, 2.5, BlortLane::over)); // top row, right
    t.sounds.push_back (blortIn (BlortKind::whoosh, 0.5, 1.0, BlortLane::over)); // top row, left
    t.sounds.push_back (blortIn (BlortKind::reese, 0.0, 3.0, BlortLane::under)); // the bottom lane
    t.effects.push_back (zorpAt (ZorpKind::crush, 1.0, 2.0));
    stripOn (t);

    const std::vector<Selection> order { Selection::blort (1), Selection::blort (0), Selection::zorp (0), Selection::blort (2) };
    // Nothing is selected at first, so the first step forward lands on the first block.
    for (const auto& expected : order)
    {
        EXPECT_TRUE (strip->selectAdjacentBlock (+1));
        EXPECT_EQ (edit().getSelection(), expected);
    }
    // The result stays true although the selection does not move. It is false below, where the
    // strip has no block to select.
    EXPECT_TRUE (strip->selectAdjacentBlock (+1));
    EXPECT_EQ (edit().getSelection(), order.back()) << "at the last block it stays";

    // The last block is already selected, so the way back begins one before it. The index is
    // signed because it has to drop below 0 to end the loop.
    for (int i = (int) order.size() - 2; i >= 0; --i)
    {
        EXPECT_TRUE (strip->selectAdjacentBlock (-1));
        EXPECT_EQ (edit().getSelection(), order[(std::size_t) i]);
    }
    EXPECT_TRUE (strip->selectAdjacentBlock (0)) << "0 steps back";
    EXPECT_EQ (edit().getSelection(), order.front());

    edit().select (Selection::none());
    EXPECT_TRUE (strip->selectAdjacentBlock (-1));
    EXPECT_EQ (edit().getSelection(), order.back()) << "Up with nothing selected takes the last block";
    EXPECT_EQ (edit().getUndoCount(), 0);

    stripOn (emptyTreatment());
    EXPECT_FALSE (strip->selectAdjacentBlock (1));
}

// On a 24 px block each edge takes 8 px and leaves the middle for moving. On a 20 px block the
// edges shrink: 4 px in still trims, 5 px in moves. An 8 px block has no body left, and its exact
// middle, 104, goes to the start edge.
TEST_F (StripPointer, BlockEdgePartFollowsTheWidthRules)
{
    struct EdgeCase
    {
        float x1, x2, x;
        DragPart expected;
    };
    const EdgeCase cases[] = {
        { 100, 124, 108, DragPart::startEdge },
        { 100, 124, 109, DragPart::move },
        { 100, 124, 116, DragPart::endEdge },
        { 100, 200, 150, DragPart::move },
        { 100, 120, 104, DragPart::startEdge },
        { 100, 120, 105, DragPart::move },
        { 100, 120, 116, DragPart::endEdge },
        { 100, 108, 104, DragPart::startEdge },
        { 100, 108, 105, DragPart::endEdge },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DropStrip::blockEdgePart (c.x1, c.x2, c.x), c.expected) << c.x1 << ".." << c.x2 << " at " << c.x;
}
