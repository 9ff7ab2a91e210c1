// Naming a kept take: the refusals that change nothing, a name that moves the WAV file and keeps
// the vocal's reference and the document, letter case as Linux compares file names, and the
// mend that moves only an absolute ".wav" path lying in the takes folder.

#include "RecordingFixture.h"

#include "document/PresetTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;

/** A session whose vocal is a fresh 0.6 s take saved in the default takes folder. */
struct NamedTake : ::testing::Test
{
    // A fatal assertion in here makes googletest skip the test body, so each test can rely on a
    // vocal, a saved file and a naming offer that has already been used up.
    void SetUp() override
    {
        // The take keeps 50 ms of the silence before the speech, so 0.05 + 0.55 gives the 0.6 s
        // that the status texts are compared with.
        ASSERT_TRUE (s.recordTake ({ { 0.5, silence() }, { 0.55, speech() } }));
        ASSERT_NE (s.vocal(), nullptr);
        // Taking the offer now lets a later test show that renaming does not raise it a second
        // time.
        ASSERT_TRUE (s.p->consumeTakeReadyToName());
        // This stays the path from before any rename; tests compare against it to see whether the
        // file moved.
        file = juce::File (s.vocal()->takeFile);
        ASSERT_TRUE (file.existsAsFile());
    }

    /** Everything a refused name must leave alone. */
    void expectUnchanged (const juce::String& why)
    {
        // The count has to be read before the wait below. Afterwards it would be zero even if a
        // refused name had queued a load.
        EXPECT_EQ (s.p->loadsInFlight.load(), 0) << why << ": no load queued";
        ASSERT_TRUE (waitForLoads (*s.p));
        EXPECT_TRUE (file.existsAsFile()) << why;
        EXPECT_EQ (s.vocal()->takeFile, file.getFullPathName()) << why;
        EXPECT_TRUE (s.vocal()->takeName.startsWith ("Mic take ")) << why;
        EXPECT_EQ (s.p->getRecordStatus(), PlonkwerkAudioProcessor::savedTakeStatus (0.6, file.getFullPathName())) << why;
    }

    RecordingSession s;
    juce::File file;
};

// A half-second tone given a take's fields by hand, so that `takeFile` can hold a path that
// recording itself would not produce. The path is stored as given, whether or not anything exists
// there.
std::shared_ptr<Plonkwerk::VocalData> restoredTake (const juce::String& takeFile)
{
    auto v = toneVocal (48000.0, 0.5);
    v->takeId = "restored-take";
    v->takeName = "Old name";
    v->takeFile = takeFile;
    return v;
}
}

TEST (TakeNaming, WithoutARecordedTakeThereIsNothingToName)
{
    RecordingSession s;
    EXPECT_EQ (s.p->renameTake ("Anything"), "There is no recording to name");

    // A vocal that came from a file is refused with the same text as having no vocal at all, and
    // no load is queued for it.
    ScratchFolder scratch;
    ASSERT_TRUE (loadVocal (*s.p, writeVoice (scratch.file ("voice.wav"), 0.5)));
    EXPECT_EQ (s.p->renameTake ("Anything"), "There is no recording to name");
    EXPECT_EQ (s.p->loadsInFlight.load(), 0);
}

TEST_F (NamedTake, NamesThatAreEmptyOrTakenAreRefusedAndChangeNothing)
{
    // The name has legal characters and no existing file in its way, so the expected refusal is
    // the one about renaming the current file, not one about the text or a name already there.
    const auto longName = [] {
        juce::String name;
        for (int i = 0; i < 128; ++i)
            name += utf8 ("\xf0\x9f\x98\x80"); // 512 bytes, more than a file name may have
        return name;
    }();
    // One name is blocked by a file and the other by a directory; both must count as taken. The
    // text in the file is read back at the end to show that nothing was written over it.
    s.p->takesFolder().getChildFile ("Taken.wav").replaceWithText ("someone else's");
    s.p->takesFolder().getChildFile ("Folder.wav").createDirectory();

    struct Case
    {
        juce::String name;
        juce::String expected;
    };
    // Blank input can arise in three ways: nothing typed, only whitespace, or only characters that
    // a file name may not hold. In " / : " removing the slash and colon leaves just spaces, which
    // must be refused too. "  Taken " shows that the clash is looked for after trimming.
    const Case cases[] = {
        { "", "Type a name for the recording" },
        { " \t\n ", "Type a name for the recording" },
        { "\"#@,;:<>*^|?\\/", "Type a name for the recording" },
        { " / : ", "Type a name for the recording" },
        { "Taken", "A vocal called Taken.wav is already there" },
        { "  Taken ", "A vocal called Taken.wav is already there" },
        { "Folder", "A vocal called Folder.wav is already there" },
        { longName, "Couldn't rename " + file.getFileName() },
    };

    // The rows share one take, so each relies on the refusal before it having left everything
    // alone. That is why the full check runs after each row and not once at the end.
    for (const auto& c : cases)
    {
        EXPECT_EQ (s.p->renameTake (c.name), c.expected) << c.name;
        expectUnchanged (c.name);
    }
    EXPECT_EQ (s.p->takesFolder().getChildFile ("Taken.wav").loadFileAsString(), "someone else's");
}

