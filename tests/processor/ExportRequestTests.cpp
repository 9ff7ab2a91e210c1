// EXPORT WAV and EXPORT MP3 on the processor: the refusals, the flags the editor reads, what the
// status line shows afterwards, the folder of the last export and its missing samples, a request
// while one runs, and the processor destroyed in the middle of an export.

#include "ExportFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;

const juce::String outOfDateText = "WAV export is off in this out-of-date version. Update, or export MP3";

// Members are destroyed in reverse order: the processor goes first, while the settings its notice
// service was attached to and the folder an export may write into still exist. Keep p last.
struct ExportRequests : ::testing::Test
{
    /** Makes a vocal of `seconds` the processor's vocal and the Treatment preset `recipe`. */
    void useVocalOf (double seconds, int recipe = 0)
    {
        ASSERT_TRUE (useVocal (p, stereoVocal (48000.0, seconds)));
        p.setTreatment (pk::drop::treatmentFromRecipe (recipe), false);
    }

    ScratchFolder scratch;
    SignedNoticeSettings notices; // this test's own settings file, before the processor opens it
    PlonkwerkAudioProcessor p;
};
} // namespace

// The refusal comes straight from startExport: the notice is there and exportBusy is down without
// a single timer step.
TEST_F (ExportRequests, WithoutAVocalTheRequestIsRefusedAndNothingQueued)
{
    for (const char* name : { "drop.wav", "drop.mp3" })
    {
        p.startExport (scratch.file (name));
        EXPECT_EQ (p.getStatusNotice().text, "Load a vocal first");
        EXPECT_TRUE (p.getStatusNotice().alert);
        EXPECT_FALSE (p.exportBusy.load());
    }
    // Waits for the pool and runs one timer step before looking in the folder, so that a job
    // queued by mistake would have had time to write its file.
    ASSERT_TRUE (waitForPool (p));
    p.tick();
    EXPECT_TRUE (namesIn (scratch.folder).empty());
}

// Just the last extension counts, whatever its case, as it does when the writer is chosen:
// "drop.mp3.wav" is refused as a WAV and "drop.MP3" goes through.
TEST_F (ExportRequests, AnOutOfDateVersionRefusesEveryTargetButMp3)
{
    useVocalOf (0.5);
    // Checked before the notice is stored, so that the refusals below can be put down to the
    // notice and not to a state the processor started in.
    ASSERT_FALSE (p.noticeService.isVersionOutOfDate());
    markVersionOutOfDate (notices, p);
    ASSERT_TRUE (p.noticeService.isVersionOutOfDate());

    const std::pair<const char*, bool> cases[] = {
        { "drop.wav", false },
        { "drop.wave", false },
        { "drop", false },
        { "drop.mp3.wav", false },
        { "drop.mp3", true },
        { "drop.MP3", true },
    };
    for (const auto& [name, accepted] : cases)
    {
        SCOPED_TRACE (name);
        ScratchFolder folder;
        // A known text to start from. A refusal must overwrite it and an accepted MP3 must clear
        // it, so an expected value cannot be left over from the case before.
        p.setStatusNotice ("before", false);
        p.startExport (folder.file (name));
        if (! accepted)
        {
            EXPECT_EQ (p.getStatusNotice().text, outOfDateText);
            EXPECT_TRUE (p.getStatusNotice().alert);
            EXPECT_FALSE (p.exportBusy.load());
            ASSERT_TRUE (waitForPool (p));
            p.tick();
            EXPECT_TRUE (namesIn (folder.folder).empty());
            continue;
        }
        // Both flags must be up as soon as startExport returns, before any timer step, since the
        // editor reads them while the job runs.
        EXPECT_TRUE (p.exportBusy.load());
        EXPECT_TRUE (p.exportIsMp3.load());
        ASSERT_TRUE (waitForExport (p));
        EXPECT_EQ (p.getStatusNotice().text, "");
        EXPECT_FALSE (p.getStatusNotice().alert);
        EXPECT_EQ (namesIn (folder.folder), (std::set<std::string> { name }));
    }
}

TEST_F (ExportRequests, AWavExportSaysExportedAndKeepsItsFolderAndTheSamplesItMissed)
{
    useVocalOf (10.0, 4);
    const auto unreadable = scratch.file ("not audio.wav");
    unreadable.replaceWithText ("not audio"); // there, so not absent; the render cannot read it
    auto t = pk::drop::treatmentFromRecipe (4);
    t.addBlort (missingSampleBlort (unreadable.getFullPathName()));
    p.setTreatment (t, false);
    // Setting the Treatment does not report this sample, because its file exists. The entry found
    // after the export must therefore come from the render, which tried to read it.
    ASSERT_TRUE (p.getMissingSamples().isEmpty());

    EXPECT_EQ (p.getLastExportPath(), "");
    EXPECT_EQ (p.getLastExportFolder(), juce::File());
    // Stale values are planted here, the notice and then the progress, to show that startExport
    // itself clears both.
    p.setStatusNotice ("an old message", true);
    p.exportProgress = 0.7f;
    const auto target = scratch.file ("drop.wav");
    p.startExport (target);
    EXPECT_TRUE (p.exportBusy.load());
    EXPECT_FALSE (p.exportIsMp3.load());
    // Compares with the planted value and not with zero, because the job may already have started
    // and reported some progress.
    EXPECT_LT (p.exportProgress.load(), 0.7f) << "reset before the job runs";
    EXPECT_EQ (p.getStatusNotice().text, "");
    EXPECT_FALSE (p.getStatusNotice().alert);

    ASSERT_TRUE (waitForExport (p));
    EXPECT_EQ (p.getStatusNotice().text, "Exported drop.wav");
    EXPECT_FALSE (p.getStatusNotice().alert);
    EXPECT_EQ (p.exportProgress.load(), 1.0f);
    // Despite its name, getLastExportPath gives the folder and not the file; getLastExportFolder
    // gives the same place as a juce::File.
    EXPECT_EQ (p.getLastExportPath(), scratch.folder.getFullPathName());
    EXPECT_EQ (p.getLastExportFolder(), scratch.folder);
    EXPECT_EQ (p.getMissingSamples(), juce::StringArray (unreadable.getFullPathName()));

    const auto wav = readWav (target);
    EXPECT_TRUE (wav.read);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.wav", "not audio.wav" }));
}

