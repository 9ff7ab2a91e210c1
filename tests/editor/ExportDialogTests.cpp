// The export dialogs: the proposed names, titles, patterns and start folders, what a chosen file
// becomes, the question before writing over another file the extension leads to, and a click
// while an export runs.

#include "EditorFixture.h"
#include "UniqueTemporaryFolder.h"

#include "processor/PlatformPaths.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
// Each test gets a session with its own folder. The helpers put a vocal in, click an export
// button, or hand a chosen file straight to the editor. Choosers and questions are recorded in
// `desktop`, so a test reads their specs there and answers them by calling the stored callbacks.
struct ExportSession : EditorSession
{
    // This runs before the base's destructor, while the processor still exists. A test that starts
    // an export therefore has to wait for `exportBusy` to drop before it ends, or the folder would
    // go while the export still writes into it.
    ~ExportSession() { folder.deleteRecursively(); }

    /** A vocal loaded from `name` in the test's folder. */
    void useFileVocal (const juce::String& name, juce::File in = {})
    {
        auto v = fileVocal (1.0, 48000.0, 2);
        // Only the path is set and nothing is written there. An empty `in` means the test's
        // folder, which a default argument can't name because it is a member.
        v->source = (in == juce::File() ? folder : in).getChildFile (name);
        useVocal (v);
    }

    void useTake (const juce::String& name)
    {
        auto v = toneVocal (48000.0, 1.0);
        // The id is the same whatever the name, so a proposed name such as "AC-DC - Riser
        // Drop.wav" can only have come from `takeName`.
        v->takeId = "take-3";
        v->takeName = name;
        useVocal (v);
    }

    /** EXPORT WAV or EXPORT MP3 as clicked; the launched chooser's flags, or -1 for none. */
    int click (bool mp3)
    {
        // The count is compared because earlier choosers stay in the list; without it an old
        // chooser's flags would pass for a new one's.
        const auto before = desktop.choosers.size();
        button (mp3 ? InkButtonRole::exportMp3 : InkButtonRole::exportWav).onClick();
        return desktop.choosers.size() > before ? desktop.choosers.back().spec.flags : -1;
    }

    /** Exports to `target` through the chooser's result and waits until it has ended. */
    void exportTo (const juce::File& target, const juce::String& extension = ".wav")
    {
        // This skips the dialog and starts at the point where a file has been chosen.
        editor().exportChooserResult (target, extension);
        // A failed ASSERT only leaves this helper, not the test that called it, so callers check
        // the written file themselves.
        ASSERT_TRUE (tickUntil (
            *p, [this] { return ! p->exportBusy.load(); }, 30000));
    }

    const juce::File folder = makeUniqueTemporaryFolder ("plonkwerk-export");
};

// With warnAboutOverwriting the dialog itself asks about the name that was typed. The editor's own
// question is left for the case where the extension leads to a different file.
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
    | juce::FileBrowserComponent::warnAboutOverwriting;
}

