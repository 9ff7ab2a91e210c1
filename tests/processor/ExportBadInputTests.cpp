// Bad export targets on the processor's own road, in one table: folders where the file should go,
// names of only dots, paths through a missing folder or through a file, a name too long for its
// temporary file, and a vocal replaced while the export runs. Each shows its message and leaves
// whatever stood at the target as it was and no temporary file.

#include "ExportFixture.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
using namespace pk::test;

// What a row of the table hands to the test: the target to export to and the status notice that
// must follow. No row changes alert, so each of these refusals is expected as an alert.
struct Setting
{
    juce::File target;
    juce::String message;
    bool alert = true;
};

struct BadTarget
{
    const char* what;
    // A function and not a ready value, because the targets and most messages contain the path of
    // the scratch folder, which exists only once the row runs. It also puts in place whatever must
    // stand at the target beforehand.
    std::function<Setting (const juce::File& folder)> setUp;
};

// The folder is made first, since the file inside it needs one to go into. Returning the path lets
// a row create the obstacle and name it in one expression.
juce::File folderHoldingAFile (const juce::File& at)
{
    at.createDirectory();
    at.getChildFile ("keep.txt").replaceWithText ("kept");
    return at;
}

juce::File oldFile (const juce::File& at)
{
    at.replaceWithText ("old");
    return at;
}

// Expected when a folder stands at a WAV target. It gives the file name alone, while the messages
// built by the three helpers below give a full path.
juce::String replaceFailure (const juce::File& target)
{
    return "Couldn't replace " + target.getFileName() + "; is it open somewhere else?";
}

juce::String isAFolder (const juce::File& target)
{
    return "Can't write there: " + target.getFullPathName() + " is a folder";
}

juce::String noFileName (const juce::String& path)
{
    return "Can't write there: " + path + " isn't a file name";
}

// Takes the folder that should hold the target, not the target. The rows also use it where that
// path exists but is an ordinary file.
juce::String doesNotExist (const juce::File& folder)
{
    return "Can't write there: " + folder.getFullPathName() + " doesn't exist";
}

/** A target whose temporary file ("<name>_temp<8 digits>.<ext>") needs more than 255 bytes. */
juce::File longName (const juce::File& folder, const char* extension)
{
    return folder.getChildFile (juce::String::repeatedString ("n", 245) + extension);
}

// Where a rule concerns both formats the rows come in pairs, because WAV and MP3 can answer the
// same obstacle differently: a folder at the target gives replaceFailure for WAV and isAFolder for
// MP3.
const BadTarget badTargets[] = {
    { "a WAV target that is an empty folder",
      [] (const juce::File& f) {
          const auto t = f.getChildFile ("drop.wav");
          t.createDirectory();
          return Setting { t, replaceFailure (t) };
      } },
    { "a WAV target that is a folder holding a file",
      [] (const juce::File& f) {
          const auto t = folderHoldingAFile (f.getChildFile ("drop.wav"));
          return Setting { t, replaceFailure (t) };
      } },
    { "an MP3 target that is an empty folder",
      [] (const juce::File& f) {
          const auto t = f.getChildFile ("drop.mp3");
          t.createDirectory();
          return Setting { t, isAFolder (t) };
      } },
    { "an MP3 target that is a folder holding a file",
      [] (const juce::File& f) {
          const auto t = folderHoldingAFile (f.getChildFile ("drop.mp3"));
          return Setting { t, isAFolder (t) };
      } },
    { "a name of three dots",
      [] (const juce::File& f) {
          // Three dots make an ordinary name that a file can really have, unlike one or two. The
          // file is created, so the refusal has to come from the name and the old content has to
          // survive it.
          const auto t = oldFile (f.getChildFile ("..."));
          return Setting { t, noFileName (t.getFullPathName()) };
      } },
    { "the folder itself as a dot",
      [] (const juce::File& f) {
          // The expected text asks t for its path and does not repeat the string built here, so it
          // follows whatever form juce::File keeps.
          const juce::File t (f.getFullPathName() + "/.");
          return Setting { t, noFileName (t.getFullPathName()) };
      } },
    { "the folder above as two dots",
      [] (const juce::File& f) {
          const juce::File t (f.getFullPathName() + "/..");
          return Setting { t, noFileName (t.getFullPathName()) };
      } },
    { "dots and spaces",
      [] (const juce::File& f) {
          const auto t = oldFile (f.getChildFile (" . . "));
          return Setting { t, noFileName (t.getFullPathName()) };
      } },
    { "a WAV target in a missing folder",
      [] (const juce::File& f) {
          return Setting { f.getChildFile ("missing").getChildFile ("drop.wav"), doesNotExist (f.getChildFile ("missing")) };
      } },
    { "an MP3 target in a missing folder",
      [] (const juce::File& f) {
          // Two levels are missing, and the message must name the nearest one, "deeper", not the
          // first that is absent.
          return Setting { f.getChildFile ("missing").getChildFile ("deeper").getChildFile ("drop.mp3"),
                           doesNotExist (f.getChildFile ("missing").getChildFile ("deeper")) };
      } },
    { "a WAV target under a file",
      [] (const juce::File& f) {
          const auto file = oldFile (f.getChildFile ("plain.txt"));
          return Setting { file.getChildFile ("drop.wav"), doesNotExist (file) };
      } },
    { "an MP3 target under a file",
      [] (const juce::File& f) {
          const auto file = oldFile (f.getChildFile ("plain.txt"));
          return Setting { file.getChildFile ("drop.mp3"), doesNotExist (file) };
      } },
    { "a WAV name too long for its temporary file",
      [] (const juce::File& f) {
          // The target's own name has 245 + 4 = 249 bytes and would fit in 255. The temporary name
          // adds "_temp" and eight digits, which makes 262, so it is the temporary file that
          // cannot be created.
          return Setting { longName (f, ".wav"), "Can't write to " + f.getFullPathName() };
      } },
    { "an MP3 name too long for its temporary file",
      [] (const juce::File& f) {
          // The text comes from mp3FailureMessage itself, so this row checks which error and which
          // step are reported, not the wording.
          return Setting { longName (f, ".mp3"), Plonkwerk::mp3FailureMessage (ENAMETOOLONG, "open the MP3 writer") };
      } },
};

