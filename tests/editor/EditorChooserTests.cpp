// The editor's file choosers as the recorded desktop sees them: the vocal dialog's start folder
// and what its result loads, the sample picker's start, pane, audition and result, one chooser at
// a time, and results that arrive after the editor has gone.

#include "FileDropFixture.h"

#include "processor/PlatformPaths.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** A vocal recorded as a take whose WAV file is `takeFile` (which need not exist). */
std::shared_ptr<Plonkwerk::VocalData> takeVocal (const juce::File& takeFile)
{
    // The sound plays no part in where the dialog opens; the rows below turn on takeFile alone.
    auto v = toneVocal (48000.0, 2.0);
    // Stores just the path text, so nothing has to exist on disk. An empty juce::File has an empty
    // path, which is how the row "a take without a file" gets its vocal.
    v->takeFile = takeFile.getFullPathName();
    return v;
}
}

// Each row runs in a session of its own, so the folders and vocal of one row can't reach the next.
// The expected folder is worked out after the dialog has opened, so asking for it can't influence
// the choice under test.
TEST (EditorChooser, TheVocalDialogOpensWhereTheVocalCameFrom)
{
    const struct Row
    {
        const char* name;
        std::function<void (FileSession&)> setUp;
        std::function<juce::File (FileSession&)> expected;
    } rows[] = {
        { "no vocal, no takes folder yet: Music", [] (FileSession&) {}, [] (FileSession& s) { return s.folder ("Music"); } },
        { "no vocal: the takes folder",
          [] (FileSession& s) { s.folder ("Music/Plonkwerk/Vocals"); },
          [] (FileSession& s) { return s.p->takesFolder(); } },
        { "a vocal from a file: its folder",
          [] (FileSession& s) { s.useVocal (vocalFromFile (s.sound ("Voice/hello.wav"))); },
          [] (FileSession& s) { return s.folder ("Voice"); } },
        { "a vocal from a file whose folder is gone: Music",
          [] (FileSession& s) { s.useVocal (vocalFromFile (s.home.folder.getChildFile ("Gone/hello.wav"))); },
          [] (FileSession& s) { return s.folder ("Music"); } },
        { "a take whose file is there: the file's folder",
          [] (FileSession& s) {
              // The takes folder is set up as well, so this row shows that the folder of an
              // existing take file is preferred to it.
              s.folder ("Music/Plonkwerk/Vocals");
              s.useVocal (takeVocal (s.sound ("Elsewhere/Mic take 1.wav")));
          },
          [] (FileSession& s) { return s.folder ("Elsewhere"); } },
        { "a take whose file was deleted: the takes folder",
          [] (FileSession& s) {
              s.folder ("Music/Plonkwerk/Vocals");
              // getChildFile only builds a path and creates nothing, so the take names a file that
              // isn't there.
              s.useVocal (takeVocal (s.home.folder.getChildFile ("Elsewhere/Mic take 1.wav")));
          },
          [] (FileSession& s) { return s.p->takesFolder(); } },
        { "a take whose file was deleted, no takes folder: Music",
          [] (FileSession& s) { s.useVocal (takeVocal (s.home.folder.getChildFile ("Music/Plonkwerk/Vocals/Mic take 1.wav"))); },
          [] (FileSession& s) { return s.folder ("Music"); } },
        { "a take without a file: the host's takes folder",
          [] (FileSession& s) {
              // Made once and captured by value, so the provider hands back the same folder at
              // each call.
              const auto hosts = s.folder ("Project/Takes");
              s.p->takesFolderProvider = [hosts] { return hosts; };
              s.useVocal (takeVocal ({}));
          },
          [] (FileSession& s) { return s.folder ("Project/Takes"); } },
        { "a take file named by a relative path: the takes folder",
          [] (FileSession& s) {
              s.folder ("Music/Plonkwerk/Vocals");
              auto v = toneVocal (48000.0, 2.0);
              // Written straight to the field, because takeVocal goes through juce::File, which is
              // meant for absolute paths.
              v->takeFile = "Elsewhere/Mic take 1.wav";
              s.useVocal (v);
          },
          [] (FileSession& s) { return s.p->takesFolder(); } },
    };

    for (const auto& row : rows)
    {
        FileSession s;
        // Every row has a Music folder, since that is what the dialog falls back to when the more
        // specific folders are missing.
        s.folder ("Music");
        row.setUp (s);
        s.editor().chooseVocal();

        const auto* chooser = s.desktop.lastChooser();
        // Stops the whole test, not just this row, because the lines below read through the
        // pointer.
        ASSERT_NE (chooser, nullptr) << row.name;
        EXPECT_EQ (chooser->spec.start.getFullPathName(), row.expected (s).getFullPathName()) << row.name;
        EXPECT_EQ (chooser->spec.title, "Choose a dry vocal") << row.name;
        EXPECT_TRUE (chooser->spec.native) << row.name;
        EXPECT_EQ (chooser->spec.parent, nullptr) << row.name;
        EXPECT_EQ (chooser->spec.preview, nullptr) << row.name;
        EXPECT_EQ (chooser->spec.flags, openForFiles) << row.name;
        EXPECT_EQ (chooser->spec.patterns, s.p->formatManager.getWildcardForAllFormats()) << row.name;
        // Nothing has called onDone yet, so the editor must still count the dialog as open.
        EXPECT_TRUE (s.editor().isFileChooserOpen()) << row.name;
    }
}

