// The Zorp tiles, the Blort bursts and the chapter tabs on a real processor and editor: where a
// tile adds its Zorp and when it lights, what a lit tile or burst takes away, the limit of eight,
// the tabs' counts and flags, and the chapter that follows a new selection.

#include "PaletteFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using pk::drop::ZorpTarget;

// The steps form one story, each starting from the drop and selection the last one left, so they
// cannot be reordered or run alone. The counts per target show that a click adds to or takes from
// the current target and leaves the same kind elsewhere untouched.
TEST (EditorPalette, ATileWorksOnTheCurrentTargetAndLightsByIt)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    // The order fixes the indices used below: the whoosh is Blort 0 and the impact Blort 1.
    c.addBlort (BlortKind::whoosh, {});
    c.addBlort (BlortKind::impact, {});
    c.select (Selection::none()); // adding selects the new block
    auto& reverb = s.tile (ZorpKind::reverb);

    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool lit;
        // All three are checked after every step, so a Zorp taken from the wrong target shows up
        // even when the total is right.
        int onVocal, onBlort0, onBlort1; // reverbs on each target afterwards
    };
    // The vocal's reverb is added first and becomes Zorp 0, the whoosh's becomes Zorp 1. Selecting
    // Zorp 1 makes its own target, the whoosh, the current one, so the tile stays lit. Once the
    // vocal's reverb is taken away the whoosh's moves down to index 0.
    const Step steps[] = {
        { "nothing selected: on the vocal", [&] { e.toggleZorp (ZorpKind::reverb); }, true, 1, 0, 0 },
        { "the whoosh selected", [&] { c.select (Selection::blort (0)); }, false, 1, 0, 0 },
        { "on the whoosh", [&] { e.toggleZorp (ZorpKind::reverb); }, true, 1, 1, 0 },
        { "the impact selected", [&] { c.select (Selection::blort (1)); }, false, 1, 1, 0 },
        { "the whoosh's Zorp selected", [&] { c.select (Selection::zorp (1)); }, true, 1, 1, 0 },
        { "nothing selected again", [&] { c.select (Selection::none()); }, true, 1, 1, 0 },
        { "a lit tile takes the vocal's only", [&] { e.toggleZorp (ZorpKind::reverb); }, false, 0, 1, 0 },
        { "the whoosh selected again", [&] { c.select (Selection::blort (0)); }, true, 0, 1, 0 },
        { "a lit tile takes the whoosh's only", [&] { e.toggleZorp (ZorpKind::reverb); }, false, 0, 0, 0 },
    };
    for (const auto& step : steps)
    {
        step.act();
        // Lets the tile follow a selection made through the controller before its light is read.
        s.tick();
        EXPECT_EQ (reverb.isLit(), step.lit) << step.name;
        int vocal = 0, blort0 = 0, blort1 = 0;
        for (const auto& zorp : s.working().effects)
            if (zorp.kind == ZorpKind::reverb)
            {
                // Whatever is not aimed at a single Blort counts as the vocal's here. That would
                // include a Zorp on all Blorts, but no step makes one.
                vocal += zorp.target != ZorpTarget::blort;
                blort0 += zorp.target == ZorpTarget::blort && zorp.sound == 0;
                blort1 += zorp.target == ZorpTarget::blort && zorp.sound == 1;
            }
        EXPECT_EQ (vocal, step.onVocal) << step.name;
        EXPECT_EQ (blort0, step.onBlort0) << step.name;
        EXPECT_EQ (blort1, step.onBlort1) << step.name;
    }
}

// Two rules meet here: with nothing selected a lit tile takes its kind from the vocal and from all
// Blorts together, and it leaves alone both other kinds and a Zorp aimed at one Blort.
TEST (EditorPalette, ATileLightsForAZorpOnAllBlortsAndALitTileTakesOnlyItsKind)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    c.addBlort (BlortKind::reese, {});
    c.select (Selection::none());
    // With nothing selected these go on the vocal, in order: the echoes are Zorps 0 and 1, the
    // crush 2 and the radio 3. Index 1 in the next call relies on that.
    for (auto kind : { ZorpKind::echo_throw, ZorpKind::echo_throw, ZorpKind::crush, ZorpKind::radio })
        c.addEffect (kind);
    c.setEffectTarget (1, ZorpTarget::blorts); // the second echo works on all Blorts
    c.select (Selection::blort (0));
    c.addEffect (ZorpKind::echo_throw); // and one on the reese itself
    c.select (Selection::none());
    s.tick();

    EXPECT_TRUE (s.tile (ZorpKind::echo_throw).isLit());
    EXPECT_TRUE (s.tile (ZorpKind::crush).isLit());
    EXPECT_FALSE (s.tile (ZorpKind::pump).isLit());

    const int undoSteps = c.getUndoCount();
    e.toggleZorp (ZorpKind::echo_throw);
    EXPECT_EQ (c.getUndoCount(), undoSteps + 1); // one step for both
    // Five Zorps less the vocal's echo and the one on all Blorts leaves the crush, the radio and
    // the reese's echo.
    ASSERT_EQ (s.working().effects.size(), 3u);
    EXPECT_EQ (s.zorpsOfKind (ZorpKind::echo_throw), 1); // the reese's stays
    EXPECT_EQ (s.zorpsOfKind (ZorpKind::crush), 1);
    EXPECT_EQ (s.zorpsOfKind (ZorpKind::radio), 1);
    EXPECT_FALSE (s.tile (ZorpKind::echo_throw).isLit()); // lit again only with the reese selected
}

