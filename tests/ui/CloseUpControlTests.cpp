// The close-up row's header controls: which show for which block, ON/OFF, DELETE, MOVE, the target
// switch with real presses, a pending knob gesture before a button's edit, and the replace-sample
// dialog's handler called as the dialog would call it.

#include "CloseUpFixture.h"

#include "processor/PlatformPaths.h"

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::ZorpKind;
using pk::drop::ZorpTarget;
using Plonkwerk::UI::CloseUpRow;
using Plonkwerk::UI::Selection;

// The helpers let a test state what it expects as one literal: the visible controls come back as a
// single string, and a sample Blort's file can be left unwritten.
struct CloseUpControls : CloseUpFixture
{
    /** Which of the seven controls are visible, as "ON DEL REPL < > MOVE SWITCH". */
    juce::String visibleControls()
    {
        // The order of the table fixes the order of the words, so an expected string must follow
        // it, as in "ON DEL REPL MOVE". A row that shows no control gives an empty string.
        juce::StringArray shown;
        const std::pair<juce::Component*, const char*> controls[] {
            { &row->getEnabledButton(), "ON" },
            { &row->getDeleteButton(), "DEL" },
            { &row->getReplaceButton(), "REPL" },
            { &row->getPrevPageButton(), "<" },
            { &row->getNextPageButton(), ">" },
            { &row->getLaneButton(), "MOVE" },
            { &row->getTargetSwitch(), "SWITCH" },
        };
        for (const auto& [control, name] : controls)
            if (control->isVisible())
                shown.add (name);
        return shown.joinIntoString (" ");
    }

    /** A press and release on the switch at x (in its own coordinates). */
    void pressSwitch (float x)
    {
        // The y of 15 is half the switch's height of 30. The x picks the half: with a width of
        // 308, 40 falls in the left half and 250 or 300 in the right.
        auto& s = row->getTargetSwitch();
        // Both events are needed: the press leaves the x that tells the handler which half was
        // hit, and the release at the same point completes the click.
        s.mouseDown (pktest::mouseAt (s, { x, 15.0f }, pktest::leftButton(), 6000));
        s.mouseUp (pktest::mouseAt (s, { x, 15.0f }, {}, 6050));
    }

    /** A sample Blort on a path in the scratch folder, whose file is written when `present`. */
    pk::drop::SoundBlock sampleBlort (const juce::String& name, bool present)
    {
        // Without its file the path still names a place in the scratch folder, and that is what
        // makes the Blort count as a missing sample.
        auto b = blortAt (BlortKind::sample, 0.5, 1.5);
        const auto file = scratch.file (name);
        if (present)
            writeVoice (file, 0.5);
        b.samplePath = file.getFullPathName().toStdString();
        return b;
    }

    // Reads the controller's working copy, not the processor's document, and looks at the first
    // Zorp alone. A test must have added one, since the index is not checked.
    ZorpTarget zorpTarget() { return edit().getWorking().effects[0].target; }
};
} // namespace

TEST_F (CloseUpControls, EachKindOfSelectionShowsItsControls)
{
    // Blort 0 is no sample, Blort 1 is a sample whose file is absent and Blort 2 one whose file
    // exists. REPL is expected for Blort 1 only, so neither the kind nor the path is enough by
    // itself to show the button.
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    t.sounds.push_back (sampleBlort ("gone.wav", false));
    t.sounds.push_back (sampleBlort ("here.wav", true));
    t.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, 1.0));
    rowOn (t);

    const std::pair<Selection, const char*> cases[] {
        { Selection::none(), "" },
        { Selection::vocal(), "" },
        { Selection::zorp (0), "ON DEL SWITCH" },
        { Selection::blort (0), "ON DEL MOVE" },
        { Selection::blort (1), "ON DEL REPL MOVE" },
        { Selection::blort (2), "ON DEL MOVE" },
    };
    // One row goes through all the cases in turn, so a control left over from the selection before
    // also fails: after the Zorp, SWITCH has to go when MOVE appears.
    for (const auto& [selection, expected] : cases)
    {
        select (selection);
        EXPECT_EQ (visibleControls(), expected) << "selection kind " << selection.kind << " index " << selection.index;
    }

    // The controls' ids and tooltips.
    EXPECT_EQ (row->getEnabledButton().getComponentID(), "blockEnabled");
    EXPECT_EQ (row->getDeleteButton().getComponentID(), "blockDelete");
    EXPECT_EQ (row->getReplaceButton().getComponentID(), "replaceSample");
    EXPECT_EQ (row->getPrevPageButton().getComponentID(), "pagePrev");
    EXPECT_EQ (row->getNextPageButton().getComponentID(), "pageNext");
    EXPECT_EQ (row->getLaneButton().getComponentID(), "blortLane");
    EXPECT_EQ (row->getTargetSwitch().getComponentID(), "zorpTarget");
    EXPECT_EQ (row->getTargetSwitch().getTitle(), "What this Zorp works on");
    // Both rectangles end at x = 328 (204 + 124 and 20 + 308). The last case selected a Blort with
    // its file present, which hides both controls, so they must have bounds even while hidden.
    EXPECT_EQ (row->getReplaceButton().getBounds(), juce::Rectangle<int> (204, 113, 124, 32));
    EXPECT_EQ (row->getTargetSwitch().getBounds(), juce::Rectangle<int> (20, 79, 308, 30));
}

