// What the dialogs and menus do with paths that vanished, folders where files should be and
// files that cannot be read (exports, projects, the manual and the notices): the processor's own checks and messages decide, shown as alerts,
// and nothing on the disk changes. Results that arrive after the editor has gone do nothing.

#include "EditorFixture.h"
#include "UniqueTemporaryFolder.h"

#include "ui/editor/FooterMenus.h"
#include "ui/editor/InstalledDocuments.h"

#include <gtest/gtest.h>

#include <set>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** Every path under a folder, folders marked with a trailing "/", with each file's content. */
std::set<std::string> treeOf (const juce::File& folder)
{
    // A set makes two snapshots comparable whatever order the disk lists its entries in.
    std::set<std::string> entries;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true))
    {
        const auto path = f.getRelativePathFrom (folder).toStdString();
        // For example, the file old.wav holding "old" becomes "old.wav=old", while the folder
        // drop.wav becomes "drop.wav/". A changed content, a lost file or a file turned into a
        // folder each alter the set.
        entries.insert (f.isDirectory() ? path + "/" : path + "=" + f.loadFileAsString().toStdString());
    }
    return entries;
}

// A small disk full of traps for the rows below: a real file (old.wav), folders bearing the names
// of an export and a project (drop.wav, set.plonkwerk), and an empty vocals folder. Rows rely on
// these exact names.
struct BadInputSession : EditorSession
{
    BadInputSession()
    {
        auto v = fileVocal (1.0, 48000.0, 2);
        folder.getChildFile ("vocals").createDirectory();
        // Only the folder is created, not hello.wav itself; the path serves to derive the export
        // dialog's start folder and name.
        v->source = folder.getChildFile ("vocals/hello.wav");
        useVocal (v);
        folder.getChildFile ("old.wav").replaceWithText ("old");
        folder.getChildFile ("drop.wav").createDirectory();
        // Content inside the folder shows up in the snapshot, so an export that replaced or
        // emptied drop.wav would be caught.
        folder.getChildFile ("drop.wav/inside.txt").replaceWithText ("kept");
        // Creating the file also creates its parent, which is what makes set.plonkwerk a folder.
        folder.getChildFile ("set.plonkwerk/inside.txt").create();
    }
    ~BadInputSession() { folder.deleteRecursively(); }

    const juce::File folder = makeUniqueTemporaryFolder ("plonkwerk-bad-input");
};
}