TEST (EditorChooser, TheVocalDialogsPatternsAreEveryFormatTheProcessorReads)
{
    FileSession s;
    s.editor().chooseVocal();
    // The wildcards come as one string with semicolons between them. Splitting it compares whole
    // patterns, so "*.wav" can't be matched by part of a longer one.
    const auto patterns = juce::StringArray::fromTokens (s.desktop.lastChooser()->spec.patterns, ";", {});
    for (const auto* pattern : { "*.wav", "*.aiff", "*.flac", "*.ogg", "*.mp3", "*.opus" })
        EXPECT_TRUE (patterns.contains (pattern)) << pattern;
}

// Calls the recorded onDone by hand, as the dialog would on a choice. The pending name is dropped
// at once, while the vocal itself arrives later and has to be waited for.
TEST (EditorChooser, AChosenVocalLoadsAndCancelsAPendingTakeName)
{
    FileSession s;
    const auto hello = s.sound ("Voice/hello.wav", 1.0);
    s.editor().chooseVocal();
    // Any id but 0 will do: 0 means that no take is waiting to be named.
    s.p->takeNameLoadId = 42; // a take still loading

    s.desktop.lastChooser()->onDone (hello);
    // Checked before waitForLoads, so the id must be cleared by the choice itself and not by the
    // load that follows it.
    EXPECT_EQ (s.p->takeNameLoadId.load(), 0);
    EXPECT_FALSE (s.editor().isFileChooserOpen());
    ASSERT_TRUE (waitForLoads (*s.p));
    EXPECT_EQ (s.vocalPath(), hello.getFullPathName());

    // The chooser's result is given once.
    s.p->takeNameLoadId = 43;
    // The same callback again, with a fresh id of 43 in place. If the result were taken twice, the
    // id would go back to 0 and a second load would start.
    s.desktop.lastChooser()->onDone (hello);
    EXPECT_EQ (s.p->takeNameLoadId.load(), 43);
    EXPECT_EQ (s.p->loadsInFlight.load(), 0);
}

TEST (EditorChooser, OneChooserAtATime)
{
    FileSession s;
    auto& e = s.editor();
    const auto hello = s.sound ("Voice/hello.wav", 1.0);
    const auto kick = s.sound ("Samples/kick.wav");
    int chosen = 0;

    e.chooseVocal();
    e.chooseSample ([&] (const juce::File&) { ++chosen; });
    e.chooseVocal();
    // The desktop keeps a record of replaced choosers too, so the indices below are 0 for the
    // first vocal dialog, 1 for the sample picker and 2 for the second vocal dialog.
    ASSERT_EQ (s.desktop.choosers.size(), 3u);

    // The first two were replaced: their results do nothing.
    s.desktop.choosers[0].onDone (hello);
    s.desktop.choosers[1].onDone (kick);
    EXPECT_EQ (s.p->loadsInFlight.load(), 0);
    EXPECT_EQ (chosen, 0);
    // A replaced picker must not store the folder of its file either, not just skip its callback.
    EXPECT_EQ (FileSession::savedSampleFolder(), "<none>");
    // A late result from a replaced chooser must not mark the current one as closed.
    EXPECT_TRUE (e.isFileChooserOpen());

    // The last one's does.
    s.desktop.choosers[2].onDone (hello);
    EXPECT_FALSE (e.isFileChooserOpen());
    ASSERT_TRUE (waitForLoads (*s.p));
    EXPECT_EQ (s.vocalPath(), hello.getFullPathName());

    // A chooser another part of the page opens replaces the picker as well.
    e.chooseSample ([&] (const juce::File&) { ++chosen; });
    FileChooserSpec other;
    other.title = "Another dialog";
    juce::File otherResult;
    // Opened through the general call instead of the vocal or sample one. It is recorded at index
    // 4, after the picker at index 3, and has to take the picker's place in the same way.
    e.openFileChooser (other, [&] (const juce::File& f) { otherResult = f; });
    s.desktop.choosers[3].onDone (kick);
    EXPECT_EQ (chosen, 0);
    s.desktop.choosers[4].onDone (kick);
    EXPECT_EQ (otherResult, kick);
    EXPECT_EQ (s.desktop.choosers[4].spec.title, "Another dialog");
}

TEST (EditorChooser, ResultsAfterTheEditorHasGoneDoNothing)
{
    FileSession s;
    const auto hello = s.sound ("Voice/hello.wav", 1.0);
    const auto kick = s.sound ("Samples/kick.wav");
    int chosen = 0;

    s.editor().chooseVocal();
    s.editor().chooseSample ([&] (const juce::File&) { ++chosen; });
    // Both callbacks are copied out before the editor closes, so they can be called afterwards
    // like the answer of a dialog that outlived the page.
    const auto vocalDone = s.desktop.choosers[0].onDone;
    const auto sampleDone = s.desktop.choosers[1].onDone;
    s.editor().getSamplePreview()->selectedFileChanged (kick);
    // Makes sure the audition has really started; without this, the check after closing would pass
    // even if nothing had ever played.
    ASSERT_TRUE (s.p->previewPlayer.isSounding());

    s.closeEditor();
    EXPECT_FALSE (s.p->previewPlayer.isSounding()) << "closing the picker's pane ends the audition";

    vocalDone (hello);
    sampleDone (kick);
    EXPECT_EQ (s.p->loadsInFlight.load(), 0);
    EXPECT_EQ (chosen, 0);
    EXPECT_EQ (FileSession::savedSampleFolder(), "<none>");
    // The session began without a vocal, so any load that got through would show here.
    EXPECT_EQ (s.vocal(), nullptr);
}