TEST_F (CloseUpControls, TheSwitchSetsWhatTheZorpWorksOnByTheHalfPressed)
{
    // The Zorp starts on the Blorts so that the first press, on the right half, asks for the
    // target it already has.
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    auto z = zorpAt (ZorpKind::reverb, 0.5, 1.5);
    z.target = ZorpTarget::blorts;
    t.effects.push_back (z);
    rowOn (t);
    select (Selection::zorp (0));
    auto& s = row->getTargetSwitch();
    // Toggle on stands for the right half, the Blorts, and toggle off for the left half, the
    // vocal.
    EXPECT_TRUE (s.getToggleState());
    EXPECT_FALSE (s.isOneBlort());

    pressSwitch (300.0f); // the active (right) half: the controller refuses an unchanged target
    EXPECT_EQ (zorpTarget(), ZorpTarget::blorts);
    // A refused edit must not leave an undo step behind, or UNDO would appear to do nothing.
    EXPECT_EQ (edit().getUndoCount(), 0);

    pressSwitch (40.0f); // the left half
    EXPECT_EQ (zorpTarget(), ZorpTarget::vocal);
    EXPECT_EQ (edit().getUndoCount(), 1);
    EXPECT_FALSE (s.getToggleState()) << "the row sets the toggle from the Zorp, the click does not";

    // A click that did not come from a press inside the switch flips it, both ways.
    s.onClick();
    // The press at 40 must have been used up by its own click. Were it still stored, this call
    // would choose the vocal half again and the target would not change.
    EXPECT_EQ (zorpTarget(), ZorpTarget::blorts);
    s.onClick();
    EXPECT_EQ (zorpTarget(), ZorpTarget::vocal);
    // One step comes from the press on the left half and one from each of the two flips.
    EXPECT_EQ (edit().getUndoCount(), 3);

    // A press that ends outside leaves no position behind.
    s.mouseDown (pktest::mouseAt (s, { 300.0f, 15.0f }, pktest::leftButton(), 7000));
    // Taking the position also clears it to -1, which means no press, so a second reader cannot
    // act on an old one.
    EXPECT_FLOAT_EQ (s.takeLastDownX(), 300.0f);
    EXPECT_FLOAT_EQ (s.takeLastDownX(), -1.0f);
}

TEST_F (CloseUpControls, AZorpOnOneBlortShowsNeitherHalfAndMovesToTheHalfPressed)
{
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    t.effects.push_back (zorpOnBlort (ZorpKind::radio, 0));
    rowOn (t);
    select (Selection::zorp (0));
    // The rest only means something when the Zorp starts on a single Blort, a third state that the
    // two halves of the switch cannot express.
    ASSERT_EQ (zorpTarget(), ZorpTarget::blort);
    EXPECT_TRUE (row->getTargetSwitch().isOneBlort());

    // Neither half is the current target here, so the press is a real change and makes one undo
    // step.
    pressSwitch (250.0f);
    EXPECT_EQ (zorpTarget(), ZorpTarget::blorts);
    EXPECT_FALSE (row->getTargetSwitch().isOneBlort());
    EXPECT_EQ (edit().getUndoCount(), 1);
}

