// The block menu and the CLEAR menu on a real processor and editor: what they show for the drop
// of the moment, where the block menu drops down, what each result does to the drop and its
// history, results that arrive after the drop or the editor changed, and the replace item's
// callback, which relinks every sample Blort of the old file.

#include "PaletteFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;

namespace
{
juce::String pathOf (const pk::drop::SoundBlock& blort)
{
    return juce::String::fromUTF8 (blort.samplePath.c_str());
}
}

TEST (EditorBlockMenu, EightZorpsGreyTheirDuplicateWhileABlortStillOffersIt)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    c.addBlort (BlortKind::whoosh, {});
    c.addBlort (BlortKind::sample, s.sampleFile ("hit.wav").getFullPathName());
    c.select (Selection::none());
    for (int i = 0; i < 8; ++i)
        c.addEffect ((ZorpKind) i);
    s.tick();

    e.showBlockMenu (Selection::zorp (3));
    ASSERT_EQ (s.desktop.menus.size(), 1u);
    const auto zorpLines = menuLines (s.lastMenu().menu);
    ASSERT_EQ (zorpLines.size(), 3u);
    EXPECT_EQ (zorpLines[1], (MenuLine { 2, "Duplicate  (8 max)", false }));

    e.showBlockMenu (Selection::blort (0));
    const auto whoosh = menuLines (s.lastMenu().menu);
    ASSERT_EQ (whoosh.size(), 3u); // no replace item on a whoosh
    EXPECT_EQ (whoosh[1], (MenuLine { 2, "Duplicate", true }));

    e.showBlockMenu (Selection::blort (1));
    const auto sample = menuLines (s.lastMenu().menu);
    ASSERT_EQ (sample.size(), 4u);
    EXPECT_EQ (sample[3], (MenuLine { 4, "Replace sample" + juce::String::fromUTF8 ("\xe2\x80\xa6"), true }));

    // It drops down at the pointer, over the drop strip.
    s.pointerAt = { 812, 377 };
    e.showBlockMenu (Selection::blort (1));
    EXPECT_EQ (s.lastMenu().target, &e.getDropStrip());
    EXPECT_EQ (s.lastMenu().targetArea, juce::Rectangle<int> (812, 377, 0, 0));

    // No menu for the vocal, for nothing, or for a block that is not there.
    const auto menus = s.desktop.menus.size();
    for (auto block : { Selection::vocal(), Selection::none(), Selection::zorp (8), Selection::blort (2) })
        e.showBlockMenu (block);
    EXPECT_EQ (s.desktop.menus.size(), menus);
}

TEST (EditorBlockMenu, EachResultIsOneStepOnTheBlockItWasOpenedFor)
{
    const struct
    {
        const char* name;
        Selection block;
        int item;
        std::function<bool (const pk::drop::Treatment&)> done;
        bool step;
    } cases[] = {
        { "disable a Zorp", Selection::zorp (0), 1, [] (const auto& t) { return ! t.effects[0].enabled && t.effects[1].enabled; }, true },
        { "disable a Blort", Selection::blort (1), 1, [] (const auto& t) { return ! t.sounds[1].enabled && t.sounds[0].enabled; }, true },
        { "duplicate a Zorp", Selection::zorp (1), 2, [] (const auto& t) { return t.effects.size() == 3 && t.effects[2].kind == ZorpKind::riser; }, true },
        { "duplicate a Blort", Selection::blort (0), 2, [] (const auto& t) { return t.sounds.size() == 3 && t.sounds[2].kind == BlortKind::reese; }, true },
        { "delete a Zorp", Selection::zorp (0), 3, [] (const auto& t) { return t.effects.size() == 1 && t.effects[0].kind == ZorpKind::riser; }, true },
        { "delete a Blort", Selection::blort (0), 3, [] (const auto& t) { return t.sounds.size() == 1 && t.sounds[0].kind == BlortKind::impact; }, true },
        { "dismissed", Selection::blort (0), 0, [] (const auto& t) { return t.sounds.size() == 2; }, false },
        { "replace on a reese", Selection::blort (0), 4, [] (const auto& t) { return t.sounds.size() == 2; }, false },
        { "an id past the menu", Selection::zorp (0), 5, [] (const auto& t) { return t.effects.size() == 2; }, false },
    };
    for (const auto& c : cases)
    {
        PaletteSession s;
        auto& e = s.editor();
        auto& ctl = s.controller();
        ctl.addBlort (BlortKind::reese, {});
        ctl.addBlort (BlortKind::impact, {});
        ctl.select (Selection::none());
        ctl.addEffect (ZorpKind::polish);
        ctl.addEffect (ZorpKind::riser);
        ctl.select (Selection::none());
        s.tick();
        const auto before = s.working();
        const int undoSteps = ctl.getUndoCount();

        e.showBlockMenu (c.block);
        ASSERT_EQ (s.desktop.menus.size(), 1u) << c.name;
        s.lastMenu().onResult (c.item);
        EXPECT_TRUE (c.done (s.working())) << c.name;
        EXPECT_EQ (ctl.getUndoCount(), undoSteps + (c.step ? 1 : 0)) << c.name;
        EXPECT_EQ (s.p->getRecipeIndex(), before.recipe) << c.name;

        // The step reached the processor, and one undo brings the drop back.
        if (c.step)
        {
            pk::drop::Treatment document;
            {
                const juce::ScopedLock lock (s.p->documentLock);
                document = s.p->document.treatment;
            }
            EXPECT_TRUE (document == s.working()) << c.name;
            ctl.undo();
            EXPECT_TRUE (s.working() == before) << c.name;
        }
    }
}

