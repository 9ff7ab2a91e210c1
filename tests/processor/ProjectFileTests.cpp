// Project files: what a saved project holds and how it is written, the size limit, refused
// files, folders, failed saves and the out-of-date refusals.

#include "ExportFixture.h"
#include "StateFixture.h"
#include "TemporaryHome.h"

#include "processor/PlatformPaths.h"
#include "processor/files/ProjectFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using namespace pk::test;

// Decodes the raw bytes without touching the line ends, so that the CR LF checks see what is on
// the disk. A file that cannot be read gives an empty text.
juce::String fileText (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

/** A file of `size` bytes that starts with `text` and is a hole of zero bytes after it (it takes
    no room on the disk). */
bool writeSparse (const juce::File& file, const std::string& text, juce::int64 size)
{
    // An older file of that name is removed first, so the new one holds nothing but the text and
    // the hole.
    file.deleteFile();
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // The text goes in first and ftruncate then moves the end of the file outwards. A short or
    // failed write skips the second step and makes the whole call fail.
    const bool ok = ::write (fd, text.data(), text.size()) == (ssize_t) text.size() && ::ftruncate (fd, (off_t) size) == 0;
    ::close (fd);
    // The size is read back after closing, because the tests at the limit depend on its being
    // exact to the byte.
    return ok && file.getSize() == size;
}

// Members are built from top to bottom and destroyed in reverse. The processor comes last, so the
// folders and the settings file are in place before it starts and outlive it.
struct ProjectFiles : ::testing::Test
{
    TemporaryHome home;
    ScratchFolder scratch;
    SignedNoticeSettings notices; // this test's own settings file, before the processor opens it
    PlonkwerkAudioProcessor p;
};
} // namespace

TEST_F (ProjectFiles, ASavedProjectIsTheStateWithSavedByWithoutTheScaleInCrLfXml)
{
    ASSERT_TRUE (useVocal (p, keptTake (8000.0, 0.5, "k1", "Kept")));
    p.loopEnabled.store (true);
    p.editorScale.store (0.7f);
    const auto target = scratch.file ("drop.plonkwerk");
    ASSERT_EQ (p.saveProject (target), "");
    seedProject (target);

    const auto text = fileText (target);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 80);
    EXPECT_TRUE (text.contains ("\r\n"));
    // With all CR LF pairs taken out, a line feed that is still there stood alone. The next check
    // does the same for a lone carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PlonkwerkState");
    EXPECT_FALSE (xml->hasAttribute ("editorScale"));
    EXPECT_EQ (xml->getStringAttribute ("savedBy"), "Plonkwerk 1.0.0");
    juce::StringArray names;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        names.add (xml->getAttributeName (i));
    // StringArray compares in order, so this fixes both the set of attributes and their sequence
    // in the file. A new attribute in the state has to be added here as well.
    EXPECT_EQ (names, juce::StringArray ({ "stateVersion", "inputOn", "loop", "inputTrimDb", "vocalPath", "savedBy" }));

    // Apart from those two, it is the state itself.
    auto state = stateXmlOf (p);
    state->removeAttribute ("editorScale");
    state->setAttribute ("savedBy", "Plonkwerk 1.0.0");
    // The false makes the order of attributes count. It still matches because setAttribute appends
    // a new name at the end, which is where the saved file has "savedBy".
    EXPECT_TRUE (xml->isEquivalentTo (state.get(), false));
}

TEST_F (ProjectFiles, AProjectLoadsIntoAFreshProcessorAndKeepsItsEditorScale)
{
    ASSERT_TRUE (useVocal (p, keptTake (8000.0, 0.5, "k2", "Kept", scratch.folder)));
    const auto edited = editedDrop ({}, scratch.file ("hit.wav").getFullPathName());
    p.setTrim ({ edited.trimStart, 0.4 }, &edited.treatment);
    p.inputOn.store (false);
    p.setInputTrimDb (-3.0f);
    hostSets (p, "laser", 0.45f);
    p.editorScale.store (1.1f);
    const auto target = scratch.file ("drop.plonkwerk");
    ASSERT_EQ (p.saveProject (target), "");
    // With the WAV file gone, the other processor can get its vocal only from what the project
    // file itself carries.
    ASSERT_TRUE (juce::File (p.getVocal()->takeFile).deleteFile()) << "a project does not need the take's WAV file";

    PlonkwerkAudioProcessor other;
    // The three scales differ on purpose: 1.1 in the saving processor, none in the file, 0.6 here.
    // Only an untouched value can still be 0.6 after the load.
    other.editorScale.store (0.6f);
    EXPECT_EQ (other.loadProject (target), "");
    // loadProject returns before all of its work is done, so the vocal and the document are
    // compared only after the outstanding loads have finished.
    ASSERT_TRUE (waitForLoads (other));
    EXPECT_EQ (other.editorScale.load(), 0.6f);
    EXPECT_FALSE (other.inputOn.load());
    EXPECT_EQ (other.inputTrimDb.load(), -3.0f);
    EXPECT_FLOAT_EQ (other.laserValue->load(), 0.45f);
    EXPECT_EQ (documentOf (other), documentOf (p));
    ASSERT_NE (other.getVocal(), nullptr);
    EXPECT_EQ (other.getVocal()->takeId, "k2");
    EXPECT_TRUE (other.getStatusNotice().text.isEmpty());
}