/** Every file and folder under `folder` with its contents, to see that nothing changed. */
std::map<std::string, std::string> snapshot (const juce::File& folder)
{
    // A map sorts by relative path, so two snapshots compare equal whatever order the folder is
    // listed in. Folders are entered under a marker of their own, which makes a folder that turned
    // into a file, or vanished, count as a change.
    std::map<std::string, std::string> all;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        all[f.getRelativePathFrom (folder).toStdString()] = f.isDirectory() ? "<folder>" : f.loadFileAsString().toStdString();
    return all;
}
} // namespace

// One processor serves all rows, so each also shows that a failed export leaves it ready for the
// next. The vocal is loaded once and is valid, which leaves the target as the sole reason to fail.
TEST (ExportBadInput, EveryBadTargetShowsItsMessageAndLeavesWhatWasThereAndNoTemporaryFile)
{
    PlonkwerkAudioProcessor p;
    ASSERT_TRUE (useVocal (p, stereoVocal (48000.0, 0.5)));

    for (const auto& c : badTargets)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        const auto setting = c.setUp (scratch.folder);
        // Taken after setUp, so the obstacles it made belong to the state that must be kept.
        const auto before = snapshot (scratch.folder);

        p.startExport (setting.target);
        ASSERT_TRUE (waitForExport (p));
        EXPECT_EQ (p.getStatusNotice().text, setting.message);
        EXPECT_EQ (p.getStatusNotice().alert, setting.alert);
        EXPECT_EQ (snapshot (scratch.folder), before);
        // The path would be set by a successful export and kept, so it stays empty only if every
        // row so far has failed.
        EXPECT_TRUE (p.getLastExportPath().isEmpty());
    }
}

// The two vocals differ in rate and in length, so the header and the sample count each tell which
// one was exported. An export that looked up the processor's vocal again while running could give
// 44100 Hz or a much shorter file.
TEST (ExportBadInput, AVocalReplacedWhileTheExportRunsLeavesTheExportWithTheVocalItStartedWith)
{
    PlonkwerkAudioProcessor p;
    const auto first = stereoVocal (48000.0, 6.0);
    ASSERT_TRUE (useVocal (p, first));
    // Recipe 0 is also the default of exportRequest, which the length check at the end depends on.
    p.setTreatment (pk::drop::treatmentFromRecipe (0), false);

    ScratchFolder scratch;
    const auto target = scratch.file ("drop.wav");
    target.replaceWithText ("old");
    p.startExport (target);
    ASSERT_TRUE (useVocal (p, stereoVocal (44100.0, 1.0))); // applied while the export runs or just after
    // Makes sure the replacement has really been applied; otherwise the export would keep the
    // first vocal for a trivial reason.
    ASSERT_NE (p.getVocal().get(), first.get());
    ASSERT_TRUE (waitForExport (p));

    EXPECT_EQ (p.getStatusNotice().text, "Exported drop.wav");
    const auto wav = readWav (target);
    ASSERT_TRUE (wav.read);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    auto request = exportRequest (first, target);
    const auto rendered = Plonkwerk::renderRequestedDrop (request, nullptr, nullptr);
    EXPECT_EQ (wav.samples.getNumSamples(), (int) rendered.left.size());
    EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.wav" }));
}