TEST (EditorBlockMenu, AResultForABlockGoneMeanwhileOrAnEditorGoneIsLeftAlone)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    c.addBlort (BlortKind::whoosh, {});
    c.addBlort (BlortKind::reese, {});
    c.addBlort (BlortKind::sample, s.sampleFile ("a sample with a name long enough to live on the heap.wav").getFullPathName());
    c.select (Selection::none());
    c.addEffect (ZorpKind::ghost);
    s.tick();

    e.showBlockMenu (Selection::blort (2));
    auto blortResult = s.lastMenu().onResult;
    e.showBlockMenu (Selection::zorp (0));
    auto zorpResult = s.lastMenu().onResult;

    c.clearBlorts(); // while the menus are open
    c.clearEffects();
    c.addBlort (BlortKind::laser_shot, {}); // one Blort again: index 2 is still out of range
    s.tick();
    const auto before = s.working();
    const int undoSteps = c.getUndoCount();

    for (int item : { 1, 2, 3, 4 })
    {
        blortResult (item);
        zorpResult (item);
    }
    EXPECT_TRUE (s.working() == before);
    EXPECT_EQ (c.getUndoCount(), undoSteps);
    EXPECT_TRUE (s.desktop.choosers.empty()); // no picker for the sample Blort that went

    // The editor closed while a menu was open.
    e.showBlockMenu (Selection::blort (0));
    auto late = s.lastMenu().onResult;
    s.closeEditor();
    late (3);
    late (1);
    EXPECT_EQ (s.p->getRecipeIndex(), -1);
    pk::drop::Treatment document;
    {
        const juce::ScopedLock lock (s.p->documentLock);
        document = s.p->document.treatment;
    }
    EXPECT_EQ (document.sounds.size(), 1u);
}

TEST (EditorBlockMenu, TheReplaceCallbackRelinksEverySampleBlortOfTheOldFile)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    const auto oldFile = s.sampleFile ("old.wav");
    const auto otherFile = s.sampleFile ("other.wav");
    const auto newFile = s.sampleFile ("new.wav", 0.75);
    c.addBlort (BlortKind::sample, oldFile.getFullPathName());
    c.addBlort (BlortKind::sample, otherFile.getFullPathName());
    c.addBlort (BlortKind::whoosh, {});
    c.addBlort (BlortKind::sample, oldFile.getFullPathName());
    s.tick();
    const auto before = s.working();
    const int undoSteps = c.getUndoCount();

    // The menu's item 4 opens the sample picker and changes nothing itself.
    e.showBlockMenu (Selection::blort (3));
    s.lastMenu().onResult (4);
    EXPECT_TRUE (s.working() == before);
    ASSERT_EQ (s.desktop.choosers.size(), 1u);
    EXPECT_EQ (s.desktop.lastChooser()->spec.title, "Choose a sample: click a sound to hear it");

    s.desktop.lastChooser()->onDone (newFile);
    const auto& after = s.working();
    ASSERT_EQ (after.sounds.size(), 4u);
    EXPECT_EQ (pathOf (after.sounds[0]), newFile.getFullPathName());
    EXPECT_EQ (pathOf (after.sounds[1]), otherFile.getFullPathName());
    EXPECT_EQ (pathOf (after.sounds[3]), newFile.getFullPathName());
    EXPECT_EQ (after.sounds[2].kind, BlortKind::whoosh);
    EXPECT_EQ (c.getUndoCount(), undoSteps + 1); // taken back from the processor as a step
    EXPECT_EQ (pathOf (s.p->document.treatment.sounds[3]), newFile.getFullPathName());

    c.undo();
    EXPECT_EQ (pathOf (s.working().sounds[0]), oldFile.getFullPathName());
    EXPECT_EQ (pathOf (s.working().sounds[3]), oldFile.getFullPathName());

    // A cancelled picker changes nothing, nor an empty file handed to the callback.
    const int steps = c.getUndoCount();
    e.showBlockMenu (Selection::blort (0));
    s.lastMenu().onResult (4);
    s.desktop.lastChooser()->onDone (juce::File());
    e.replaceSample (oldFile.getFullPathName(), juce::File());
    EXPECT_EQ (c.getUndoCount(), steps);
    EXPECT_EQ (pathOf (s.working().sounds[0]), oldFile.getFullPathName());

    // Nor a file chosen after the editor has gone.
    e.showBlockMenu (Selection::blort (0));
    s.lastMenu().onResult (4);
    auto late = s.desktop.lastChooser()->onDone;
    s.closeEditor();
    late (newFile);
    const juce::ScopedLock lock (s.p->documentLock);
    EXPECT_EQ (pathOf (s.p->document.treatment.sounds[0]), oldFile.getFullPathName());
}