TEST (EditorPalette, TheNinthZorpOrBlortChangesNothing)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    // Eight different kinds, because toggling the same kind twice would take the first one away
    // again and the list would never fill.
    const ZorpKind eight[] = { ZorpKind::polish, ZorpKind::pitch, ZorpKind::riser, ZorpKind::radio,
                               ZorpKind::crush, ZorpKind::laser, ZorpKind::doubler, ZorpKind::beef };
    for (auto kind : eight)
        e.toggleZorp (kind);
    // Four built-in kinds and then four samples make eight. The samples go in through
    // addChosenSample, which adds one more each time and never takes one away.
    for (int i = 0; i < 4; ++i)
        e.toggleBlort ((BlortKind) i);
    for (int i = 0; i < 4; ++i)
        e.addChosenSample (s.sampleFile ("hit " + juce::String (i) + ".wav"));
    s.tick();
    // The lists must really be full, or the clicks below would prove nothing about the limit.
    ASSERT_EQ (s.working().effects.size(), 8u);
    ASSERT_EQ (s.working().sounds.size(), 8u);

    const auto before = s.working();
    const int undoSteps = c.getUndoCount();
    const struct
    {
        const char* name;
        std::function<void()> act;
        // A refused kind must not light up. The sample row has nothing to ask, as the four samples
        // already in the drop keep that burst lit.
        std::function<bool()> unlit;
    } clicks[] = {
        { "a ninth Zorp", [&] { e.toggleZorp (ZorpKind::ghost); }, [&] { return ! s.tile (ZorpKind::ghost).isLit(); } },
        { "a ninth Blort", [&] { e.toggleBlort (BlortKind::downlifter); }, [&] { return ! s.burst (BlortKind::downlifter).isLit(); } },
        { "a ninth sample", [&] { e.addChosenSample (s.sampleFile ("ninth.wav")); }, [] { return true; } },
    };
    for (const auto& click : clicks)
    {
        click.act();
        s.tick();
        EXPECT_TRUE (s.working() == before) << click.name;
        EXPECT_EQ (c.getUndoCount(), undoSteps) << click.name;
        EXPECT_TRUE (click.unlit()) << click.name;
    }
}

TEST (EditorPalette, ABurstAddsItsBlortAndALitBurstTakesAllOfItsKind)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();

    // The first whoosh comes from the burst and the second from the controller, since a second
    // click on the lit burst would remove the first. That leaves whooshes at 0 and 1 and the laser
    // shot at 2.
    e.toggleBlort (BlortKind::whoosh);
    c.addBlort (BlortKind::whoosh, {});
    e.toggleBlort (BlortKind::laser_shot);
    c.select (Selection::blort (0));
    c.addEffect (ZorpKind::reverb); // on the first whoosh
    s.tick();
    ASSERT_EQ (s.working().sounds.size(), 3u);
    EXPECT_TRUE (s.burst (BlortKind::whoosh).isLit());
    EXPECT_TRUE (s.burst (BlortKind::laser_shot).isLit());
    EXPECT_FALSE (s.burst (BlortKind::impact).isLit());

    const int undoSteps = c.getUndoCount();
    e.toggleBlort (BlortKind::whoosh);
    s.tick();
    // Both whooshes and the Zorp that worked on one of them go in a single undo step, so one undo
    // can bring them back together.
    EXPECT_EQ (c.getUndoCount(), undoSteps + 1);
    ASSERT_EQ (s.working().sounds.size(), 1u);
    EXPECT_EQ (s.working().sounds[0].kind, BlortKind::laser_shot);
    EXPECT_TRUE (s.working().effects.empty()); // the whoosh's Zorp went with it
    EXPECT_FALSE (s.burst (BlortKind::whoosh).isLit());
}

