// What the page's file hooks must take without harm: vanished files, folders, files no reader
// opens, names that are not full paths, empty lists, a drop beyond the last Blort, positions far
// off the page, and chooser results that arrive after the editor has gone. Audio files go
// through the processor's own checks and messages; nothing else is changed.

#include "FileDropFixture.h"

#include <gtest/gtest.h>

#include <climits>

using namespace pk::test;
using namespace Plonkwerk::UI;

// Each row does one odd thing to a fresh session that has a vocal and no Blorts, then the same
// checks run for all of them. The answers differ by route: a vanished file dropped as the vocal
// gives a message, while the same file chosen in the dialog is ignored silently. Names that aren't
// full paths are ignored everywhere, but a vanished full path on BLORTS still makes a Blort.
TEST (EditorFileBadInput, TheFileHooksTakeWhatTheyAreGiven)
{
    struct Row
    {
        const char* name;
        std::function<void (FileSession&)> act;
        const char* status; // the status line afterwards ("" for unchanged)
        int blorts;         // sample Blorts in the drop afterwards
        bool vocalChanges;  // the vocal is replaced
    };

    // Drops at one second on the lane's middle line, so the rows differ only in the file they
    // bring.
    const auto onVocalLane = [] (FileSession& s, const juce::String& path) {
        s.drop ({ path }, s.onStrip (s.xOf (1.0), s.laneMiddle (StripLane::vocal)));
    };
    const auto onBlortsLane = [] (FileSession& s, const juce::String& path) {
        s.drop ({ path }, s.onStrip (s.xOf (1.0), s.laneMiddle (StripLane::blorts)));
    };
    // Builds a full path inside the session's home folder without creating anything there, which
    // makes it fit for files that should be missing.
    const auto path = [] (FileSession& s, const char* relative) { return s.home.folder.getChildFile (relative).getFullPathName(); };

    const Row rows[] = {
        { "a vanished file dropped as the vocal", [&] (FileSession& s) { onVocalLane (s, path (s, "gone.wav")); },
          "Can't find gone.wav", 0, false },
        { "a folder dropped as the vocal", [&] (FileSession& s) { onVocalLane (s, s.folder ("Kicks").getFullPathName()); },
          "Can't find Kicks", 0, false },
        { "a file no reader opens dropped as the vocal", [&] (FileSession& s) { onVocalLane (s, s.junk ("junk.wav").getFullPathName()); },
          "junk.wav isn't a readable audio file", 0, false },
        { "an m4a file dropped as the vocal", [&] (FileSession& s) { onVocalLane (s, s.junk ("talk.m4a").getFullPathName()); },
          "talk.m4a: M4A isn't supported yet. Please convert it to WAV or MP3", 0, false },
        { "a relative name dropped as the vocal", [&] (FileSession& s) { onVocalLane (s, "kick.wav"); }, "", 0, false },
        { "a home-relative name dropped as the vocal", [&] (FileSession& s) { onVocalLane (s, "~/kick.wav"); }, "", 0, false },
        { "a relative name dropped on BLORTS", [&] (FileSession& s) { onBlortsLane (s, "kick.wav"); }, "", 0, false },
        { "an empty name dropped on BLORTS", [&] (FileSession& s) { onBlortsLane (s, ""); }, "", 0, false },
        { "an empty list dropped", [] (FileSession& s) { s.drop ({}, s.onStrip (300.0f, 80.0f)); }, "", 0, false },
        { "a vanished file dropped on BLORTS", [&] (FileSession& s) { onBlortsLane (s, path (s, "gone.wav")); }, "", 1, false },
        { "a ninth Blort dropped",
          [&] (FileSession& s) {
              const auto kick = s.sound ("kick.wav").getFullPathName();
              // Nine drops of the same file leave eight Blorts: the ninth is refused without a
              // message, and using one file twice is no reason to refuse it.
              for (int i = 0; i < 9; ++i)
                  onBlortsLane (s, kick);
          },
          "", 8, false },
        { "a drop far off the page", [&] (FileSession& s) { s.editor().filesDropped ({ s.sound ("far.wav").getFullPathName() }, INT_MAX, INT_MIN); },
          "", 0, true },
        { "drag events far off the page and without files",
          [] (FileSession& s) {
              // The extreme coordinates must survive the conversion to strip coordinates, and the
              // empty lists must not be read for a first file.
              s.editor().fileDragEnter ({}, INT_MIN, INT_MIN);
              s.editor().fileDragMove ({}, INT_MAX, INT_MAX);
              s.editor().fileDragExit ({});
          },
          "", 0, false },
        { "a vanished file chosen as the vocal",
          [&] (FileSession& s) { s.editor().vocalChooserResult (juce::File (path (s, "gone.wav"))); }, "", 0, false },
        { "a folder chosen as the vocal", [] (FileSession& s) { s.editor().vocalChooserResult (s.folder ("Kicks")); }, "", 0, false },
        { "a file no reader opens chosen as the vocal",
          [] (FileSession& s) { s.editor().vocalChooserResult (s.junk ("junk.wav")); },
          "junk.wav isn't a readable audio file", 0, false },
        { "a vanished file chosen as a sample",
          [&] (FileSession& s) {
              s.editor().sampleChooserResult (juce::File (path (s, "gone.wav")), [&s] (const juce::File& f) {
                  // Would add a Blort if it were called, so the expected count of 0 shows that the
                  // vanished file never reaches the callback.
                  s.editor().getController().addBlort (pk::drop::BlortKind::sample, f.getFullPathName());
              });
          },
          "", 0, false },
        { "choices made after the editor has gone",
          [] (FileSession& s) {
              s.editor().chooseVocal();
              s.editor().chooseSample ([] (const juce::File&) { FAIL() << "no choice after the editor has gone"; });
              // A copy, because the callbacks are called after the editor has closed. It holds
              // both choosers, the vocal dialog that was replaced and the picker that was still
              // open.
              const auto choosers = s.desktop.choosers;
              const auto kick = s.sound ("kick.wav");
              s.closeEditor();
              for (const auto& chooser : choosers)
                  chooser.onDone (kick);
              // The checks shared by all rows look at the frame and the splash, so they need an
              // editor again.
              s.openEditor();
          },
          "", 0, false },
    };

    for (const auto& row : rows)
    {
        // Adds the row's name to each failure below, including those reported from inside its
        // lambdas.
        SCOPED_TRACE (row.name);
        FileSession s;
        const auto vocal = s.fileVocal (4.0, 48000.0, 1);
        s.useVocal (vocal);
        // Opens the page before the status is cleared, so a message set while opening can't be
        // taken for the row's own.
        s.editor();
        s.p->setStatusNotice ("", false);

        row.act (s);
        // Loads finish in the background, and their messages and new vocals come with them, so
        // nothing is checked before they are done.
        ASSERT_TRUE (waitForLoads (*s.p));

        const auto notice = s.p->getStatusNotice();
        EXPECT_EQ (notice.text, juce::String (row.status));
        // Every message in the table is an alert, and the cleared status is not, so the text alone
        // decides what is expected.
        EXPECT_EQ (notice.alert, juce::String (row.status).isNotEmpty());
        EXPECT_EQ ((int) s.blorts().size(), row.blorts);
        // The editor's list and the processor's document are compared with the same number, so a
        // Blort that reached only one of them fails.
        EXPECT_EQ ((int) s.documentBlorts().size(), row.blorts);
        // Compares the pointers and not the contents: a vocal that was loaded again would be a
        // different object even with the same sound.
        EXPECT_EQ (s.vocal() != vocal, row.vocalChanges);
        EXPECT_FALSE (s.editor().getPanelFrame().isHighlighted());
        EXPECT_FALSE (s.editor().getSplash().isDragHintShown());
    }
}