TEST (DialogBadInput, TheProcessorsChecksDecideAndNothingOnTheDiskChanges)
{
    const struct Row
    {
        const char* name;
        std::function<void (BadInputSession&)> act;
        const char* statusContains; // in an alert; nullptr: the status line stays empty
    } rows[] = {
        { "an export into a folder that vanished",
          [] (BadInputSession& s) { s.editor().exportChooserResult (s.folder.getChildFile ("gone/drop.wav"), ".wav"); },
          "gone" },
        { "an export into a path under a file",
          [] (BadInputSession& s) { s.editor().exportChooserResult (s.folder.getChildFile ("old.wav/drop.wav"), ".wav"); },
          "old.wav" },
        { "an MP3 export into a folder that vanished",
          [] (BadInputSession& s) { s.editor().exportChooserResult (s.folder.getChildFile ("gone/drop"), ".mp3"); },
          "gone" },
        { "an export whose name leads to a folder, replaced after the question",
          [] (BadInputSession& s) {
              // The name "drop" gains ".wav" and so meets the existing folder drop.wav, which
              // raises the replace question. Answering yes must still end in an alert that names
              // it, with the folder untouched.
              s.editor().exportChooserResult (s.folder.getChildFile ("drop"), ".wav");
              // A failed ASSERT here leaves only this lambda; the loop below still runs its checks
              // for the row.
              ASSERT_EQ (s.desktop.questions.size(), 1u);
              s.desktop.questions[0].onResult (true);
          },
          "drop.wav" },
        { "an export dialog whose start folder vanished opens all the same",
          [] (BadInputSession& s) {
              // The folder has to go before the dialog opens, so that the start path points into a
              // place that no longer exists. The suggested path is expected to stay the same
              // regardless.
              s.folder.getChildFile ("vocals").deleteRecursively();
              s.editor().exportDialog (".wav");
              ASSERT_EQ (s.desktop.choosers.size(), 1u);
              EXPECT_EQ (s.editor().exportDialogSpecForEditor (".wav").start, s.folder.getChildFile ("vocals/hello - " + juce::String (pk::drop::presetRow (s.p->getRecipeIndex()).name) + ".wav"));
          },
          nullptr },
        { "a project saved under a file",
          [] (BadInputSession& s) { s.editor().projectChooserResult (s.folder.getChildFile ("old.wav/song.plonkwerk"), true); },
          "old.wav" },
        { "a project saved over a folder of its name, after the question",
          [] (BadInputSession& s) {
              s.editor().projectChooserResult (s.folder.getChildFile ("set"), true);
              ASSERT_EQ (s.desktop.questions.size(), 1u);
              s.desktop.questions[0].onResult (true);
          },
          "set.plonkwerk" },
        { "a project that vanished",
          [] (BadInputSession& s) { s.editor().projectChooserResult (s.folder.getChildFile ("gone.plonkwerk"), false); },
          "gone.plonkwerk" },
        { "a project that is a folder",
          [] (BadInputSession& s) { s.editor().projectChooserResult (s.folder.getChildFile ("set.plonkwerk"), false); },
          "set.plonkwerk" },
        { "a project that is no project",
          [] (BadInputSession& s) { s.editor().projectChooserResult (s.folder.getChildFile ("old.wav"), false); },
          "old.wav isn't a Plonkwerk project" },
        { "a manual that is a folder",
          [] (BadInputSession& s) {
              // Creates docs as well as a folder with the manual's name; both are taken out of the
              // snapshot again at the end.
              s.folder.getChildFile ("docs").getChildFile (manualFileName).createDirectory();
              s.editor().locateDocumentHook = [&s] (const juce::String& name) { return s.folder.getChildFile ("docs").getChildFile (name); };
              s.editor().helpMenuResult (helpManualItem);
          },
          "How-To Comic" },
        { "a manual found by a hook that names nothing",
          [] (BadInputSession& s) {
              // An empty File stands for a lookup that found no path at all.
              s.editor().locateDocumentHook = [] (const juce::String&) { return juce::File(); };
              s.editor().helpMenuResult (helpManualItem);
          },
          "How-To Comic" },
        { "notices that are a folder: About shows only the credits",
          [] (BadInputSession& s) {
              s.folder.getChildFile ("docs").getChildFile (noticesFileName).createDirectory();
              s.editor().locateDocumentHook = [&s] (const juce::String& name) { return s.folder.getChildFile ("docs").getChildFile (name); };
              s.editor().showAbout();
              auto* text = dynamic_cast<juce::TextEditor*> (s.editor().getAboutWindow()->getContentComponent());
              ASSERT_NE (text, nullptr);
              EXPECT_EQ (text->getText(), buildAboutText());
          },
          nullptr },
        { "a chooser's result after the editor has gone",
          [] (BadInputSession& s) {
              s.editor().exportDialog (".wav");
              // The callback is copied out while the editor lives and called once it is gone. If
              // it still exported, late.wav would appear in the snapshot.
              auto onDone = s.desktop.choosers.back().onDone;
              s.closeEditor();
              onDone (s.folder.getChildFile ("late.wav"));
          },
          nullptr },
        { "a question's answer after the editor has gone",
          [] (BadInputSession& s) {
              // "old" leads to the existing old.wav, so a question is pending when the editor
              // closes. A late yes must leave the content "old" in place.
              s.editor().exportChooserResult (s.folder.getChildFile ("old"), ".wav");
              ASSERT_EQ (s.desktop.questions.size(), 1u);
              s.closeEditor();
              s.desktop.questions[0].onResult (true);
          },
          nullptr },
        { "menu results after the editor has gone",
          [] (BadInputSession& s) {
              s.editor().showHelpMenu();
              s.editor().showSoundPackMenu();
              // Menus are recorded in the order shown: help is 0, sound packs 1.
              auto help = s.desktop.menus[0].onResult, packs = s.desktop.menus[1].onResult;
              s.closeEditor();
              help (helpManualItem);
              help (helpAboutItem);
              packs (1);
          },
          nullptr },
    };

    for (const auto& row : rows)
    {
        BadInputSession s;
        // Taken after the constructor has laid out the files and before the row acts, so only the
        // row's effects can differ.
        const auto before = treeOf (s.folder);
        row.act (s);
        // Waits until no export is running; otherwise the status and the second snapshot could be
        // read while one is still at work. The processor is used here even in rows that closed the
        // editor.
        ASSERT_TRUE (tickUntil (
            *s.p, [&] { return ! s.p->exportBusy.load(); }, 30000))
            << row.name;

        const auto status = s.p->getStatusNotice();
        if (row.statusContains == nullptr)
        {
            EXPECT_TRUE (status.text.isEmpty()) << row.name << ": " << status.text;
        }
        else
        {
            EXPECT_TRUE (status.alert) << row.name;
            EXPECT_TRUE (status.text.contains (row.statusContains)) << row.name << ": " << status.text;
        }

        auto after = treeOf (s.folder);
        // Erasing an entry that is absent does nothing, so this clean-up can run for every row.
        after.erase ("docs/"); // what a row made to look in
        // The trailing slash matches folders only: had one of these become a file, its entry would
        // read "name=content", stay in the set and fail the comparison.
        for (const auto* made : { "docs/THIRD-PARTY-NOTICES.txt/", "docs/Plonkwerk - The How-To Comic.pdf/" })
            after.erase (made);
        // This and the dialog check below pick rows by the wording of their names, so renaming
        // such a row means changing these strings too.
        if (juce::String (row.name).contains ("start folder vanished"))
            after.insert ("vocals/"); // the row's own deletion
        EXPECT_EQ (after, before) << row.name;
        // Only the notices row may open a dialog; an About chosen after the editor has gone must
        // not.
        EXPECT_TRUE (s.desktop.dialogs.empty() || juce::String (row.name).startsWith ("notices")) << row.name;
    }
}
