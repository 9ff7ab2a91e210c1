// Storing a finished take: the status texts, the FLAC vocal and the WAV file in the takes folder,
// the offer to name it, a file load that wins over it, and what goes wrong when the WAV file cannot
// be written or an allocation fails (root-proof triggers: CI runs as root).

#include "RecordingFixture.h"

#include "processor/files/AudioFormats.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace
{
using namespace pk::test;

// A take of exactly `seconds`: 50 ms of silence before the speech, no trailing quiet.
bool recordSeconds (RecordingSession& s, double seconds)
{
    // For 0.6 s this feeds 0.55 s of speech, the other 0.05 s coming from the silence. `seconds`
    // must therefore be more than 0.05.
    return s.recordTake ({ { 0.5, silence() }, { seconds - 0.05, speech() } });
}

// Puts a regular file where a folder is needed. Making a folder there fails for root as well,
// which removing write permission would not ensure. The text is compared later to show that the
// obstacle was not overwritten.
juce::File writeBlocker (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("not a folder");
    return file;
}

// One way for an allocation to fail: `raise` throws, and `reason` is the text expected after
// "COULDN'T RECORD: ".
struct ThrowCase
{
    const char* name;
    std::function<void()> raise;
    const char* reason;
};

const std::vector<ThrowCase>& throwCases()
{
    // The three rows need different handlers: `std::bad_alloc` has its own wording, another
    // `std::exception` shows its `what()` text, and an `int` carries no message and gets a general
    // one. The list is static because the hook set by `failAt` keeps a reference to its row.
    static const std::vector<ThrowCase> cases = {
        { "out of memory", [] { throw std::bad_alloc(); }, "out of memory" },
        { "a std::exception", [] { throw std::runtime_error ("the tape ran out"); }, "the tape ran out" },
        { "something else", [] { throw 7; }, "unexpected error" },
    };
    return cases;
}

// The recording's allocation at `where` fails as the case says.
void failAt (RecordingSession& s, PlonkwerkAudioProcessor::TakeAllocation where, const ThrowCase& c)
{
    // The hook is told which allocation is about to happen and throws only at the chosen one, so a
    // storing failure still lets arming succeed. `c` is captured by reference and must outlive the
    // hook.
    s.p->takeAllocationHook = [where, &c] (PlonkwerkAudioProcessor::TakeAllocation at) {
        if (at == where)
            c.raise();
    };
}
}

TEST (TakeStoring, TheStatusGivesTheLengthThenTheSavedFileAndTheWavFileHoldsTheVocal)
{
    RecordingSession s;
    // The take is driven by hand so that the checks can look at the moment between the tick that
    // queues its load and the load being applied.
    s.p->startRecording();
    s.feed (0.5, silence());
    // 2400 samples are the 50 ms of silence kept at 48 kHz. 2.34 s is 112320 samples, so 109920 of
    // speech are fed and the length can be compared exactly.
    s.feedSamples (s.samples (2.34) - 2400, speech());
    s.p->stopRecording();
    s.block();
    s.p->tick();
    EXPECT_EQ (s.p->recordState.load(), Plonkwerk::recordIdle);
    EXPECT_EQ (s.p->getRecordStatus(), "RECORDED 2.3 s") << "while the take is being kept";
    EXPECT_EQ (s.p->getRecordedSeconds(), 2.34);
    // A nonzero id ties the naming offer to this take's load. It goes back to zero once the offer
    // has been taken, as checked further down.
    EXPECT_NE (s.p->takeNameLoadId.load(), 0);
    EXPECT_FALSE (s.p->consumeTakeReadyToName()) << "not before its load is applied";

    ASSERT_TRUE (waitForLoads (*s.p));
    const auto v = s.vocal();
    ASSERT_NE (v, nullptr);
    EXPECT_TRUE (v->takeName.startsWith ("Mic take 20")) << v->takeName;
    // 32 hex digits and 4 dashes make 36 characters.
    EXPECT_EQ (v->takeId.length(), 36) << "a dashed UUID";
    EXPECT_EQ (v->numChannels, 2) << "the channels differ";
    EXPECT_NE (v->flac, nullptr);
    EXPECT_EQ (pk::test::documentOf (*s.p).vocalPath, ("take:" + v->takeId).toStdString());

    const juce::File file (v->takeFile);
    EXPECT_EQ (file.getParentDirectory(), s.p->takesFolder());
    EXPECT_EQ (file.getFileName(), v->takeName + ".wav");
    EXPECT_EQ (s.p->getRecordStatus(), utf8 ("RECORDED 2.3 s \xe2\x80\x94 saved as ") + file.getFileName());
    EXPECT_EQ (s.p->getStatusNotice().text, juce::String()) << "no alert";

    EXPECT_TRUE (s.p->consumeTakeReadyToName());
    EXPECT_FALSE (s.p->consumeTakeReadyToName()) << "offered once";
    EXPECT_EQ (s.p->takeNameLoadId.load(), 0);

    // The WAV file is 24-bit and holds exactly the samples of the vocal (both come from 24 bits).
    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) s.samples (2.34));
    juce::AudioBuffer<float> read (2, (int) reader->lengthInSamples);
    reader->read (&read, 0, read.getNumSamples(), 0, true, true);
    // Every 97th sample is enough to notice a shift or a scaling error, about 1158 per channel
    // here. Exact equality is fair because a float holds any 24-bit sample value without rounding.
    // The assertion stops at the first difference instead of reporting each one.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < read.getNumSamples(); i += 97)
            ASSERT_EQ (read.getSample (ch, i), v->samples.getSample (ch, i)) << ch << " " << i;
}

