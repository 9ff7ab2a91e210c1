// Changes that reach the document without the edit controller, and the renders the controller's
// handovers and undos ask for.

#include "EditFixture.h"

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using Plonkwerk::UI::Selection;

struct EditSync : EditFixture
{
    // The order matters, as tests address blocks by index: the radio is Zorp 0, the reverb Zorp 1
    // and the impact Blort 0. The result is a fresh value, so a test can edit one arrangement and
    // hand the processor an altered second one.
    pk::drop::Treatment arranged()
    {
        auto t = emptyTreatment();
        t.effects.push_back (zorpAt (ZorpKind::radio, 1.0, 2.0));
        t.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, 0.0, true));
        t.sounds.push_back (blortAt (BlortKind::impact, 0.5, 1.5));
        return t;
    }
};
} // namespace

// A project or a plug-in state loaded while the editor is open replaces the vocal, the trims and
// the Treatment behind the controller's back; here the same outside change is made with the
// processor's own operations.
TEST_F (EditSync, AnOutsideDocumentIsOneStepUndoneToTheEarlierTreatmentAndTrimsFittedToTheNewVocal)
{
    // The first vocal is long enough for a trim end of 3.5 s, and the second is not; that
    // difference is what makes the undo below fit the trims.
    loadVocalOf (4.0, "first.wav");
    auto& c = editOn (arranged());
    // Makes one ordinary step first, so the outside change has to be added on top of an existing
    // history.
    c.setPhraseRange (0.5, 3.5);
    const auto earlier = c.getWorking();
    ASSERT_EQ (c.getUndoCount(), 1);

    loadVocalOf (2.0, "second.wav");
    auto project = pk::drop::treatmentFromRecipe (4);
    // The vocal is replaced before this call, so the trims are set against the 2 s they belong to.
    // Passing the Treatment along changes both in one operation.
    processor.setTrim ({ 0.25, 1.75 }, &project);

    // The controller takes in the new vocal, trims and Treatment here, in one go. The change count
    // goes from 1 to 2, so the outside operations themselves raised no notice.
    c.syncFromProcessor();
    EXPECT_EQ (c.getUndoCount(), 2) << "one step for the whole outside change";
    EXPECT_EQ (c.getWorking(), document());
    EXPECT_EQ (c.getWorkingTrims(), (pk::drop::TimeSpan { 0.25, 1.75 }));
    EXPECT_EQ (changes, 2);

    // A sync with no difference to adopt must be silent, or repeated calls would fill the history
    // with empty steps.
    c.syncFromProcessor();
    EXPECT_EQ (c.getUndoCount(), 2) << "nothing new";
    EXPECT_EQ (changes, 2);

    // Undo brings back the Treatment unchanged, but the vocal is not part of the step and stays at
    // 2 s. The earlier trims 0.5 to 3.5 therefore become 0.5 to 2.0, a phrase of 1.5 s.
    ASSERT_TRUE (c.undo());
    EXPECT_EQ (document(), earlier);
    const auto doc = documentOf (processor);
    EXPECT_DOUBLE_EQ (doc.trimStart, 0.5);
    EXPECT_DOUBLE_EQ (doc.trimEnd, 2.0) << "3.5 fitted to the 2 s vocal";
    EXPECT_DOUBLE_EQ (processor.phraseSeconds.load(), 1.5);
    EXPECT_EQ (c.getWorkingTrims(), (pk::drop::TimeSpan { 0.5, 2.0 }));
    EXPECT_DOUBLE_EQ (c.phraseLength(), 1.5);

    ASSERT_TRUE (c.redo());
    EXPECT_EQ (document().recipe, 4);
    EXPECT_EQ (c.getWorkingTrims(), (pk::drop::TimeSpan { 0.25, 1.75 }));
}