TEST_F (ProjectFiles, ExactlyTheSizeLimitIsReadAndOneByteMoreIsRefusedUnread)
{
    const std::string project = "<PlonkwerkState loop=\"1\" inputTrimDb=\"4\"/>";
    const auto atLimit = scratch.file ("limit.plonkwerk");
    const auto aboveLimit = scratch.file ("above.plonkwerk");
    // 536870912 is 512 * 1024 * 1024 and equals maxBytes, so the limit itself still counts as
    // allowed. The second file is one byte longer and is the smallest that must be refused.
    ASSERT_TRUE (writeSparse (atLimit, project, 536870912));
    ASSERT_TRUE (writeSparse (aboveLimit, project, 536870913));
    EXPECT_EQ (Plonkwerk::ProjectFile::maxBytes, 536870912);

    p.loopEnabled.store (false);
    // The oversized file is tried first, while looping is still off. Both files hold loop="1", so
    // after a successful load a wrongly applied project could no longer be told from a refused
    // one.
    EXPECT_EQ (p.loadProject (aboveLimit), "above.plonkwerk is too large to be a Plonkwerk project");
    EXPECT_FALSE (p.loopEnabled.load());

    EXPECT_EQ (p.loadProject (atLimit), "") << "its text ends at the first zero byte";
    EXPECT_TRUE (p.loopEnabled.load());
    EXPECT_EQ (p.inputTrimDb.load(), 4.0f);
}

