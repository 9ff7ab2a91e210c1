// A host may save and restore on any thread: what a restore does at once, what it leaves for the
// message thread, and the renders it asks for.

#include "StateFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace pk::test;

/** Runs `work` on a thread of its own (not the message thread) and waits for it. */
void onHostThread (const std::function<void()>& work)
{
    std::thread thread (work);
    thread.join();
}
} // namespace

TEST (StateThreads, ARestoreOnAHostThreadLeavesLoadsAndAlertsForTheTimer)
{
    ScratchFolder scratch;
    const auto voice = writeVoice (scratch.file ("voice.wav"), 1.0);
    PlonkwerkAudioProcessor p;
    const auto chunk = chunkOfText ("<PlonkwerkState loop=\"1\" editorScale=\"1.0\" vocalPath=\"" + voice.getFullPathName().toStdString()
                                    + "\"><Drop><Treatment recipe=\"7\"/></Drop></PlonkwerkState>");

    onHostThread ([&] { restore (p, chunk); });
    EXPECT_TRUE (p.loopEnabled.load()) << "the state itself is restored at once";
    EXPECT_EQ (p.editorScale.load(), 1.0f);
    EXPECT_EQ (documentOf (p).treatment.recipe, 7);
    EXPECT_EQ (p.loadsInFlight.load(), 0) << "the load waits for the message thread";
    EXPECT_EQ (p.getWorkerPool().getNumJobs(), 0);

    p.tick();
    ASSERT_TRUE (tickUntil (p, [&] { return p.getVocal() != nullptr; }));
    EXPECT_EQ (p.getVocal()->source, voice);

    // An alert waits for the message thread too.
    onHostThread ([&] { restoreText (p, "<PlonkwerkState vocalPath=\"take:none\"/>"); });
    EXPECT_EQ (p.getStatusNotice().text, "");
    p.tick();
    EXPECT_EQ (p.getStatusNotice().text, "The recording saved with this project is missing");
}

TEST (StateThreads, TheNewestRestoreDecidesWhatTheMessageThreadDoes)
{
    ScratchFolder scratch;
    const auto missing = scratch.file ("missing.wav").getFullPathName().toStdString();
    PlonkwerkAudioProcessor p;

    // Two restores on a host thread before the timer runs: only the second one's steps are done.
    onHostThread ([&] {
        restoreText (p, "<PlonkwerkState vocalPath=\"take:none\"/>");
        restoreText (p, "<PlonkwerkState vocalPath=\"" + missing + "\"/>");
    });
    p.tick();
    EXPECT_EQ (p.getStatusNotice().text, "Saved vocal not found: missing.wav");
    p.setStatusNotice ({}, false);
    p.tick();
    EXPECT_EQ (p.getStatusNotice().text, "") << "done once";

    // A restore on the message thread replaces one still waiting from a host thread.
    onHostThread ([&] { restoreText (p, "<PlonkwerkState vocalPath=\"take:none\"/>"); });
    restoreText (p, "<PlonkwerkState/>");
    p.tick();
    EXPECT_EQ (p.getStatusNotice().text, "");
}

TEST (StateThreads, SavesAndRestoresOnAHostThreadWhileTheEditorReads)
{
    ScratchFolder scratch;
    PlonkwerkAudioProcessor p;
    ASSERT_TRUE (useVocal (p, keptTake (8000.0, 0.25, "busy", "Busy")));
    auto drop = editedDrop ({}, scratch.file ("absent.wav").getFullPathName());
    p.setTreatment (drop.treatment, false);
    const auto chunk = stateOf (p);

    std::atomic<bool> done { false };
    std::thread host ([&] {
        for (int i = 0; i < 150; ++i)
        {
            restore (p, chunk);
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
        }
        done.store (true);
    });
    int reads = 0;
    while (! done.load())
    {
        p.tick();
        const auto missing = p.getMissingSamples();
        EXPECT_LE (missing.size(), 1);
        (void) p.editorScale.load();
        (void) documentOf (p);
        ++reads;
    }
    host.join();
    ASSERT_TRUE (waitForLoads (p));
    EXPECT_GT (reads, 0);
    EXPECT_EQ (p.getMissingSamples(), juce::StringArray (scratch.file ("absent.wav").getFullPathName()));
    EXPECT_EQ (p.getVocal()->takeId, "busy");
}

TEST (StateThreads, ARestoreRendersAgainWhileTheDropPlaysAndOtherwiseNot)
{
    PlonkwerkAudioProcessor p;
    ASSERT_TRUE (useVocal (p, toneVocal (8000.0, 1.0)));
    const auto chunk = stateOf (p);

    int generation = p.getRenderGeneration();
    restore (p, chunk);
    EXPECT_EQ (p.getRenderGeneration(), generation) << "idle: no render";
    EXPECT_FALSE (p.isRenderPending());

    p.playing.store (true); // as the audio thread sets it while the drop plays
    restore (p, chunk);
    EXPECT_EQ (p.getRenderGeneration(), generation + 1);
    EXPECT_TRUE (p.isRenderPending());
    p.playing.store (false);

    generation = p.getRenderGeneration();
    restore (p, chunk);
    EXPECT_EQ (p.getRenderGeneration(), generation + 1) << "a pending render is rendered again";
    ASSERT_TRUE (waitForRender (p));

    // From a host thread the render waits for the timer.
    p.playing.store (true);
    generation = p.getRenderGeneration();
    onHostThread ([&] { restore (p, chunk); });
    EXPECT_EQ (p.getRenderGeneration(), generation);
    p.tick();
    EXPECT_EQ (p.getRenderGeneration(), generation + 1);
    p.playing.store (false);
    ASSERT_TRUE (waitForRender (p));

    // Without a vocal, playing asks for one.
    PlonkwerkAudioProcessor empty;
    empty.playing.store (true);
    restoreText (empty, "<PlonkwerkState/>");
    EXPECT_EQ (empty.getStatusNotice().text, "Load a vocal first");
    empty.playing.store (false);
}