TEST_F (CloseUpControls, MoveSwapsTheLaneAndFollowsItInItsTexts)
{
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    // The lane is set by hand so that the first texts do not depend on the lane a new Blort starts
    // in.
    t.sounds[0].lane = BlortLane::over;
    auto& r = rowOn (t);
    select (Selection::blort (0));
    // The bytes are the UTF-8 form of a down arrow. The button's arrow points to where the Blort
    // would go and the lane text's arrow to where it is, so the two are opposite before and after
    // the move.
    EXPECT_EQ (r.getLaneButton().getButtonText(), utf8 ("MOVE \xe2\x86\x93"));
    EXPECT_EQ (r.getLaneButton().getTooltip(), "Move this Blort to the UNDER lane, under the vocal");
    EXPECT_EQ (r.getLaneText(), utf8 ("\xe2\x86\x91 BLORTS lane"));

    // The handler is called directly. Its edit sends the controller's change notice, which
    // refreshes the row, so the new texts can be read without selecting again.
    r.getLaneButton().onClick();
    EXPECT_EQ (document().sounds[0].lane, BlortLane::under);
    EXPECT_EQ (r.getLaneButton().getButtonText(), utf8 ("MOVE \xe2\x86\x91"));
    EXPECT_EQ (r.getLaneButton().getTooltip(), "Move this Blort to the BLORTS lane, above the vocal");
    EXPECT_EQ (r.getLaneText(), utf8 ("\xe2\x86\x93 UNDER lane"));
    EXPECT_EQ (edit().getUndoCount(), 1);
}

TEST_F (CloseUpControls, OnOffSwitchesTheBlockOffAndTheKnobsFade)
{
    auto& r = rowOn (treatmentWithBlorts ({ BlortKind::whoosh }));
    select (Selection::blort (0));
    EXPECT_EQ (r.getEnabledButton().getButtonText(), "ON");
    EXPECT_TRUE (r.getEnabledButton().getToggleState());

    r.getEnabledButton().onClick();
    EXPECT_FALSE (document().sounds[0].enabled);
    EXPECT_EQ (r.getEnabledButton().getButtonText(), "OFF");
    EXPECT_FALSE (r.getEnabledButton().getToggleState());
    EXPECT_EQ (r.getEnabledButton().coloursFor (false).fill, Plonkwerk::UI::ComicPalette::red);
    EXPECT_EQ (r.getEnabledButton().coloursFor (false).text, Plonkwerk::UI::ComicPalette::white);
    // JUCE keeps a component's alpha in 8 bits, so 0.45 is stored as 115 / 255, about 0.451. The
    // tolerance is half of one such step.
    for (const auto& k : r.getKnobs())
        EXPECT_NEAR (k.slider->getAlpha(), 0.45f, 0.5f / 255.0f);

    // The knobs stay usable while the block is off.
    wheel (*knob ("level_db"), 0.1f);
    // A wheel turn leaves its gesture open until the quiet time has passed, so the level is read
    // only after the timer has fired.
    letGestureEnd();
    EXPECT_GT (document().sounds[0].levelDb, 0.0f);

    r.getEnabledButton().onClick();
    EXPECT_TRUE (document().sounds[0].enabled);
    EXPECT_EQ (r.getEnabledButton().getButtonText(), "ON");
    EXPECT_FLOAT_EQ (r.getKnobs()[0].slider->getAlpha(), 1.0f);
}

TEST_F (CloseUpControls, DeleteRemovesTheShownBlockEvenWhenTheSelectionMovedOn)
{
    // The two kinds differ so that the one left over tells which Blort was deleted.
    auto t = treatmentWithBlorts ({ BlortKind::whoosh, BlortKind::impact });
    auto& r = rowOn (t);
    select (Selection::blort (1));
    // The selection moves without a refresh: the row still shows Blort 1.
    edit().onChanged = nullptr;
    edit().select (Selection::blort (0));
    ASSERT_EQ (r.getShownSelection(), Selection::blort (1));

    r.getDeleteButton().onClick();
    ASSERT_EQ (document().sounds.size(), 1u);
    // The whoosh was Blort 0, the one selected on the controller. Its survival shows that the
    // delete went by the row's shown selection.
    EXPECT_EQ (document().sounds[0].kind, BlortKind::whoosh);
    // The change notice is still unset, so the fixture does not refresh the row. The row itself
    // has to let go of the deleted block and return to its view without one.
    EXPECT_EQ (r.getTitleText(), "THE DROP");
    EXPECT_EQ (visibleControls(), "");
}