TEST_F (ProjectFiles, FilesThatAreNoProjectAreRefusedWithTheirName)
{
    // This name exists but is a folder. Its row below carries "-" so that the loop does not try to
    // write a file over it.
    ASSERT_TRUE (scratch.file ("folder.plonkwerk").createDirectory());
    const struct
    {
        const char* name;
        std::string bytes; // "-" for a file that is not written
    } cases[] = {
        { "missing.plonkwerk", "-" },
        { "empty.plonkwerk", "" },
        { "notes.plonkwerk", "Just some plain text.\r\nNothing else." },
        { "other.plonkwerk", "<?xml version=\"1.0\"?>\r\n<SomethingElse loop=\"1\"/>" },
        { "lower.plonkwerk", "<plonkwerkstate loop=\"1\"/>" },
        { "upper.plonkwerk", "<PLONKWERKSTATE loop=\"1\"/>" },
        { "cut.plonkwerk", "<PlonkwerkState loop=\"1\"><Drop>" },
        { "zero.plonkwerk", std::string ("\0<PlonkwerkState loop=\"1\"/>", 26) },
        { "folder.plonkwerk", "-" },
    };
    // From a default state, a load that reset some values before failing could go unnoticed.
    // Unusual values make any such half-done restore show in the comparison with the snapshot.
    setUnusualState (p);
    const auto before = RestorableState::of (p);
    for (const auto& c : cases)
    {
        const auto file = scratch.file (c.name);
        if (c.bytes != "-")
            writeBytes (file, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (p.loadProject (file), juce::String (c.name) + " isn't a Plonkwerk project");
        // Compared after each file and not once at the end, so the failing name is known. The
        // snapshot stays valid for all rows because no refusal may change anything.
        EXPECT_TRUE (RestorableState::of (p) == before) << c.name;
    }
}

TEST_F (ProjectFiles, SavingCreatesTheFoldersAndTheDefaultFolderIsUnderApplicationData)
{
    EXPECT_EQ (PlonkwerkAudioProcessor::projectsFolder(),
               Plonkwerk::appDataFolder().getChildFile ("Plonkwerk").getChildFile ("Projects"));
    EXPECT_TRUE (PlonkwerkAudioProcessor::projectsFolder().isAChildOf (home.folder));
    EXPECT_FALSE (PlonkwerkAudioProcessor::projectsFolder().exists()) << "asking does not create it";

    // Neither "a" nor "b" nor the projects folder above them exists yet, so one save has to create
    // the whole chain.
    const auto target = PlonkwerkAudioProcessor::projectsFolder().getChildFile ("a").getChildFile ("b").getChildFile ("first.plonkwerk");
    EXPECT_EQ (p.saveProject (target), "");
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left";

    // A folder that cannot be made: a file stands in its way.
    const auto blocker = writeBytes (scratch.file ("blocker"), juce::MemoryBlock ("x", 1));
    // "sub" would have to lie inside a plain file, which no file system call can create. The
    // message names that folder and not the project file, since the save stops before any writing.
    const auto blocked = blocker.getChildFile ("sub").getChildFile ("x.plonkwerk");
    EXPECT_EQ (p.saveProject (blocked), "Couldn't create " + blocker.getChildFile ("sub").getFullPathName());
}

TEST_F (ProjectFiles, AFailedSaveLeavesTheEarlierFileAsItWas)
{
    const auto target = scratch.file ("kept.plonkwerk");
    ASSERT_EQ (p.saveProject (target), "");
    const auto earlier = fileText (target);

    // The target is a folder holding a file: it cannot be replaced.
    const auto folderTarget = scratch.file ("taken.plonkwerk");
    // Creating the inner file also creates its parent, which turns the target name into a folder
    // that is not empty.
    ASSERT_TRUE (folderTarget.getChildFile ("inside").create().wasOk());
    EXPECT_EQ (p.saveProject (folderTarget), "Couldn't save taken.plonkwerk");
    EXPECT_TRUE (folderTarget.getChildFile ("inside").existsAsFile());

    // An empty folder of that name is not replaced either.
    const auto emptyFolder = scratch.file ("empty.plonkwerk");
    ASSERT_TRUE (emptyFolder.createDirectory().wasOk());
    EXPECT_EQ (p.saveProject (emptyFolder), "Couldn't save empty.plonkwerk");
    EXPECT_TRUE (emptyFolder.isDirectory());

    // Writing fails part way: the earlier file is untouched and no temporary file is left.
    ASSERT_TRUE (useVocal (p, keptTake (8000.0, 1.0, "big", "Big")));
    {
        // The limit of 4096 bytes lets the write begin and then fail, as the project now carries a
        // take too big for it. Its scope ends right after the save, so the checks below run
        // without it.
        FileSizeLimit limit (4096);
        ASSERT_TRUE (limit.applied);
        EXPECT_EQ (p.saveProject (target), "Couldn't save kept.plonkwerk");
    }
    EXPECT_EQ (fileText (target), earlier);
    juce::Array<juce::File> left;
    // The search looks for files only and does not descend, so the two folders made above and the
    // file inside one of them are not counted. A leftover temporary file would make it two.
    scratch.folder.findChildFiles (left, juce::File::findFiles, false);
    EXPECT_EQ (left.size(), 1) << "only the earlier file";
}

TEST_F (ProjectFiles, AnOutOfDateVersionRefusesBothAtOnceAndTouchesNoFile)
{
    const auto earlier = scratch.file ("earlier.plonkwerk");
    // This file has to be saved before the version is marked out of date, as saving is refused
    // from then on.
    ASSERT_EQ (p.saveProject (earlier), "");
    const auto earlierText = fileText (earlier);
    setUnusualState (p);
    const auto before = RestorableState::of (p);

    markVersionOutOfDate (notices, p);
    ASSERT_TRUE (p.noticeService.isVersionOutOfDate());

    const juce::String saveOff = "Save Project is off in this out-of-date version. Please update";
    const juce::String loadOff = "Load Project is off in this out-of-date version. Please update";
    // Two missing folders lie above this target. If the refusal came after the step that creates
    // folders, "new" would exist and the next check would fail.
    EXPECT_EQ (p.saveProject (scratch.file ("new").getChildFile ("deeper").getChildFile ("x.plonkwerk")), saveOff);
    EXPECT_FALSE (scratch.file ("new").exists()) << "no folder made";
    EXPECT_EQ (p.saveProject (earlier), saveOff);
    EXPECT_EQ (fileText (earlier), earlierText);
    EXPECT_EQ (p.loadProject (earlier), loadOff);
    // A missing file normally gives "isn't a Plonkwerk project". Getting the version message here
    // shows which of the two checks comes first.
    EXPECT_EQ (p.loadProject (scratch.file ("missing.plonkwerk")), loadOff) << "refused before the file is looked at";
    EXPECT_TRUE (RestorableState::of (p) == before);
    juce::Array<juce::File> files;
    scratch.folder.findChildFiles (files, juce::File::findFilesAndDirectories, false);
    EXPECT_EQ (files.size(), 1);

    // A host's own save and restore go on as before.
    const auto chunk = stateOf (p);
    // Only project files are refused. A host session must still open in an out-of-date version, so
    // the state chunk goes through unhindered and brings back the same values.
    restore (p, chunk);
    EXPECT_TRUE (RestorableState::of (p) == before);
}