TEST (EditorBlockMenu, TheReplaceCallbackFirstHandsOverAnOpenGesture)
{
    PaletteSession s;
    auto& c = s.controller();
    const auto oldFile = s.sampleFile ("old.wav");
    c.addBlort (BlortKind::sample, oldFile.getFullPathName());
    s.tick();

    // A knob drag in progress: its change has not reached the processor yet.
    c.beginGesture();
    c.setBlortParam (0, 0, -9.0f);
    s.editor().replaceSample (oldFile.getFullPathName(), s.sampleFile ("new.wav"));
    c.endGesture();
    s.tick();

    EXPECT_FLOAT_EQ (s.working().sounds[0].levelDb, -9.0f);
    EXPECT_TRUE (pathOf (s.working().sounds[0]).endsWith ("new.wav"));
}

TEST (EditorClearMenu, ItsEnablingFollowsTheDropAndItsResultsClear)
{
    const struct
    {
        const char* name;
        int preset; // -1 none
        int blorts, zorps;
        bool one, two, three;
    } cases[] = {
        { "a preset without blocks", 3, 0, 0, false, false, true },
        { "an empty drop", -1, 0, 0, false, false, false },
        { "Zorps only", -1, 0, 2, true, false, true },
        { "Blorts only", -1, 2, 0, false, true, true },
        { "both", 1, 1, 1, true, true, true },
    };
    for (const auto& c : cases)
    {
        PaletteSession s;
        auto& e = s.editor();
        auto t = s.working();
        t.recipe = c.preset;
        s.p->setTreatment (t, false);
        s.tick();
        for (int i = 0; i < c.blorts; ++i)
            s.controller().addBlort ((BlortKind) i, {});
        s.controller().select (Selection::none());
        for (int i = 0; i < c.zorps; ++i)
            s.controller().addEffect ((ZorpKind) i);

        e.showClearMenu();
        ASSERT_EQ (s.desktop.menus.size(), 1u) << c.name;
        const auto& record = s.lastMenu();
        EXPECT_EQ (record.target, &e.inkButton (InkButtonRole::clear)) << c.name;
        const auto lines = menuLines (record.menu);
        ASSERT_EQ (lines.size(), 4u) << c.name;
        EXPECT_EQ (lines[0].enabled, c.one) << c.name;
        EXPECT_EQ (lines[1].enabled, c.two) << c.name;
        EXPECT_EQ (lines[3].enabled, c.three) << c.name;

        // Clearing everything leaves an empty drop with no preset.
        const int undoSteps = s.controller().getUndoCount();
        record.onResult (3);
        EXPECT_TRUE (s.working().effects.empty()) << c.name;
        EXPECT_TRUE (s.working().sounds.empty()) << c.name;
        EXPECT_EQ (s.working().recipe, -1) << c.name;
        EXPECT_EQ (s.controller().getUndoCount(), undoSteps + (c.three ? 1 : 0)) << c.name;
    }
}

TEST (EditorClearMenu, ClearingEmptiesOneListAndThePresetNote)
{
    PaletteSession s;
    auto& e = s.editor();
    auto& c = s.controller();
    const auto& caption = e.getSplash().getCaptionTag();
    c.addBlort (BlortKind::impact, {});
    c.addEffect (ZorpKind::beef); // on the impact
    c.select (Selection::none());
    c.addEffect (ZorpKind::megaphone); // on the vocal

    e.clearBlocks (2); // the Blorts, and the Zorp on the impact with them
    EXPECT_TRUE (s.working().sounds.empty());
    ASSERT_EQ (s.working().effects.size(), 1u);
    EXPECT_EQ (s.working().effects[0].kind, ZorpKind::megaphone);

    // A preset card's note goes with a clear, even one that finds nothing to clear.
    e.applyPreset (7);
    e.applyPreset (7);
    s.tick();
    ASSERT_TRUE (caption.getText().contains ("is already the drop"));
    auto t = s.working();
    t.effects.clear();
    s.p->setTreatment (t, false);
    s.tick();
    const int undoSteps = c.getUndoCount();
    e.clearBlocks (1); // no Zorps left to clear
    EXPECT_EQ (c.getUndoCount(), undoSteps);
    s.tick();
    EXPECT_FALSE (caption.getText().contains ("is already the drop"));

    // CLEAR ZORPS and CLEAR BLORTS clear directly.
    c.addEffect (ZorpKind::jet);
    e.inkButton (InkButtonRole::clearZorps).onClick();
    EXPECT_TRUE (s.working().effects.empty());
    EXPECT_FALSE (s.working().sounds.empty());
    e.inkButton (InkButtonRole::clearBlorts).onClick();
    EXPECT_TRUE (s.working().sounds.empty());
    EXPECT_EQ (s.working().recipe, 7); // only "everything" takes the preset
}