// A file whose length can't be read still gets its place in the drop, one second long, so the user
// can see what is missing. It runs once with a file that has no readable sound and once with a
// path where there is no file.
TEST (EditorFileBadInput, AFileNoReaderOpensStillMakesAOneSecondBlortListedAsMissing)
{
    for (const bool vanished : { false, true })
    {
        FileSession s;
        s.useVocal (s.fileVocal (4.0, 48000.0, 1));
        const auto file = vanished ? s.home.folder.getChildFile ("gone.wav") : s.junk ("junk.wav");
        // Uses the UNDER lane, so the lane check below also shows that an unreadable file keeps
        // the lane it was dropped on.
        s.drop ({ file.getFullPathName() }, s.onStrip (s.xOf (1.5), s.laneMiddle (StripLane::under)));

        ASSERT_EQ (s.blorts().size(), 1u) << vanished;
        EXPECT_DOUBLE_EQ (s.blorts().front().end - s.blorts().front().start, 1.0) << vanished;
        EXPECT_EQ (s.blorts().front().lane, pk::drop::BlortLane::under) << vanished;

        // A vanished file is missing at once; one no reader opens once a render has tried it.
        if (! vanished)
        {
            // Whether junk can be read only turns out when a render opens it, so one is asked for
            // and ticked through to its end. The vanished case skips this to show that it is
            // listed without any render.
            s.p->requestPreviewRender();
            ASSERT_TRUE (tickUntil (*s.p, [&] { return ! s.p->isRenderPending(); }));
        }
        EXPECT_TRUE (s.p->getMissingSamples().contains (file.getFullPathName())) << vanished;
    }
}
