// The sample picker as the editor opens it: where it starts, its pane wired to the processor's
// preview player, what a chosen file, a folder, a missing file or a cancel does, the folder it
// remembers for the next picker (of this editor or another one), and a new picker's new pane.

#include "FileDropFixture.h"

#include "processor/PlatformPaths.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** What "+ YOURS" hands the picker: the chosen file becomes a sample Blort. */
std::function<void (const juce::File&)> addOwnSample (PlonkwerkAudioProcessorEditor& e, int& calls)
{
    // The callback holds the editor and the counter by reference, so both must outlive the chooser
    // that keeps it. The counter goes up first, whatever becomes of the Blort.
    return [&e, &calls] (const juce::File& chosen) {
        ++calls;
        e.getController().addBlort (pk::drop::BlortKind::sample, chosen.getFullPathName());
        e.refreshDropViews();
    };
}
}

// The rows prove an order of choice for the start folder: the remembered folder if it still
// exists, then the folder of a vocal that came from a file, then Music/Plonkwerk/Blorts, then
// Music. The callback is empty because only what was asked of the chooser is checked.
TEST (EditorSamplePicker, OpensInsideTheEditorWithItsPaneAndStartFolder)
{
    const struct Row
    {
        const char* name;
        std::function<void (FileSession&)> setUp;
        const char* expected; // under the home folder
    } rows[] = {
        { "first use: Music", [] (FileSession& s) { s.folder ("Music"); }, "Music" },
        { "the Blorts folder",
          [] (FileSession& s) { s.folder ("Music/Plonkwerk/Blorts"); },
          "Music/Plonkwerk/Blorts" },
        { "a vocal from a file: its folder",
          [] (FileSession& s) {
              // The Blorts folder exists here as well, so the row shows that the vocal's folder
              // wins over it and is not just the only one left.
              s.folder ("Music/Plonkwerk/Blorts");
              s.useVocal (vocalFromFile (s.sound ("Voice/hello.wav")));
          },
          "Voice" },
        { "a recorded take: no fallback",
          [] (FileSession& s) {
              s.folder ("Music/Plonkwerk/Blorts");
              s.useVocal (toneVocal (48000.0, 2.0));
          },
          "Music/Plonkwerk/Blorts" },
        { "the remembered folder first",
          [] (FileSession& s) {
              s.useVocal (vocalFromFile (s.sound ("Voice/hello.wav")));
              // The function is given a file and the picker starts in its folder: Kicks/kick.wav
              // leads to Kicks. The vocal's folder exists too and loses.
              rememberSampleFolder (s.sound ("Kicks/kick.wav"));
          },
          "Kicks" },
        { "a remembered folder that is gone",
          [] (FileSession& s) {
              s.useVocal (vocalFromFile (s.sound ("Voice/hello.wav")));
              rememberSampleFolder (s.sound ("Kicks/kick.wav"));
              // Deleted after it was remembered, so the setting names a folder that no longer
              // exists and the start falls through to the vocal's folder.
              s.home.folder.getChildFile ("Kicks").deleteRecursively();
          },
          "Voice" },
    };

    for (const auto& row : rows)
    {
        // A new session for each row keeps the vocal and the folders of one row from deciding the
        // start of the next.
        FileSession s;
        row.setUp (s);
        auto& e = s.editor();
        e.chooseSample ([] (const juce::File&) {});

        const auto* chooser = s.desktop.lastChooser();
        // The checks below dereference the chooser, so a missing one has to end the test here.
        ASSERT_NE (chooser, nullptr) << row.name;
        EXPECT_EQ (chooser->spec.start, s.home.folder.getChildFile (row.expected)) << row.name;
        EXPECT_EQ (chooser->spec.title, "Choose a sample: click a sound to hear it") << row.name;
        EXPECT_FALSE (chooser->spec.native) << row.name;
        EXPECT_EQ (chooser->spec.parent, &e) << row.name;
        EXPECT_EQ (chooser->spec.flags, openForFiles) << row.name;
        EXPECT_EQ (chooser->spec.patterns, s.p->formatManager.getWildcardForAllFormats()) << row.name;
        ASSERT_NE (e.getSamplePreview(), nullptr) << row.name;
        EXPECT_EQ (chooser->spec.preview, e.getSamplePreview()) << row.name;
    }
}