TEST_F (CloseUpControls, APendingKnobGestureAndAButtonsEditAreTwoUndoSteps)
{
    // Each button that edits the block ends the pending knob change first.
    const char* const buttons[] { "onoff", "delete", "move", "switch" };
    // Each pass gets its own controller and row from rowOn, so the undo steps of one button are
    // not counted for the next.
    for (const char* name : buttons)
    {
        SCOPED_TRACE (name);
        const juce::String button (name);
        auto t = treatmentWithBlorts ({ BlortKind::whoosh });
        t.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, 1.0));
        rowOn (t);
        // MOVE needs a Blort and the switch needs a Zorp. ON/OFF and DELETE show for both, and are
        // tried on the Zorp.
        select (button == "move" ? Selection::blort (0) : Selection::zorp (0));

        wheel (*row->getKnobs()[0].slider, -0.1f); // an amount starts at its top
        ASSERT_TRUE (edit().isInGesture());

        if (button == "onoff")
            row->getEnabledButton().onClick();
        else if (button == "delete")
            row->getDeleteButton().onClick();
        else if (button == "move")
            row->getLaneButton().onClick();
        else
            pressSwitch (250.0f);

        EXPECT_FALSE (edit().isInGesture());
        // The timer has to stop together with the gesture, or it would fire later for one that is
        // already closed.
        EXPECT_FALSE (row->isGestureTimerRunning());
        // The first undo takes back the button's edit and the second the knob change. Had both
        // gone into one step, the second undo would find nothing and return false.
        EXPECT_EQ (edit().getUndoCount(), 2);
        ASSERT_TRUE (edit().undo());
        EXPECT_TRUE (edit().undo()) << "the knob change is a step of its own";
    }
}

TEST_F (CloseUpControls, TheReplaceHandlerRelinksThePathCapturedWhenTheDialogOpened)
{
    loadVocalOf (3.0);
    auto t = emptyTreatment();
    t.sounds.push_back (sampleBlort ("kick.wav", false));
    t.sounds.push_back (sampleBlort ("kick.wav", false)); // the same file twice: both are relinked
    t.sounds.push_back (sampleBlort ("snare.wav", false));
    auto& r = rowOn (t);
    select (Selection::blort (0));
    ASSERT_TRUE (r.getReplaceButton().isVisible());
    const auto oldPath = scratch.file ("kick.wav").getFullPathName();

    // The dialog is a plain value with a title, a start folder, patterns and a handler, so the
    // handler can be called here without opening a file chooser.
    auto dialog = r.makeReplaceSampleDialog();
    ASSERT_TRUE (dialog.has_value());
    EXPECT_EQ (dialog->title, "Replace the missing sample");
    EXPECT_EQ (dialog->oldPath, oldPath);
    EXPECT_EQ (dialog->startFolder, scratch.file ("kick.wav").getParentDirectory()) << "the folder that held the sample";
    EXPECT_TRUE (dialog->filePatterns.contains ("*.wav"));
    EXPECT_TRUE (dialog->filePatterns.contains ("*.flac"));

    // The selection changes while the dialog is open.
    select (Selection::blort (2));

    // Cancelled, a folder, a file that is not there: nothing happens.
    const auto otherFolder = scratch.file ("elsewhere");
    otherFolder.createDirectory();
    // The same handler is called for all three and again for the real choice below, so turning a
    // file down must leave it usable.
    for (const auto& chosen : { juce::File(), otherFolder, otherFolder.getChildFile ("nothing.wav") })
        dialog->onChosen (chosen);
    EXPECT_EQ (juce::String (document().sounds[0].samplePath), oldPath);
    EXPECT_EQ (edit().getUndoCount(), 0);

    const auto replacement = writeVoice (otherFolder.getChildFile ("kick2.wav"), 0.4);
    dialog->onChosen (replacement);
    // One copy is taken so that the three paths are compared in the same state of the document.
    const auto doc = document();
    EXPECT_EQ (juce::String (doc.sounds[0].samplePath), replacement.getFullPathName());
    EXPECT_EQ (juce::String (doc.sounds[1].samplePath), replacement.getFullPathName());
    EXPECT_EQ (juce::String (doc.sounds[2].samplePath), scratch.file ("snare.wav").getFullPathName()) << "the shown Blort is not the one relinked";
    EXPECT_EQ (juce::String (edit().getWorking().sounds[0].samplePath), replacement.getFullPathName()) << "the controller took the relink over";
    // Two Blorts changed their path, yet the relink counts as one undo step, so one undo covers
    // both.
    EXPECT_EQ (edit().getUndoCount(), 1);

    // Blort 2 was still shown, so Blort 0 is selected again to read its header. The subtitle
    // starts with the file name and goes on after a comma.
    select (Selection::blort (0));
    EXPECT_FALSE (r.getReplaceButton().isVisible()) << "the processor no longer lists the path as missing";
    EXPECT_EQ (r.getSubtitleText().upToFirstOccurrenceOf (",", false, false), "kick2.wav");
}