// Unlike the other bursts this one does not toggle: a click opens the picker, and a Blort appears
// once the picker's callback brings a file.
TEST (EditorPalette, YoursAsksForAFileAndItsCallbackAddsAnotherSampleBlort)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& yours = s.burst (BlortKind::sample);

    // The burst opens the sample picker and adds nothing itself.
    e.toggleBlort (BlortKind::sample);
    s.tick();
    ASSERT_EQ (s.desktop.choosers.size(), 1u);
    EXPECT_EQ (s.desktop.lastChooser()->spec.title, "Choose a sample: click a sound to hear it");
    EXPECT_TRUE (s.working().sounds.empty());
    EXPECT_FALSE (yours.isLit());

    const auto first = s.sampleFile ("first.wav", 1.5);
    s.desktop.lastChooser()->onDone (first);
    s.tick();
    ASSERT_EQ (s.working().sounds.size(), 1u);
    EXPECT_EQ (s.working().sounds[0].kind, BlortKind::sample);
    // The document holds the path as UTF-8 bytes, so it is turned back with fromUTF8; otherwise a
    // folder with accented letters would compare as different.
    EXPECT_EQ (juce::String::fromUTF8 (s.working().sounds[0].samplePath.c_str()), first.getFullPathName());
    EXPECT_NEAR (s.working().sounds[0].naturalSeconds, 1.5, 1.0e-3);
    EXPECT_TRUE (yours.isLit());

    // A lit "+ YOURS" still asks and adds: sample Blorts go on the timeline, in the close-up row
    // or by CLEAR. The same file twice gives two Blorts.
    e.toggleBlort (BlortKind::sample);
    ASSERT_EQ (s.desktop.choosers.size(), 2u);
    s.desktop.lastChooser()->onDone (s.sampleFile ("second.wav"));
    e.addChosenSample (first);
    s.tick();
    // The first file, the second and the first again: equal paths are not merged.
    EXPECT_EQ (s.working().sounds.size(), 3u);
    EXPECT_TRUE (yours.isLit());

    // A cancelled picker brings no file.
    const int undoSteps = s.controller().getUndoCount();
    // The cancelled choice is tried both ways, through the picker's callback and by calling the
    // editor directly. An empty File must leave no undo step either.
    e.toggleBlort (BlortKind::sample);
    s.desktop.lastChooser()->onDone (juce::File());
    e.addChosenSample (juce::File());
    EXPECT_EQ (s.working().sounds.size(), 3u);
    EXPECT_EQ (s.controller().getUndoCount(), undoSteps);

    // A file chosen after the editor has gone adds nothing.
    e.toggleBlort (BlortKind::sample);
    // Copied out before the editor closes, so it can still be called afterwards, as a picker that
    // answers late would do.
    auto late = s.desktop.lastChooser()->onDone;
    s.closeEditor();
    late (s.sampleFile ("late.wav"));
    // With the editor gone the document is read straight from the processor, so its lock is held
    // for the read.
    const juce::ScopedLock lock (s.p->documentLock);
    EXPECT_EQ (s.p->document.treatment.sounds.size(), 3u);
}

// A tab shows its count only above zero, and it counts blocks, not kinds. Presets has no count:
// its tab is done as soon as a recipe is set, even without blocks.
TEST (EditorPalette, TheTabsCountTheBlocksAndShowWhatIsDone)
{
    const struct
    {
        const char* name;
        bool vocal;
        int preset; // -1: an emptied drop
        int blorts, zorps;
        const char* blortTab;
        const char* zorpTab;
    } cases[] = {
        { "empty, no vocal", false, -1, 0, 0, "3 BLORTS", "4 ZORPS" },
        { "three Blorts", false, -1, 3, 0, "3 BLORTS \xc2\xb7 3", "4 ZORPS" },
        { "four Zorps with a vocal", true, -1, 0, 4, "3 BLORTS", "4 ZORPS \xc2\xb7 4" },
        { "a preset without blocks", true, 2, 0, 0, "3 BLORTS", "4 ZORPS" },
        { "eight of each", false, -1, 8, 8, "3 BLORTS \xc2\xb7 8", "4 ZORPS \xc2\xb7 8" },
    };
    for (const auto& c : cases)
    {
        // A new session per case, so blocks do not add up from row to row.
        PaletteSession s (c.vocal);
        auto& e = s.editor();
        if (c.preset >= 0)
        {
            auto t = s.working();
            // Setting the recipe alone gives a preset without blocks, so the Blort and Zorp tabs
            // must stay undone while Presets is done.
            t.recipe = c.preset;
            s.p->setTreatment (t, false);
        }
        // Wraps after seven kinds, which keeps samples out as they would need a file; the eighth
        // Blort repeats kind 0.
        for (int i = 0; i < c.blorts; ++i)
            s.controller().addBlort ((BlortKind) (i % 7), {});
        for (int i = 0; i < c.zorps; ++i)
            s.controller().addEffect ((ZorpKind) i);
        s.tick(); // the new selection opens its chapter first
        // Must come after the tick above: a selection still waiting would move the page to the new
        // block's chapter and the active-tab check would fail.
        e.showChapter (presetsChapter);
        s.tick();

        EXPECT_EQ (s.tabText (0), "1 VOCAL") << c.name;
        EXPECT_EQ (s.tabText (1), "2 PRESETS") << c.name;
        EXPECT_EQ (s.tabText (2), juce::String::fromUTF8 (c.blortTab)) << c.name;
        EXPECT_EQ (s.tabText (3), juce::String::fromUTF8 (c.zorpTab)) << c.name;
        // In tab order, as the loop below uses the same index for the tab and its flag.
        const bool done[] = { c.vocal, c.preset >= 0, c.blorts > 0, c.zorps > 0 };
        for (int i = 0; i < numChapters; ++i)
        {
            EXPECT_EQ (e.chapterTab (i).isDone(), done[i]) << c.name << ", tab " << i + 1;
            EXPECT_EQ (e.chapterTab (i).isActive(), i == presetsChapter) << c.name << ", tab " << i + 1;
        }
    }
}