TEST (ExportDialog, ProposedNamesTitlesAndPatterns)
{
    // `proposed` is the name after a slash has been replaced. "hello.wav" with recipe 2 gives
    // "hello", then " - ", the recipe's name "Riser Drop" and the extension.
    const struct Row
    {
        const char* name;
        // The session doesn't exist until the loop makes it, so each row's set-up receives it as
        // an argument.
        std::function<void (ExportSession&)> setUp;
        // The extension is compared exactly: ".MP3" gets WAV's title and pattern, yet the proposed
        // name keeps ".MP3". A missing dot is added, so "wav" proposes a name ending in ".wav".
        juce::String extension, proposed, title, pattern;
    } rows[] = {
        { "hello.wav with Riser Drop", [] (ExportSession& s) { s.useFileVocal ("hello.wav"); s.editor().getController().applyRecipe (2); },
          ".wav", "hello - Riser Drop.wav", "Export the drop as WAV", "*.wav" },
        { "the same as MP3", [] (ExportSession& s) { s.useFileVocal ("hello.wav"); s.editor().getController().applyRecipe (2); },
          ".mp3", "hello - Riser Drop.mp3", "Export the drop as MP3", "*.mp3" },
        { "after CLEAR everything", [] (ExportSession& s) { s.useFileVocal ("hello.wav"); s.editor().getController().clearAll(); },
          ".wav", "hello - Drop.wav", "Export the drop as WAV", "*.wav" },
        { "after CLEAR everything, as MP3", [] (ExportSession& s) { s.useFileVocal ("hello.wav"); s.editor().getController().clearAll(); },
          ".mp3", "hello - Drop.mp3", "Export the drop as MP3", "*.mp3" },
        { "a recorded take", [] (ExportSession& s) { s.useTake ("Take 3"); s.editor().getController().applyRecipe (9); },
          ".wav", "Take 3 - " + juce::String (pk::drop::presetRow (9).name) + ".wav", "Export the drop as WAV", "*.wav" },
        { "only the last dot ends the name", [] (ExportSession& s) { s.useFileVocal ("my.take.v2.flac"); s.editor().getController().applyRecipe (0); },
          ".wav", "my.take.v2 - " + juce::String (pk::drop::presetRow (0).name) + ".wav", "Export the drop as WAV", "*.wav" },
        { "a leading dot is part of the name", [] (ExportSession& s) { s.useFileVocal (".wav"); s.editor().getController().applyRecipe (0); },
          ".wav", ".wav - " + juce::String (pk::drop::presetRow (0).name) + ".wav", "Export the drop as WAV", "*.wav" },
        { "an extension without its dot", [] (ExportSession& s) { s.useFileVocal ("hello.wav"); s.editor().getController().applyRecipe (2); },
          "wav", "hello - Riser Drop.wav", "Export the drop as WAV", "*.wav" },
        { "any other extension is WAV's dialog", [] (ExportSession& s) { s.useFileVocal ("hello.wav"); s.editor().getController().applyRecipe (2); },
          ".MP3", "hello - Riser Drop.MP3", "Export the drop as WAV", "*.wav" },
        { "a take name with a slash stays one file name", [] (ExportSession& s) { s.useTake ("AC/DC"); s.editor().getController().applyRecipe (2); },
          ".wav", "AC-DC - Riser Drop.wav", "Export the drop as WAV", "*.wav" },
    };

    for (const auto& row : rows)
    {
        // A new session for each row keeps recipes and vocals apart, and lets the chooser count
        // below be exactly one.
        ExportSession s;
        row.setUp (s);
        const auto spec = s.editor().exportDialogSpecForEditor (row.extension);
        EXPECT_EQ (spec.start.getFileName(), row.proposed) << row.name;
        EXPECT_EQ (spec.title, row.title) << row.name;
        EXPECT_EQ (spec.patterns, row.pattern) << row.name;
        EXPECT_EQ (spec.flags, saveFlags) << row.name;
        // The bare name may still hold a take's slash, so it is replaced here before comparing:
        // "AC/DC - Riser Drop.wav" becomes "AC-DC - Riser Drop.wav". Names without a slash pass
        // through unchanged.
        EXPECT_EQ (s.editor().exportDefaultName (row.extension).replaceCharacter ('/', '-'), row.proposed) << row.name;

        // The dialog opens with exactly that: the native dialog, no parent.
        s.editor().exportDialog (row.extension);
        ASSERT_EQ (s.desktop.choosers.size(), 1u) << row.name;
        const auto& launched = s.desktop.choosers[0].spec;
        EXPECT_EQ (launched.title, spec.title) << row.name;
        EXPECT_EQ (launched.start, spec.start) << row.name;
        EXPECT_EQ (launched.patterns, spec.patterns) << row.name;
        EXPECT_EQ (launched.flags, saveFlags) << row.name;
        EXPECT_TRUE (launched.native) << row.name;
        EXPECT_EQ (launched.parent, nullptr) << row.name;
    }
}

TEST (ExportDialog, WithoutAVocalNothingOpens)
{
    ExportSession s;
    // An empty name is the answer for "no vocal"; the clicks then open no chooser and leave no
    // notice either.
    EXPECT_EQ (s.editor().exportDefaultName (".wav"), "");
    EXPECT_EQ (s.click (false), -1);
    EXPECT_EQ (s.click (true), -1);
    EXPECT_TRUE (s.p->getStatusNotice().text.isEmpty());
}