// The test calls the pane's callbacks by hand, in the order a user would cause them: select, play
// to the end, stop, play again, select a broken file.
TEST (EditorSamplePicker, ThePanePlaysThroughTheProcessorsPreviewPlayer)
{
    FileSession s;
    auto& e = s.editor();
    // A sound of 0.05 s is well over within the 0.2 s of audio fed below.
    const auto kick = s.sound ("Samples/kick.wav", 0.05);
    e.chooseSample ([] (const juce::File&) {});
    auto& pane = *e.getSamplePreview();

    pane.selectedFileChanged (kick);
    EXPECT_TRUE (s.p->previewPlayer.isSounding());
    EXPECT_EQ (pane.statusText(), "PLAYING  kick");

    // The audio thread plays it out through processBlock; the pane's next tick shows it ended.
    s.feed (0.2, silence());
    EXPECT_FALSE (s.p->previewPlayer.isSounding());
    pane.timerCallback();
    EXPECT_EQ (pane.statusText(), "kick");
    EXPECT_FALSE (pane.isWatching());

    // Stop is pressed while nothing sounds. It must not lose the selected file, because
    // startPreview has to play the kick again without a new selection.
    pane.getStopButton().onClick();
    pane.startPreview();
    EXPECT_TRUE (s.p->previewPlayer.isSounding());
    pane.getStopButton().onClick();
    EXPECT_FALSE (s.p->previewPlayer.isSounding());

    // A sound the player cannot read.
    pane.selectedFileChanged (s.junk ("Samples/broken.wav"));
    // The error gives the name with its extension, while the playing text shows it without.
    EXPECT_EQ (pane.statusText(), "Can't play broken.wav");
}

TEST (EditorSamplePicker, AChosenFileStopsTheAuditionIsRememberedAndCallsOnChosenOnce)
{
    FileSession s;
    auto& e = s.editor();
    const auto kick = s.sound ("Kicks/kick.wav");
    int calls = 0;
    e.chooseSample (addOwnSample (e, calls));
    // The auditioned sound is not the file chosen below, so the stop cannot depend on the two
    // being the same. No audio is fed in this test, so the sound cannot run out by itself either.
    e.getSamplePreview()->selectedFileChanged (s.sound ("Kicks/long.wav", 2.0));
    ASSERT_TRUE (s.p->previewPlayer.isSounding());

    // Calling onDone stands in for the user's choice, since the test's desktop only records the
    // chooser.
    s.desktop.lastChooser()->onDone (kick);
    EXPECT_FALSE (s.p->previewPlayer.isSounding());
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (FileSession::savedSampleFolder(), s.folder ("Kicks").getFullPathName());

    // "+ YOURS": one sample Blort of the file, handed to the processor.
    ASSERT_EQ (s.blorts().size(), 1u);
    EXPECT_EQ (s.blorts().front().kind, pk::drop::BlortKind::sample);
    EXPECT_EQ (juce::String::fromUTF8 (s.blorts().front().samplePath.c_str()), kick.getFullPathName());
    EXPECT_EQ (s.documentBlorts().size(), 1u);

    // The chooser gives its result once.
    s.desktop.lastChooser()->onDone (kick);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (s.blorts().size(), 1u);

    // The direct handler does the same for each call it gets.
    e.sampleChooserResult (kick, addOwnSample (e, calls));
    // The handler has no once-only guard of its own: the counter goes from 1 to 2, and the same
    // file is added as a second Blort.
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (s.blorts().size(), 2u);
}