// The same rules as in the test before, reached through a real project file, whose vocal is loaded
// separately from the rest.
TEST_F (EditSync, ALoadedProjectIsOneStepUndoneToTheEarlierTreatmentAndTrimsFittedToItsVocal)
{
    // A project of a 2 s vocal with recipe 4, saved earlier.
    loadVocalOf (2.0, "second.wav");
    auto recipe = pk::drop::treatmentFromRecipe (4);
    processor.setTrim ({ 0.25, 1.75 }, &recipe);
    const auto project = scratch.file ("song.plonkwerk");
    // An empty string means success; any other result is the error text, which the failed
    // assertion would print.
    ASSERT_EQ (processor.saveProject (project), "");

    // Moves the processor away from the saved state, so that loading the project really changes
    // the vocal, the trims and the Treatment.
    loadVocalOf (4.0, "first.wav");
    auto& c = editOn (arranged());
    c.setPhraseRange (0.5, 3.5);
    const auto earlier = c.getWorking();
    ASSERT_EQ (c.getUndoCount(), 1);

    ASSERT_EQ (processor.loadProject (project), "");
    // loadProject can return before the vocal has arrived. Syncing earlier could compare against
    // the 4 s vocal, and the undo would then have no reason to shorten the trims.
    ASSERT_TRUE (waitForLoads (processor)); // the project's vocal
    EXPECT_EQ (processor.getVocal()->source, scratch.file ("second.wav"));

    c.syncFromProcessor();
    EXPECT_EQ (c.getUndoCount(), 2) << "one step for the whole project";
    EXPECT_EQ (c.getWorking(), recipe);
    EXPECT_EQ (c.getWorkingTrims(), (pk::drop::TimeSpan { 0.25, 1.75 }));

    // As the project's vocal stays loaded, the trim end of 3.5 is again shortened to 2.0.
    ASSERT_TRUE (c.undo());
    EXPECT_EQ (document(), earlier);
    const auto doc = documentOf (processor);
    EXPECT_DOUBLE_EQ (doc.trimStart, 0.5);
    EXPECT_DOUBLE_EQ (doc.trimEnd, 2.0) << "3.5 fitted to the project's 2 s vocal";
    EXPECT_DOUBLE_EQ (processor.phraseSeconds.load(), 1.5);

    ASSERT_TRUE (c.redo());
    EXPECT_EQ (document().recipe, 4);
    EXPECT_EQ (c.getWorkingTrims(), (pk::drop::TimeSpan { 0.25, 1.75 }));
}

// Trims on their own do not count as an edit to take back, yet the controller must follow them, or
// its phrase length would be stale.
TEST_F (EditSync, TrimsChangedAloneAreAdoptedWithoutAStep)
{
    loadVocalOf (4.0);
    auto& c = editOn (arranged());
    processor.setTrimRange ({ 1.0, 3.0 });

    // The phrase becomes 3.0 - 1.0 = 2 s and listeners are told once, although the history stays
    // empty.
    c.syncFromProcessor();
    EXPECT_EQ (c.getUndoCount(), 0);
    EXPECT_EQ (c.getWorkingTrims(), (pk::drop::TimeSpan { 1.0, 3.0 }));
    EXPECT_DOUBLE_EQ (c.phraseLength(), 2.0);
    EXPECT_EQ (changes, 1);
}

TEST_F (EditSync, ARelinkedSampleIsAStepOfItsOwn)
{
    auto t = emptyTreatment();
    auto sample = blortAt (BlortKind::sample, 0.0, 1.0);
    // This test writes neither old.wav nor new.wav: relinking is checked on the stored path alone.
    sample.samplePath = scratch.file ("old.wav").getFullPathName().toStdString();
    t.sounds.push_back (sample);
    auto& c = editOn (t);
    c.select (Selection::blort (0));

    const auto newPath = scratch.file ("new.wav").getFullPathName();
    // The old path picks out the sounds to change, so it must be the exact string stored in the
    // Treatment.
    processor.relinkSample (juce::String (sample.samplePath), newPath);
    c.syncFromProcessor();
    EXPECT_EQ (c.getWorking().sounds[0].samplePath, newPath.toStdString());
    EXPECT_EQ (c.getSelection(), Selection::blort (0)) << "a valid selection stays";
    ASSERT_TRUE (c.undo());
    EXPECT_EQ (document().sounds[0].samplePath, sample.samplePath);
}

TEST_F (EditSync, AnOutsideChangeThatRemovesTheSelectedBlockLeavesNone)
{
    auto& c = editOn (arranged());
    c.select (Selection::zorp (1));
    auto t = arranged();
    // One effect is left, at index 0, so the selected index 1 would point past the end of the list
    // if the sync kept it.
    t.effects.resize (1);
    processor.setTreatment (t, false);
    c.syncFromProcessor();
    EXPECT_EQ (c.getSelection(), Selection::none());
}