TEST (EditorPalette, TheChapterFollowsANewSelectionOnly)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    c.addBlort (BlortKind::impact, {});
    // Added while the impact is selected, so it works on the impact; the last row calls it the
    // Blort's Zorp for that reason.
    c.addEffect (ZorpKind::pump);
    e.showChapter (presetsChapter);
    s.tick();

    const struct
    {
        const char* name;
        std::function<void()> act;
        int chapter;
    } steps[] = {
        { "a Zorp selected opens the Zorps", [&] { c.select (Selection::zorp (0)); }, zorpsChapter },
        { "another chapter opened meanwhile stays", [&] { e.showChapter (presetsChapter); }, presetsChapter },
        { "a Blort selected opens the Blorts", [&] { c.select (Selection::blort (0)); }, blortsChapter },
        { "the vocal chapter opened", [&] { e.showChapter (vocalChapter); }, vocalChapter },
        { "the vocal selected changes nothing", [&] { c.select (Selection::vocal()); }, vocalChapter },
        { "nothing selected changes nothing", [&] { c.select (Selection::none()); }, vocalChapter },
        { "the Blort again", [&] { c.select (Selection::blort (0)); }, blortsChapter },
        { "its Zorp", [&] { c.select (Selection::zorp (0)); }, zorpsChapter },
    };
    // A change of selection moves the page once; after that the user's own choice of chapter
    // holds. Blort 0 comes up twice, and the second time it opens its chapter again because the
    // selection had been emptied in between.
    for (const auto& step : steps)
    {
        step.act();
        // More than one tick, so a chapter that is pulled back to the selection's own a little
        // later is caught too.
        s.ticks (3);
        EXPECT_EQ (e.getOpenChapter(), step.chapter) << step.name;
        // Exactly one tab may be active, so the others are checked as well.
        for (int i = 0; i < numChapters; ++i)
            EXPECT_EQ (e.chapterTab (i).isActive(), i == step.chapter) << step.name << ", tab " << i + 1;
    }
}

TEST (EditorPalette, TicksOverAnUnchangedPaletteRepaintNothing)
{
    PaletteSession s (true);
    auto& e = s.editor();
    auto& c = s.controller();
    c.addBlort (BlortKind::reese, {});
    c.addBlort (BlortKind::sample, s.sampleFile ("mine.wav").getFullPathName());
    c.addEffect (ZorpKind::reverb);
    c.select (Selection::blort (0));
    c.addEffect (ZorpKind::crush);
    // Lets the adding and selecting above settle before anything is counted.
    s.ticks (20);

    for (int chapter : { zorpsChapter, blortsChapter })
    {
        e.showChapter (chapter);
        s.ticks (5);
        // Counting starts after the ticks that follow the chapter change, so the repaint that
        // opening it causes is left out.
        auto& counter = pktest::countRepaints (e);
        s.ticks (60);
        EXPECT_EQ (counter.count, 0) << chapter;

        // A real change of the palette repaints.
        e.toggleZorp (ZorpKind::jet);
        s.tick();
        // Also shows that the counter works; without this a counter that never fires would pass
        // the zero check.
        EXPECT_GT (counter.count, 0) << chapter;
        // A second click takes the jet away again, so the next chapter starts from the same
        // blocks, and the ticks after it let that repaint pass.
        e.toggleZorp (ZorpKind::jet);
        s.ticks (3);
    }
}