TEST_F (NamedTake, AValidNameMovesTheFileAndKeepsTheReferenceAndTheDocument)
{
    // An edited drop on the take: a trim and a Zorp.
    auto t = pk::drop::treatmentFromRecipe (2);
    t.addZorp (pk::drop::makeEffectBlock (pk::drop::ZorpKind::crush));
    s.p->setTrim ({ 0.1, 0.5 }, &t);
    // The document is captured after the trim and treatment are set, so the comparison below would
    // notice if the rename's load put either back to a default.
    const auto before = documentOf (*s.p);
    const auto reference = before.vocalPath;
    // The document refers to the take by its id and not by its name or path, which is why a rename
    // can leave the reference as it is.
    ASSERT_EQ (reference, ("take:" + s.vocal()->takeId).toStdString());

    // An empty string is the answer for success; any other text is the reason for a refusal.
    EXPECT_EQ (s.p->renameTake ("  Friday shout-out  "), juce::String());
    const auto target = s.p->takesFolder().getChildFile ("Friday shout-out.wav");
    // These three checks come before the wait on purpose: the file and the status text change
    // inside the call, while the vocal's own name and path are checked once the queued load is
    // done.
    EXPECT_TRUE (target.existsAsFile()) << "moved before the load";
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (s.p->getRecordStatus(), utf8 ("RECORDED 0.6 s \xe2\x80\x94 saved as Friday shout-out.wav"));

    ASSERT_TRUE (waitForLoads (*s.p));
    // Fetched again after the wait, so that it shows the vocal as the rename's load left it.
    const auto v = s.vocal();
    EXPECT_EQ (v->takeName, "Friday shout-out") << "the trimmed text as typed";
    EXPECT_EQ (v->takeFile, target.getFullPathName());
    const auto after = documentOf (*s.p);
    EXPECT_EQ (after.vocalPath, reference);
    EXPECT_EQ (after.trimStart, before.trimStart);
    EXPECT_EQ (after.trimEnd, before.trimEnd);
    EXPECT_EQ (after.treatment, before.treatment);
    EXPECT_FALSE (s.p->consumeTakeReadyToName()) << "not offered for naming again";
    EXPECT_EQ (s.p->getStatusNotice().text, juce::String());
}

TEST_F (NamedTake, TheFileNameIsMadeLegalWhileTheTakeKeepsTheNameAsTyped)
{
    // The slash and colon are dropped, not replaced: "a/b:c" gives "abc.wav", while the vocal
    // still shows "a/b:c".
    EXPECT_EQ (s.p->renameTake ("a/b:c"), juce::String());
    ASSERT_TRUE (waitForLoads (*s.p));
    EXPECT_EQ (s.vocal()->takeName, "a/b:c");
    EXPECT_EQ (juce::File (s.vocal()->takeFile).getFileName(), "abc.wav");
    // Comparing the whole folder listing also shows that the file under the old name is gone.
    EXPECT_EQ (RecordingSession::filesIn (s.p->takesFolder()), juce::StringArray ("abc.wav"));
}

TEST_F (NamedTake, TheSameNameMovesNothingAndOtherLetterCaseIsAnotherNameOnLinux)
{
    const auto current = s.vocal()->takeName;
    // The target here is the take's own file. It must not be reported as a name that is already
    // there, although a file with that name exists.
    EXPECT_EQ (s.p->renameTake (current), juce::String());
    ASSERT_TRUE (waitForLoads (*s.p));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (s.vocal()->takeFile, file.getFullPathName());
    EXPECT_EQ (s.p->getRecordStatus(), PlonkwerkAudioProcessor::savedTakeStatus (0.6, file.getFullPathName()));

    // Linux compares file names with their letter case: the upper-case name is a different file,
    // and the take's file is moved to it.
    const auto upper = current.toUpperCase();
    EXPECT_EQ (s.p->renameTake (upper), juce::String());
    ASSERT_TRUE (waitForLoads (*s.p));
    const auto target = s.p->takesFolder().getChildFile (upper + ".wav");
    EXPECT_EQ (s.vocal()->takeFile, target.getFullPathName());
    EXPECT_EQ (s.vocal()->takeName, upper);
    // Exactly one file is left, so the take was moved and not copied to the upper-case name.
    EXPECT_EQ (RecordingSession::filesIn (s.p->takesFolder()), juce::StringArray (target.getFileName()));
}