TEST (EditorSamplePicker, AFolderAMissingFileOrACancelPlaysNothingMoreAddsNothingRemembersNothing)
{
    const struct Row
    {
        const char* name;
        // A function and not a file, because each path lies under the home folder of a session
        // that is made later, inside the loop.
        std::function<juce::File (FileSession&)> result;
    } rows[] = {
        { "cancel", [] (FileSession&) { return juce::File(); } },
        { "a folder", [] (FileSession& s) { return s.folder ("Kicks"); } },
        { "a missing file", [] (FileSession& s) { return s.home.folder.getChildFile ("Kicks/gone.wav"); } },
        { "a file in a missing folder", [] (FileSession& s) { return s.home.folder.getChildFile ("Gone/kick.wav"); } },
    };

    for (const auto& row : rows)
    {
        FileSession s;
        auto& e = s.editor();
        int calls = 0;
        e.chooseSample (addOwnSample (e, calls));
        // This sound is put in Kicks, so "Kicks/gone.wav" is a missing file in a folder that
        // exists, unlike the row with "Gone/kick.wav".
        e.getSamplePreview()->selectedFileChanged (s.sound ("Kicks/long.wav", 2.0));
        ASSERT_TRUE (s.p->previewPlayer.isSounding()) << row.name;

        s.desktop.lastChooser()->onDone (row.result (s));
        EXPECT_FALSE (s.p->previewPlayer.isSounding()) << row.name;
        EXPECT_EQ (calls, 0) << row.name;
        EXPECT_TRUE (s.blorts().empty()) << row.name;
        // A sound from Kicks was auditioned a moment ago, but listening alone does not make its
        // folder the remembered one.
        EXPECT_EQ (FileSession::savedSampleFolder(), "<none>") << row.name;
        EXPECT_FALSE (e.isFileChooserOpen()) << row.name;
    }
}

TEST (EditorSamplePicker, TheRememberedFolderIsSeenByASecondEditor)
{
    FileSession s;
    const auto kick = s.sound ("Kicks/kick.wav");
    // With this folder in place the first picker has a start of its own, so the later move to
    // Kicks can only come from the chosen file.
    s.folder ("Music/Plonkwerk/Blorts");
    s.editor().chooseSample ([] (const juce::File&) {});
    EXPECT_EQ (s.desktop.lastChooser()->spec.start, s.home.folder.getChildFile ("Music/Plonkwerk/Blorts"));
    s.desktop.lastChooser()->onDone (kick);

    // Another instance (the other program shares the same settings file).
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    // JUCE's AudioProcessor takes its wrapper type while it is constructed, so the type is set
    // just before this line and put back just after it. Otherwise processors made later on this
    // thread would count as standalone too.
    PlonkwerkAudioProcessor other;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    {
        // The inner block destroys this editor before the processor it refers to, and before the
        // first session opens its editor again.
        PlonkwerkAudioProcessorEditor second (other);
        second.chooseSample ([] (const juce::File&) {});
        EXPECT_EQ (s.desktop.lastChooser()->spec.start, s.folder ("Kicks"));
        EXPECT_EQ (s.desktop.lastChooser()->spec.parent, &second);
    }

    // And this editor too, after it was closed and opened again.
    s.openEditor().chooseSample ([] (const juce::File&) {});
    EXPECT_EQ (s.desktop.lastChooser()->spec.start, s.folder ("Kicks"));
}

TEST (EditorSamplePicker, ANewPickerHasANewPaneAndTheOldSoundStops)
{
    FileSession s;
    auto& e = s.editor();
    e.chooseSample ([] (const juce::File&) {});
    // A SafePointer turns null when its component is deleted. A plain pointer would dangle after
    // the second chooseSample and could not be checked.
    juce::Component::SafePointer<SamplePreview> first (e.getSamplePreview());
    first->selectedFileChanged (s.sound ("Kicks/long.wav", 2.0));
    ASSERT_TRUE (s.p->previewPlayer.isSounding());

    e.chooseSample ([] (const juce::File&) {});
    EXPECT_EQ (first.getComponent(), nullptr) << "the old pane is gone";
    EXPECT_NE (e.getSamplePreview(), nullptr);
    // The first picker never gave a result, so it is the opening of the second one that stops the
    // sound.
    EXPECT_FALSE (s.p->previewPlayer.isSounding());
    EXPECT_EQ (e.getSamplePreview()->statusText(), "Click a sound to hear it");

    // The vocal dialog keeps the pane (it lives until the next picker).
    auto* second = e.getSamplePreview();
    e.chooseVocal();
    EXPECT_EQ (e.getSamplePreview(), second);
}