TEST_F (ExportRequests, AnMp3ExportLeavesTheStatusLineEmpty)
{
    useVocalOf (1.0);
    p.setStatusNotice ("an old message", false);
    p.startExport (scratch.file ("drop.mp3"));
    EXPECT_TRUE (p.exportIsMp3.load());
    ASSERT_TRUE (waitForExport (p));
    EXPECT_EQ (p.getStatusNotice().text, "");
    EXPECT_FALSE (p.getStatusNotice().alert);
    EXPECT_EQ (p.getLastExportPath(), scratch.folder.getFullPathName());
    // A lower bound on the size, so that an empty file or one with hardly any audio does not pass
    // for an export.
    EXPECT_GT (scratch.file ("drop.mp3").getSize(), 10000);
}

// Three exports in a fixed order: a success that sets the last folder, then a cancel and a failure
// that must both leave it alone. The success goes to a subfolder, so that its path differs from
// that of the later targets.
TEST_F (ExportRequests, ACancelSaysExportCancelledWithoutAnAlertAndAFailureAlerts)
{
    useVocalOf (10.0, 6);
    const auto first = scratch.file ("first");
    first.createDirectory();

    p.startExport (first.getChildFile ("drop.wav"));
    ASSERT_TRUE (waitForExport (p));
    EXPECT_EQ (p.getLastExportPath(), first.getFullPathName());

    p.startExport (scratch.file ("drop.wav"));
    // The flag has to be set after startExport, which lowers it for each new job, as the third
    // export checks. The long vocal keeps the job running until the flag is seen.
    p.exportCancelRequested = true;
    ASSERT_TRUE (waitForExport (p));
    EXPECT_EQ (p.getStatusNotice().text, "Export cancelled");
    EXPECT_FALSE (p.getStatusNotice().alert);
    EXPECT_EQ (p.getLastExportPath(), first.getFullPathName()) << "only a successful export moves it";

    const auto missing = scratch.file ("missing");
    p.startExport (missing.getChildFile ("drop.wav"));
    EXPECT_FALSE (p.exportCancelRequested.load()) << "a new export starts uncancelled";
    ASSERT_TRUE (waitForExport (p));
    EXPECT_EQ (p.getStatusNotice().text, "Can't write there: " + missing.getFullPathName() + " doesn't exist");
    EXPECT_TRUE (p.getStatusNotice().alert);
    EXPECT_EQ (p.getLastExportPath(), first.getFullPathName());
    // The cancelled target is absent, and the missing folder was not created to make the last
    // export work.
    EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "first" }));
}

// The test for a running export must come before every other one in startExport. The second and
// third requests would each change something visible if it did not: the MP3 one would raise
// exportIsMp3, and the WAV one would show the out-of-date refusal.
TEST_F (ExportRequests, ARequestWhileAnExportRunsChangesNothingNotEvenTheStatusLine)
{
    useVocalOf (20.0, 6);
    p.startExport (scratch.file ("a.wav"));
    ASSERT_TRUE (p.exportBusy.load());
    // Set after the first export has started, because starting one clears the status line.
    p.setStatusNotice ("shown meanwhile", true);

    p.startExport (scratch.file ("b.mp3"));
    EXPECT_FALSE (p.exportIsMp3.load());
    markVersionOutOfDate (notices, p); // a refusal would show now, were the request not ignored
    p.startExport (scratch.file ("c.wav"));
    EXPECT_EQ (p.getStatusNotice().text, "shown meanwhile");
    EXPECT_TRUE (p.getStatusNotice().alert);

    ASSERT_TRUE (waitForExport (p));
    EXPECT_EQ (p.getStatusNotice().text, "Exported a.wav");
    EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "a.wav" }));
}

// The destructor has to do two things: raise the cancel, or it would sit through the render of a
// 40-second vocal, and wait for the job, or the job would go on using a processor that is gone.
TEST (ExportProcessorLifetime, DestroyingTheProcessorDuringAnExportCancelsItAndWaitsForIt)
{
    ScratchFolder scratch;
    auto p = std::make_unique<PlonkwerkAudioProcessor>();
    ASSERT_TRUE (useVocal (*p, stereoVocal (48000.0, 40.0)));
    p->setTreatment (pk::drop::treatmentFromRecipe (6), false);

    p->startExport (scratch.file ("drop.wav"));
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // Waits for the first progress, so that the processor is destroyed in the middle of the render
    // and not while the job is still queued. The time limit turns a render that never starts into
    // a failed ASSERT instead of a hang.
    while (p->exportProgress.load() <= 0.0f && juce::Time::getMillisecondCounter() < end)
        juce::Thread::yield();
    ASSERT_GT (p->exportProgress.load(), 0.0f);
    ASSERT_LT (p->exportProgress.load(), 1.0f) << "the render is still running";

    const auto started = juce::Time::getMillisecondCounterHiRes();
    p.reset();
    // The bound is wide: it allows for a slow machine to notice the cancel and tells nothing about
    // the usual time.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    EXPECT_TRUE (namesIn (scratch.folder).empty()) << "no file, and no temporary file";
}