TEST_F (NamedTake, ATakeWhoseFileWasDeletedCanStillBeNamed)
{
    // With no file to move, naming still succeeds but changes the name alone: the vocal keeps its
    // old path, the status keeps its text and no new file appears.
    ASSERT_TRUE (file.deleteFile());
    const auto status = s.p->getRecordStatus();
    EXPECT_EQ (s.p->renameTake ("Lost file"), juce::String());
    ASSERT_TRUE (waitForLoads (*s.p));
    EXPECT_EQ (s.vocal()->takeName, "Lost file");
    EXPECT_EQ (s.vocal()->takeFile, file.getFullPathName());
    EXPECT_EQ (s.p->getRecordStatus(), status) << "the status text stays";
    EXPECT_FALSE (s.p->takesFolder().getChildFile ("Lost file.wav").exists());
}

TEST (TakeNaming, OnlyAnAbsoluteWavPathLyingInTheTakesFolderIsMoved)
{
    // A take's file can come from a saved state or project: every other path only keeps its name.
    struct Case
    {
        const char* name;
        std::function<juce::String (const juce::File& takes, const juce::File& scratch)> place;
    };
    // Makes missing parent folders first, since "sub" does not exist yet, and returns the full
    // path for the take to carry.
    const auto existing = [] (const juce::File& f) {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("audio");
        return f.getFullPathName();
    };
    const Case cases[] = {
        { "a file outside the takes folder",
          [&] (const juce::File&, const juce::File& scratch) { return existing (scratch.getChildFile ("Old name.wav")); } },
        { "a file in a folder inside the takes folder",
          [&] (const juce::File& takes, const juce::File&) { return existing (takes.getChildFile ("sub/Old name.wav")); } },
        { "a file in the takes folder that is not a WAV file",
          [&] (const juce::File& takes, const juce::File&) { return existing (takes.getChildFile ("Old name.txt")); } },
        { "a path that climbs out of the takes folder",
          [&] (const juce::File& takes, const juce::File&) {
              // The file really exists beside the takes folder, so a missing file cannot explain
              // why it stays put. The returned text begins with the takes folder's own path, so
              // comparing only the start of the path would wrongly accept it.
              existing (takes.getSiblingFile ("Old name.wav"));
              return takes.getFullPathName() + "/../Old name.wav";
          } },
        { "a relative path", [] (const juce::File&, const juce::File&) { return juce::String ("Old name.wav"); } },
        { "a path from another system", [] (const juce::File&, const juce::File&) { return juce::String ("C:\\Users\\x\\Old name.wav"); } },
    };

    for (const auto& c : cases)
    {
        RecordingSession s;
        ScratchFolder scratch;
        const auto takes = s.p->takesFolder();
        // The folder must exist for the path with ".." in it to lead to a file on disk.
        takes.createDirectory();
        const auto path = c.place (takes, scratch.folder);
        ASSERT_TRUE (useVocal (*s.p, restoredTake (path))) << c.name;
        // The count catches a copy or a deletion. A move would leave it unchanged, so the loop at
        // the end of the case looks for the new name in each folder where it could have landed.
        const auto before = s.home.folder.findChildFiles (juce::File::findFiles, true).size()
            + scratch.folder.findChildFiles (juce::File::findFiles, true).size();

        EXPECT_EQ (s.p->renameTake ("New name"), juce::String()) << c.name;
        ASSERT_TRUE (waitForLoads (*s.p)) << c.name;
        EXPECT_EQ (s.vocal()->takeName, "New name") << c.name;
        EXPECT_EQ (s.vocal()->takeFile, path) << c.name;
        // Nothing was recorded in this session, so there is no status text, and naming a restored
        // take must not create one.
        EXPECT_EQ (s.p->getRecordStatus(), juce::String()) << c.name;
        EXPECT_EQ (s.home.folder.findChildFiles (juce::File::findFiles, true).size()
                       + scratch.folder.findChildFiles (juce::File::findFiles, true).size(),
                   before)
            << c.name;
        for (const auto& folder : { takes, scratch.folder, takes.getChildFile ("sub"), takes.getParentDirectory() })
            EXPECT_FALSE (folder.getChildFile ("New name.wav").exists()) << c.name << " in " << folder.getFullPathName();
    }

    // The same take in the takes folder is moved.
    RecordingSession s;
    // The counterpart to the rows above: the same restored take with a plain path in the folder
    // does move, so it is the path that held the others back.
    const auto inFolder = existing (s.p->takesFolder().getChildFile ("Old name.wav"));
    ASSERT_TRUE (useVocal (*s.p, restoredTake (inFolder)));
    EXPECT_EQ (s.p->renameTake ("New name"), juce::String());
    ASSERT_TRUE (waitForLoads (*s.p));
    EXPECT_EQ (s.vocal()->takeFile, s.p->takesFolder().getChildFile ("New name.wav").getFullPathName());
    EXPECT_TRUE (s.p->takesFolder().getChildFile ("New name.wav").existsAsFile());
}