TEST (ExportDialog, StartsWhereTheLastExportWentElseMusicForATakeElseTheVocalsFolder)
{
    {
        // The inner scope ends the take's session before the one with the file vocal begins.
        ExportSession s;
        s.useTake ("Take 3");
        EXPECT_EQ (s.editor().exportDialogSpecForEditor (".wav").start.getParentDirectory(), Plonkwerk::musicFolder()) << "a take";
        EXPECT_EQ (s.click (false), saveFlags);
    }

    ExportSession s;
    const auto vocalFolder = s.folder.getChildFile ("vocals");
    ASSERT_TRUE (vocalFolder.createDirectory());
    s.useFileVocal ("hello.wav", vocalFolder);
    EXPECT_EQ (s.editor().exportDialogSpecForEditor (".wav").start.getParentDirectory(), vocalFolder) << "the vocal's folder";

    const auto drops = s.folder.getChildFile ("Drops");
    ASSERT_TRUE (drops.createDirectory());
    s.exportTo (drops.getChildFile ("a.wav"));
    // The notice is printed on failure because it is where the editor reports how an export ended.
    ASSERT_TRUE (drops.getChildFile ("a.wav").existsAsFile()) << s.p->getStatusNotice().text;
    EXPECT_EQ (s.editor().exportDialogSpecForEditor (".wav").start.getParentDirectory(), drops) << "after an export";
    // The folder is remembered once for both formats: a WAV export also moves the start of the MP3
    // dialog.
    EXPECT_EQ (s.editor().exportDialogSpecForEditor (".mp3").start.getParentDirectory(), drops) << "for MP3 too";

    ASSERT_TRUE (drops.deleteRecursively());
    // A remembered folder that no longer exists is passed over, and the next choice applies. Here
    // that is the vocal's folder, since this vocal came from a file and not from a take.
    EXPECT_EQ (s.editor().exportDialogSpecForEditor (".wav").start.getParentDirectory(), vocalFolder) << "that folder deleted";
}

TEST (ExportDialog, AChosenFileGetsTheExtension)
{
    ExportSession s;
    s.useFileVocal ("hello.wav");
    s.exportTo (s.folder.getChildFile ("drop.txt"));
    // The extension is replaced, not appended: "drop.txt" becomes "drop.wav" and not
    // "drop.txt.wav".
    EXPECT_TRUE (s.folder.getChildFile ("drop.wav").existsAsFile());
    EXPECT_FALSE (s.folder.getChildFile ("drop.txt").exists());
    EXPECT_EQ (s.p->getStatusNotice().text, "Exported drop.wav");
    EXPECT_TRUE (s.desktop.questions.empty()) << "nothing stood in the way";

    // A cancelled dialog gives an empty file: nothing happens.
    s.p->setStatusNotice ("before", false);
    // The notice "before" is a marker. Without it the text left by the export above could hide
    // that a cancelled dialog had written a notice.
    s.editor().exportChooserResult ({}, ".wav");
    EXPECT_FALSE (s.p->exportBusy.load());
    EXPECT_EQ (s.p->getStatusNotice().text, "before");
}

TEST (ExportDialog, AnotherExistingFileIsAskedAboutFirst)
{
    // A question is expected only when the target exists and differs from the chosen name: "drop"
    // and "drop.mp3" both lead to "drop.wav", while choosing "drop.wav" itself was already settled
    // by the dialog.
    const struct Row
    {
        const char* name;
        const char* chosen;
        const char* existing; // the file the extension leads to, written before
        bool asked;
        // The answer given to the question. Rows without a question have true, because their
        // export goes ahead.
        bool ok;
    } rows[] = {
        { "drop into an existing drop.wav, OK", "drop", "drop.wav", true, true },
        { "drop into an existing drop.wav, Cancel", "drop", "drop.wav", true, false },
        { "drop.mp3 into an existing drop.wav, Cancel", "drop.mp3", "drop.wav", true, false },
        { "the chosen name itself (the dialog asked)", "drop.wav", "drop.wav", false, true },
        { "nothing stands in the way", "drop", nullptr, false, true },
    };
    for (const auto& row : rows)
    {
        ExportSession s;
        s.useFileVocal ("hello.wav");
        const auto target = s.folder.getChildFile ("drop.wav");
        if (row.existing != nullptr)
            target.replaceWithText ("old");

        s.editor().exportChooserResult (s.folder.getChildFile (row.chosen), ".wav");
        // This has to be an ASSERT, since the question is read by index below.
        ASSERT_EQ (s.desktop.questions.size(), row.asked ? 1u : 0u) << row.name;
        if (row.asked)
        {
            const auto& question = s.desktop.questions[0];
            EXPECT_EQ (question.spec.title, "Replace drop.wav?") << row.name;
            EXPECT_EQ (question.spec.message, "drop.wav already exists in " + s.folder.getFullPathName() + ". Do you want to replace it?") << row.name;
            EXPECT_EQ (question.spec.okText, "OK") << row.name;
            EXPECT_EQ (question.spec.cancelText, "Cancel") << row.name;
            EXPECT_FALSE (s.p->exportBusy.load()) << row.name << ": nothing starts before the answer";
            // Answering runs the rest of the export's start. After Cancel nothing is busy, so the
            // wait below ends at once.
            question.onResult (row.ok);
        }
        ASSERT_TRUE (tickUntil (
            *s.p, [&] { return ! s.p->exportBusy.load(); }, 30000));

        const bool written = row.ok;
        // Any content but "old" counts as written; the notice checked next confirms it for the row
        // that had no file before.
        EXPECT_EQ (target.loadFileAsString() != "old", written) << row.name;
        EXPECT_EQ (s.p->getStatusNotice().text, written ? "Exported drop.wav" : "") << row.name;
        // Nothing may be left under the chosen name itself, such as "drop" or "drop.mp3", unless
        // that name is the target.
        EXPECT_FALSE (s.folder.getChildFile (row.chosen).existsAsFile() && juce::String (row.chosen) != "drop.wav") << row.name;
    }
}