TEST (TakeStoring, SavedTakeStatusNamesTheFileByItsLastComponent)
{
    struct Case
    {
        double seconds;
        const char* path;
        const char* expected;
    };
    // The length is rounded to one decimal, so 0.96 becomes 1.0 and 12.0 keeps its zero. A path
    // without a slash is its own last component.
    const Case cases[] = {
        { 2.34, "/home/u/Music/Plonkwerk/Vocals/Mic take.wav", "RECORDED 2.3 s \xe2\x80\x94 saved as Mic take.wav" },
        { 0.96, "/t/a b.wav", "RECORDED 1.0 s \xe2\x80\x94 saved as a b.wav" },
        { 12.0, "no-folder.wav", "RECORDED 12.0 s \xe2\x80\x94 saved as no-folder.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PlonkwerkAudioProcessor::savedTakeStatus (c.seconds, c.path), utf8 (c.expected)) << c.path;
}

TEST (TakeStoring, AFileLoadedWhileTheTakeIsStoredWinsAndTheTakeIsNotOffered)
{
    RecordingSession s;
    ScratchFolder scratch;
    const auto voice = writeVoice (scratch.file ("voice.wav"), 1.0);

    s.p->startRecording();
    s.feed (0.5, silence());
    s.feed (1.17, speech());
    s.p->stopRecording();
    s.block();
    s.p->tick(); // the take's load is queued
    // Confirms that the take's load is still pending, so the file load that follows is truly the
    // later of the two.
    ASSERT_EQ (s.p->loadsInFlight.load(), 1);
    s.p->startVocalLoad (voice);
    ASSERT_TRUE (waitForLoads (*s.p));

    ASSERT_NE (s.vocal(), nullptr);
    EXPECT_EQ (s.vocal()->source, voice);
    EXPECT_FALSE (s.p->consumeTakeReadyToName());
    // 0.05 s of kept silence and 1.17 s of speech make 1.22 s, shown as 1.2.
    EXPECT_EQ (s.p->getRecordStatus(), "RECORDED 1.2 s") << "no saved-as text for a take that was not applied";
    const auto kept = RecordingSession::filesIn (s.p->takesFolder());
    ASSERT_EQ (kept.size(), 1) << "the take's WAV file, already written, stays";
    EXPECT_TRUE (kept[0].startsWith ("Mic take "));
}

TEST (TakeStoring, ClearingTheNamingRequestForgetsATakeBeforeAndAfterItsLoad)
{
    // The request is cleared once while the load is pending and once after it was applied. In the
    // first case the load finishing later must not bring the offer back.
    for (const bool afterLoad : { false, true })
    {
        RecordingSession s;
        s.p->startRecording();
        s.feed (0.5, speech());
        s.p->stopRecording();
        s.block();
        s.p->tick();
        if (afterLoad)
        {
            ASSERT_TRUE (waitForLoads (*s.p));
        }
        s.p->clearTakeNameRequest();
        ASSERT_TRUE (waitForLoads (*s.p));
        ASSERT_NE (s.vocal(), nullptr) << "the take still becomes the vocal";
        EXPECT_FALSE (s.p->consumeTakeReadyToName()) << afterLoad;
    }
}

TEST (TakeStoring, TheTakesFolderHookChoosesWhereTheFileGoes)
{
    RecordingSession s;
    ScratchFolder scratch;
    // Two levels are missing, so saving has to create the parent folder as well.
    const auto folder = scratch.folder.getChildFile ("my takes").getChildFile ("deeper");
    s.p->takesFolderProvider = [folder] { return folder; };
    ASSERT_TRUE (recordSeconds (s, 0.6));
    ASSERT_NE (s.vocal(), nullptr);
    EXPECT_EQ (juce::File (s.vocal()->takeFile).getParentDirectory(), folder) << "made when missing";
    // `takesFolder()` still names the default folder while the hook is set, and that folder must
    // not be created when the file goes elsewhere.
    EXPECT_FALSE (s.p->takesFolder().exists());

    // A hook that answers no folder means no file, and nothing to warn about.
    RecordingSession none;
    // An empty `File` means that no WAV file is wanted. The take is kept just as when writing
    // fails, but without the alert.
    none.p->takesFolderProvider = [] { return juce::File(); };
    ASSERT_TRUE (recordSeconds (none, 0.6));
    ASSERT_NE (none.vocal(), nullptr);
    EXPECT_EQ (none.vocal()->takeFile, juce::String());
    EXPECT_EQ (none.p->getStatusNotice().text, juce::String());
    EXPECT_EQ (none.p->getRecordStatus(), "RECORDED 0.6 s");
}

TEST (TakeStoringBadInput, ATakeWhoseWavFileCannotBeWrittenIsKeptWithoutAFileAndSaysSo)
{
    struct Case
    {
        const char* name;
        // Sets up the obstacle and returns the folder the take should have gone to.
        std::function<juce::File (RecordingSession&, const juce::File& scratch)> obstruct;
    };
    // The rows block the folder itself, its parent, and the default folder with no hook set, so
    // both ways of choosing the folder are covered.
    const Case cases[] = {
        { "a regular file stands where the takes folder should be",
          [] (RecordingSession& s, const juce::File& scratch) {
              const auto folder = writeBlocker (scratch.getChildFile ("Vocals"));
              s.p->takesFolderProvider = [folder] { return folder; };
              return folder;
          } },
        { "the folder cannot be made: a regular file stands where its parent should be",
          [] (RecordingSession& s, const juce::File& scratch) {
              const auto folder = writeBlocker (scratch.getChildFile ("Plonkwerk")).getChildFile ("Vocals");
              s.p->takesFolderProvider = [folder] { return folder; };
              return folder;
          } },
        { "the default takes folder is a regular file",
          [] (RecordingSession& s, const juce::File&) { return writeBlocker (s.p->takesFolder()); } },
    };

    for (const auto& c : cases)
    {
        RecordingSession s;
        ScratchFolder scratch;
        const auto folder = c.obstruct (s, scratch.folder);
        // Both listings are taken after the obstacle is in place, so the obstacle is part of what
        // must stay the same.
        const auto scratchBefore = RecordingSession::filesIn (scratch.folder);
        const auto homeFiles = s.home.folder.findChildFiles (juce::File::findFiles, true).size();

        ASSERT_TRUE (recordSeconds (s, 0.6)) << c.name;
        const auto v = s.vocal();
        ASSERT_NE (v, nullptr) << c.name << ": the take still becomes the vocal";
        EXPECT_EQ (v->samples.getNumSamples(), s.samples (0.6)) << c.name;
        EXPECT_EQ (v->takeFile, juce::String()) << c.name;

        const auto notice = s.p->getStatusNotice();
        // The notice names the folder the take should have gone to, even when the thing in the way
        // is that folder's parent.
        EXPECT_EQ (notice.text, "Couldn't save the recording's WAV file in " + folder.getFullPathName()) << c.name;
        EXPECT_TRUE (notice.alert) << c.name;
        EXPECT_EQ (s.p->getRecordStatus(), "RECORDED 0.6 s") << c.name;

        // Nothing half-written anywhere, and the obstacle untouched.
        EXPECT_EQ (RecordingSession::filesIn (scratch.folder), scratchBefore) << c.name;
        EXPECT_EQ (s.home.folder.findChildFiles (juce::File::findFiles, true).size(), homeFiles) << c.name;
        // Walks upwards to find the obstacle, which is the folder itself in some rows and its
        // parent in another. The walk ends because the folder lies below either the scratch or the
        // home folder; a new row must keep to that.
        for (auto f = folder; f != scratch.folder && f != s.home.folder; f = f.getParentDirectory())
        {
            if (f.existsAsFile())
            {
                EXPECT_EQ (f.loadFileAsString(), "not a folder") << c.name;
            }
        }

        // The take can still be named; only its name changes.
        EXPECT_TRUE (s.p->consumeTakeReadyToName()) << c.name;
        // The take has no file, so there is nothing to move and the path stays empty after the
        // rename.
        EXPECT_EQ (s.p->renameTake ("Kept anyway"), juce::String()) << c.name;
        ASSERT_TRUE (waitForLoads (*s.p));
        EXPECT_EQ (s.vocal()->takeName, "Kept anyway") << c.name;
        EXPECT_EQ (s.vocal()->takeFile, juce::String()) << c.name;
    }
}

TEST (TakeStoringBadInput, AFailureWhileArmingReportsItAndStaysIdle)
{
    for (const auto& c : throwCases())
    {
        RecordingSession s;
        // The hook has to be in place before `startRecording`, because arming happens inside that
        // call.
        failAt (s, PlonkwerkAudioProcessor::TakeAllocation::arming, c);
        s.p->startRecording();
        EXPECT_EQ (s.p->recordState.load(), Plonkwerk::recordIdle) << c.name;
        // No buffer may be left behind by the failed attempt, and the speech fed below must not
        // start a take.
        EXPECT_EQ (s.p->takeBuffer.load(), nullptr) << c.name;
        EXPECT_EQ (s.p->getRecordStatus(), juce::String ("COULDN'T RECORD: ") + c.reason) << c.name;
        s.feed (0.3, speech());
        EXPECT_EQ (s.p->recordState.load(), Plonkwerk::recordIdle) << c.name;

        // Once memory is there again, recording works.
        s.p->takeAllocationHook = nullptr;
        // Recording again in the same session shows that the failure left no state that blocks the
        // next take.
        ASSERT_TRUE (recordSeconds (s, 0.6)) << c.name;
        ASSERT_NE (s.vocal(), nullptr) << c.name;
    }
}

TEST (TakeStoringBadInput, AFailureWhileStoringReportsItReturnsToIdleAndLoadsNothing)
{
    for (const auto& c : throwCases())
    {
        RecordingSession s;
        failAt (s, PlonkwerkAudioProcessor::TakeAllocation::storing, c);
        s.p->startRecording();
        s.feed (0.2, silence());
        s.feed (0.5, speech());
        s.p->stopRecording();
        s.block();
        // The storing failure is raised within this tick, so its status and cleared values can be
        // checked straight away without waiting for a load.
        s.p->tick();

        EXPECT_EQ (s.p->recordState.load(), Plonkwerk::recordIdle) << c.name;
        EXPECT_EQ (s.p->getRecordStatus(), juce::String ("COULDN'T RECORD: ") + c.reason) << c.name;
        // The failed take's length must not linger: both readings return to zero although 0.5 s of
        // speech was captured.
        EXPECT_EQ (s.p->getLastTakeSeconds(), 0.0) << c.name;
        EXPECT_EQ (s.p->getRecordedSeconds(), 0.0) << c.name;
        EXPECT_EQ (s.p->loadsInFlight.load(), 0) << c.name;
        EXPECT_EQ (s.p->takeNameLoadId.load(), 0) << c.name;
        // Only the take is given up; the input stays switched on, so the user can try again.
        EXPECT_TRUE (s.p->inputOn.load()) << c.name;
        // Lets pending work finish first, so that a vocal arriving late would be noticed by the
        // next check.
        ASSERT_TRUE (s.settle());
        EXPECT_EQ (s.vocal(), nullptr) << c.name;
        // The folder was not even created, so the failure comes before anything is written to
        // disk.
        EXPECT_FALSE (s.p->takesFolder().exists()) << c.name;

        s.p->takeAllocationHook = nullptr;
        ASSERT_TRUE (recordSeconds (s, 0.6)) << c.name;
        ASSERT_NE (s.vocal(), nullptr) << c.name;
        // A full saved-as status shows that the earlier error text has been replaced and that the
        // new take reached its file.
        EXPECT_EQ (s.p->getRecordStatus(), PlonkwerkAudioProcessor::savedTakeStatus (0.6, s.vocal()->takeFile)) << c.name;
    }
}