TEST_F (CloseUpControls, TheDialogStartsInTheMusicFolderAndItsHandlerOutlivesNoRow)
{
    auto t = emptyTreatment();
    auto gone = blortAt (BlortKind::sample, 0.5, 1.5);
    // getChildFile only builds a path and creates nothing, so there is no existing folder here in
    // which the dialog could start.
    gone.samplePath = scratch.file ("no-such-folder").getChildFile ("kick.wav").getFullPathName().toStdString();
    t.sounds.push_back (gone);
    auto relative = gone;
    // A bare file name says nothing about its folder, so this Blort must reach the same fallback
    // by another way.
    relative.samplePath = "kick.wav";
    t.sounds.push_back (relative);
    auto& r = rowOn (t);

    for (int i : { 0, 1 })
    {
        select (Selection::blort (i));
        auto dialog = r.makeReplaceSampleDialog();
        ASSERT_TRUE (dialog.has_value());
        EXPECT_EQ (dialog->startFolder, Plonkwerk::musicFolder()) << i;
    }

    select (Selection::vocal());
    EXPECT_FALSE (r.makeReplaceSampleDialog().has_value()) << "only a Blort has a sample to replace";

    select (Selection::blort (0));
    auto dialog = r.makeReplaceSampleDialog();
    // The dialog outlives its row here, as when a file chooser answers after the editor has
    // closed. The handler must find out by itself that the row is gone.
    row.reset();
    // The file is really written, so the handler cannot turn it down for being absent, and the
    // unchanged path must come from the missing row.
    const auto replacement = writeVoice (scratch.file ("new.wav"), 0.3);
    dialog->onChosen (replacement); // the row is gone: nothing happens
    EXPECT_EQ (juce::String (document().sounds[0].samplePath), juce::String (gone.samplePath));
}

TEST_F (CloseUpControls, TheReplaceHandlerEndsAPendingKnobGestureSoTheRelinkIsKept)
{
    auto t = emptyTreatment();
    t.sounds.push_back (sampleBlort ("kick.wav", false));
    rowOn (t);
    select (Selection::blort (0));
    // The dialog is made before the wheel turns, so its handler meets a gesture that did not exist
    // when it captured the path.
    auto dialog = row->makeReplaceSampleDialog();

    wheel (*knob ("level_db"), 0.1f);
    ASSERT_TRUE (edit().isInGesture());
    const auto replacement = writeVoice (scratch.file ("kick-new.wav"), 0.3);
    // The handler has to close the gesture before it relinks. A gesture still open could end
    // afterwards and put the controller's older path back over the new one.
    dialog->onChosen (replacement);
    // The timer is fired although the gesture should be over, to show that a late callback undoes
    // neither the new path nor the level.
    letGestureEnd();

    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (juce::String (document().sounds[0].samplePath), replacement.getFullPathName());
    EXPECT_GT (document().sounds[0].levelDb, 0.0f);
}