//==============================================================================
TEST_F (EditSync, ApplyingARecipeStartsNoRender)
{
    loadVocalOf (3.0);
    auto& c = editOn (arranged());

    processor.playing.store (true); // as the audio thread sets it while the drop plays
    // The generation grows with each render request, so an unchanged number proves that none was
    // made.
    int generation = processor.getRenderGeneration();
    const auto result = c.applyRecipe (3);
    EXPECT_GT (result.zorpCount + result.blortCount, 0);
    EXPECT_EQ (document().recipe, 3);
    EXPECT_EQ (processor.getRenderGeneration(), generation) << "while playing";

    processor.playing.store (false);
    // With playback off, a pending render is the other state in which an edit asks for a new one.
    // The generation is read after this request so that the request itself is not counted.
    processor.requestPreviewRender();
    ASSERT_TRUE (processor.isRenderPending());
    generation = processor.getRenderGeneration();
    c.applyRecipe (5);
    EXPECT_EQ (document().recipe, 5);
    EXPECT_EQ (processor.getRenderGeneration(), generation) << "while a render is pending";
    // The pending render keeps its id: the recipe neither replaces nor cancels it.
    EXPECT_EQ (processor.getPendingRenderId(), generation);

    c.setDropLength (false, 2.0);
    EXPECT_EQ (processor.getRenderGeneration(), generation + 1) << "an ordinary edit renders the pending drop again";

    c.applyRecipe (7);
    EXPECT_EQ (processor.getRenderGeneration(), generation + 1);
    // Shows that applying a recipe holds back just its own render and leaves no lasting block on
    // later edits.
    c.setDropLength (false, 2.5);
    EXPECT_EQ (processor.getRenderGeneration(), generation + 2) << "edits after a recipe render again";
}

// Undo needs a render when the drop can be heard; while idle, with nothing pending, it only
// changes the document.
TEST_F (EditSync, UndoRendersAgainWhilePlayingAndNothingWhileIdle)
{
    loadVocalOf (3.0);
    auto& c = editOn (arranged());
    // Two edits give two undo steps: the first is used while idle, the second while playing.
    c.setDropLength (false, 2.0);
    c.setDropLength (false, 3.0);
    // A render still pending would itself be a reason to render again, so the idle check needs
    // this wait.
    settleRenders();

    int generation = processor.getRenderGeneration();
    ASSERT_TRUE (c.undo());
    EXPECT_EQ (processor.getRenderGeneration(), generation) << "idle: nothing rendered";
    EXPECT_FALSE (processor.isRenderPending());

    processor.playing.store (true);
    generation = processor.getRenderGeneration();
    ASSERT_TRUE (c.undo());
    EXPECT_GT (processor.getRenderGeneration(), generation) << "playing: the restored drop is rendered";
    EXPECT_TRUE (processor.isRenderPending());
    EXPECT_TRUE (processor.getStatusNotice().text.isEmpty());
    settleRenders();
}

// This fixture loads no vocal by itself, so the render that undo asks for cannot start. The undo
// still succeeds, and the user learns the reason from the notice.
TEST_F (EditSync, UndoWhilePlayingWithoutAVocalSaysLoadAVocalFirst)
{
    auto& c = editOn (arranged());
    c.setDropLength (false, 2.0);
    processor.playing.store (true);
    ASSERT_TRUE (c.undo());
    const auto notice = processor.getStatusNotice();
    EXPECT_EQ (notice.text, juce::String ("Load a vocal first"));
    EXPECT_TRUE (notice.alert);
    EXPECT_FALSE (processor.isRenderPending());
}

TEST_F (EditSync, SyncNeverAsksForARender)
{
    loadVocalOf (3.0);
    auto& c = editOn (arranged());
    // Playing is the state in which undo renders again, so a sync that asked for a render would
    // show up here.
    processor.playing.store (true);
    const int generation = processor.getRenderGeneration();

    auto t = arranged();
    t.macros[0] = 0.5f;
    processor.setTreatment (t, false);
    processor.setTrimRange ({ 0.5, 2.5 });
    // Changing the trims may make the processor render by itself. Taking the number after both
    // outside changes separates those requests from any made by the sync.
    const int afterOutside = processor.getRenderGeneration(); // the processor's own re-render of the trims
    c.syncFromProcessor();
    EXPECT_EQ (c.getUndoCount(), 1);
    EXPECT_EQ (processor.getRenderGeneration(), afterOutside);
    EXPECT_GE (afterOutside, generation);
}