TEST (ExportDialog, AnAnswerAfterTheEditorHasGoneWritesNothing)
{
    ExportSession s;
    s.useFileVocal ("hello.wav");
    const auto target = s.folder.getChildFile ("drop.wav");
    target.replaceWithText ("old");
    s.editor().exportChooserResult (s.folder.getChildFile ("drop"), ".wav");
    ASSERT_EQ (s.desktop.questions.size(), 1u);
    s.closeEditor();
    // The recorded question outlives the editor, so its callback can still be called with OK, and
    // it must notice that the editor is gone.
    s.desktop.questions[0].onResult (true);
    // A started export raises `exportBusy` before the call returns, as the test of a click while
    // exporting relies on, so no waiting is needed to see that none began.
    EXPECT_FALSE (s.p->exportBusy.load());
    EXPECT_EQ (target.loadFileAsString(), "old");
}

TEST (ExportDialog, AClickWhileExportingCancelsAndOpensNothing)
{
    ExportSession s;
    auto v = s.fileVocal (20.0, 48000.0, 2); // long enough to be still running when clicked
    v->source = s.folder.getChildFile ("hello.wav");
    s.useVocal (v);

    // The running export is a WAV in both passes, so the second pass shows that the MP3 button
    // cancels it as well.
    for (bool mp3Click : { false, true })
    {
        s.editor().exportChooserResult (s.folder.getChildFile ("drop.wav"), ".wav");
        // If the export had already ended, the click would open a chooser instead of cancelling,
        // so this must hold first.
        ASSERT_TRUE (s.p->exportBusy.load());
        const auto choosers = s.desktop.choosers.size();
        EXPECT_EQ (s.click (mp3Click), -1);
        EXPECT_EQ (s.desktop.choosers.size(), choosers);
        // The click only asks for the end. The export stops some time later, and the notice is
        // there once `exportBusy` has dropped.
        EXPECT_TRUE (s.p->exportCancelRequested.load());
        ASSERT_TRUE (tickUntil (
            *s.p, [&] { return ! s.p->exportBusy.load(); }, 30000));
        EXPECT_EQ (s.p->getStatusNotice().text, "Export cancelled");
    }
}

TEST (ExportDialog, AChooserResultAfterTheEditorHasGoneDoesNothing)
{
    ExportSession s;
    s.useFileVocal ("hello.wav");
    ASSERT_EQ (s.click (false), saveFlags);
    // The callback is copied while the editor is open and called after it has closed, like a
    // desktop dialog that is answered late.
    auto onDone = s.desktop.choosers.back().onDone;
    s.closeEditor();
    onDone (s.folder.getChildFile ("drop.wav"));
    EXPECT_FALSE (s.folder.getChildFile ("drop.wav").exists());
    EXPECT_FALSE (s.p->exportBusy.load());
    EXPECT_TRUE (s.p->getStatusNotice().text.isEmpty());
}
