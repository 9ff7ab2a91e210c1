// PLAY's road on the message thread and the worker pool: the render generation, stale and
// cancelled renders, the vocal converted to the device rate once and reused, the play buffer's
// layout, the missing samples of a completed render, and the release of buffers out of use.

#include "PlaybackFixture.h"

#include "document/PresetTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;

struct PlaybackRenders : ::testing::Test
{
    void SetUp() override
    {
        clock.attach (p);
        p.prepareToPlay (48000.0, 512);
        ASSERT_TRUE (useVocal (p, toneVocal (44100.0, 1.0)));
    }

    StepClock clock;
    PlonkwerkAudioProcessor p;
};
}

TEST (PlaybackRenderRequests, PlayWithoutAVocalAsksForOneAndQueuesNothing)
{
    PlonkwerkAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.requestPreviewRender();

    EXPECT_EQ (p.getStatusNotice().text, "Load a vocal first");
    EXPECT_TRUE (p.getStatusNotice().alert);
    EXPECT_EQ (p.getRenderGeneration(), 0);
    EXPECT_FALSE (p.isRenderPending());
    EXPECT_EQ (p.getWorkerPool().getNumJobs(), 0);
    p.tick();
    EXPECT_EQ (p.pendingPlayBuffer.load(), nullptr);
}

TEST_F (PlaybackRenders, TwoPlaysInARowPlayOnlyTheSecondRender)
{
    p.requestPreviewRender();
    p.requestPreviewRender();
    EXPECT_EQ (p.getRenderGeneration(), 2);
    ASSERT_TRUE (waitForRender (p));

    auto* pending = p.pendingPlayBuffer.load();
    ASSERT_NE (pending, nullptr);
    EXPECT_EQ (pending->id, 2);
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 1); // the first render's result never arrived as a buffer
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());

    BlockRunner audio (p);
    audio.block (512);
    EXPECT_TRUE (p.isPlaying());
    EXPECT_EQ (p.currentPlayBufferId.load(), 2);
}

TEST_F (PlaybackRenders, StopDropsARunningRender)
{
    p.requestPreviewRender();
    p.stopPlayback();
    ASSERT_TRUE (waitForPool (p));
    p.tick();

    EXPECT_FALSE (p.isRenderPending());
    EXPECT_EQ (p.pendingPlayBuffer.load(), nullptr);
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 0);
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());

    BlockRunner audio (p);
    audio.block (512);
    EXPECT_FALSE (p.isPlaying());
}

TEST_F (PlaybackRenders, TheConvertedVocalIsReusedAndRedoneAfterARateChange)
{
    p.requestPreviewRender();
    ASSERT_TRUE (waitForRender (p));
    const auto first = p.getCachedResampledVocal();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (p.getCachedResampledRate(), 48000.0);
    EXPECT_EQ (first->sampleRate, 48000.0);
    EXPECT_EQ (first->samples.getNumSamples(), 48000); // ceil(44100 x 48000 / 44100)
    EXPECT_EQ (first->takeId, "tone");

    // At the same rate the next render takes the cached copy: no new conversion replaces it.
    p.requestPreviewRender();
    ASSERT_TRUE (waitForRender (p));
    EXPECT_EQ (p.getCachedResampledVocal(), first);
    const int lengthAt48k = p.pendingPlayBuffer.load()->drop.getNumSamples();

    // After the device moves to 96 kHz the vocal is converted again, and that copy is kept.
    p.prepareToPlay (96000.0, 512);
    p.requestPreviewRender();
    ASSERT_TRUE (waitForRender (p));
    const auto second = p.getCachedResampledVocal();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_EQ (p.getCachedResampledRate(), 96000.0);
    EXPECT_EQ (second->samples.getNumSamples(), 96000);
    ASSERT_NE (p.pendingPlayBuffer.load(), nullptr);
    EXPECT_NEAR (p.pendingPlayBuffer.load()->drop.getNumSamples(), 2 * lengthAt48k, 2);

    // A new vocal drops the cache.
    ASSERT_TRUE (useVocal (p, toneVocal (44100.0, 1.0)));
    EXPECT_EQ (p.getCachedResampledVocal(), nullptr);
}

TEST_F (PlaybackRenders, ARenderForARateTheDeviceLeftIsNotPlayedAndRendersAgain)
{
    p.requestPreviewRender();
    ASSERT_TRUE (waitForPool (p)); // finished at 48 kHz, not yet taken
    p.prepareToPlay (44100.0, 512);

    p.tick();
    EXPECT_EQ (p.pendingPlayBuffer.load(), nullptr);
    EXPECT_EQ (p.getRenderGeneration(), 2);
    EXPECT_TRUE (p.isRenderPending());

    ASSERT_TRUE (waitForRender (p));
    auto* pending = p.pendingPlayBuffer.load();
    ASSERT_NE (pending, nullptr);
    EXPECT_EQ (pending->id, 2);
    EXPECT_EQ (p.getCachedResampledRate(), 44100.0);
}

TEST_F (PlaybackRenders, ADeviceRateThatIsNotANumberStartsNoEndlessRenders)
{
    p.requestPreviewRender();
    ASSERT_TRUE (waitForPool (p));
    p.deviceRate = std::numeric_limits<double>::quiet_NaN();

    for (int i = 0; i < 5; ++i)
    {
        p.tick();
        ASSERT_TRUE (waitForPool (p));
    }
    EXPECT_EQ (p.getRenderGeneration(), 1);
    EXPECT_FALSE (p.isRenderPending());

    // A render asked for at such a rate renders nothing and leaves nothing pending.
    p.requestPreviewRender();
    ASSERT_TRUE (waitForRender (p));
    EXPECT_EQ (p.getRenderGeneration(), 2);
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());
}

TEST (PlaybackRenderLayout, TheDryVocalIsTheKeptSpanFromTheVocalOffset)
{
    PlonkwerkAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto vocal = toneVocal (48000.0, 5.0);
    ASSERT_TRUE (useVocal (p, vocal));
    p.setTrimRange ({ 1.0, 3.0 });
    auto t = pk::drop::treatmentFromRecipe (0);
    t.addBlort (pk::drop::makeSoundBlock (pk::drop::BlortKind::whoosh, -0.5, 0.0, 0.0f)); // before the vocal
    p.setTreatment (t, false);

    p.requestPreviewRender();
    ASSERT_TRUE (waitForRender (p));
    auto* b = p.pendingPlayBuffer.load();
    ASSERT_NE (b, nullptr);

    const int L = b->drop.getNumSamples();
    ASSERT_GT (L, 0);
    ASSERT_EQ (b->dryVocal.getNumSamples(), L);
    EXPECT_EQ (b->vocalOffset, 24000); // a pre-roll of 0.5 s at 48 kHz
    ASSERT_LE (b->vocalOffset + 96000, L);
    EXPECT_FALSE (b->seamless);
    EXPECT_EQ (b->id, 1);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* dry = b->dryVocal.getReadPointer (ch);
        const float* source = vocal->samples.getReadPointer (ch);
        for (int i = 0; i < L; ++i)
        {
            const int k = i - b->vocalOffset;
            const float expected = k >= 0 && k < 96000 ? source[48000 + k] : 0.0f;
            ASSERT_EQ (dry[i], expected) << "channel " << ch << " sample " << i;
        }
    }
}

TEST (PlaybackRenderLayout, ACompletedRenderReportsTheSamplesItCouldNotRead)
{
    ScratchFolder scratch;
    const auto unreadable = scratch.file ("noise.wav");
    unreadable.replaceWithText ("this is not audio");

    PlonkwerkAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (useVocal (p, toneVocal (48000.0, 1.0)));

    auto t = pk::drop::treatmentFromRecipe (0);
    for (double start : { 0.1, 0.4 })
    {
        auto blort = pk::drop::makeSoundBlock (pk::drop::BlortKind::sample, start, start + 0.3, 0.0f);
        blort.samplePath = unreadable.getFullPathName().toStdString();
        t.addBlort (blort);
    }
    p.setTreatment (t, false);
    EXPECT_TRUE (p.getMissingSamples().isEmpty()); // the file is there

    p.requestPreviewRender();
    ASSERT_TRUE (waitForRender (p));
    EXPECT_EQ (p.getMissingSamples(), juce::StringArray (unreadable.getFullPathName()));
    EXPECT_NE (p.pendingPlayBuffer.load(), nullptr); // the drop plays without it
}

//==============================================================================
namespace
{
struct RetainedBuffers : ::testing::Test
{
    void SetUp() override
    {
        clock.attach (p);
        p.prepareToPlay (48000.0, 480);
    }

    std::shared_ptr<PlonkwerkAudioProcessor::PlayBuffer> buffer (int id, int length = 48000)
    {
        return makePlayBuffer (
            length, [] (int, int) { return 0.1f; }, [] (int, int) { return 0.0f; }, 0, false, id);
    }

    /** Timer steps every 16 ms for `ms` milliseconds. */
    void ticksFor (double ms)
    {
        for (double t = 0.0; t < ms; t += 16.0)
        {
            clock.ms += 16.0;
            p.tick();
        }
    }

    StepClock clock;
    PlonkwerkAudioProcessor p;
    BlockRunner audio { p };
};
}

TEST_F (RetainedBuffers, PublishingTheSameBufferTwiceKeepsOneEntry)
{
    auto a = buffer (1);
    p.adoptPlayBuffer (a);
    p.adoptPlayBuffer (a);
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 1);
    EXPECT_EQ (p.pendingPlayBuffer.load(), a.get());
}

TEST_F (RetainedBuffers, ABufferReplacedWhilePendingGoesMoreThan1000MsAfterItWasFirstSeenUnused)
{
    std::weak_ptr<PlonkwerkAudioProcessor::PlayBuffer> watch;
    {
        auto a = buffer (1);
        watch = a;
        p.adoptPlayBuffer (a);
    }
    p.tick(); // pending: in use
    p.adoptPlayBuffer (buffer (2));

    p.tick(); // first seen out of use now
    const double firstSeen = clock.ms;
    clock.ms = firstSeen + 1000.0;
    p.tick();
    EXPECT_FALSE (watch.expired()) << "released at exactly 1000 ms";
    clock.ms = firstSeen + 1000.5;
    p.tick();
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 1);
}

TEST_F (RetainedBuffers, APlayingBufferIsNeverReleasedAndAFadedOneIsAfterASecond)
{
    p.loopEnabled = true;
    std::weak_ptr<PlonkwerkAudioProcessor::PlayBuffer> first;
    {
        auto a = buffer (1);
        first = a;
        p.adoptPlayBuffer (a);
    }
    audio.block (480);
    ASSERT_TRUE (p.isPlaying());

    // Ten seconds of looping: the buffer stays as long as it plays.
    for (int i = 0; i < 100; ++i)
    {
        audio.block (4800);
        ticksFor (100.0);
    }
    EXPECT_FALSE (first.expired());

    // A new buffer takes over; the old one fades out over 5 ms and is then out of use.
    p.adoptPlayBuffer (buffer (2));
    audio.block (480);
    EXPECT_EQ (p.currentPlayBufferId.load(), 2);
    EXPECT_EQ (p.fadingPlayBuffer.load(), nullptr);
    ticksFor (990.0);
    EXPECT_FALSE (first.expired());
    ticksFor (32.0);
    EXPECT_TRUE (first.expired());
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 1);
}

TEST_F (RetainedBuffers, AStoppedDropLetsItsBufferGoOnceTheRampHasEnded)
{
    std::weak_ptr<PlonkwerkAudioProcessor::PlayBuffer> watch;
    {
        auto a = buffer (1);
        watch = a;
        p.adoptPlayBuffer (a);
    }
    audio.block (480);
    p.stopPlayback();
    audio.block (480); // the 5 ms ramp out ends within this block
    EXPECT_FALSE (p.isPlaying());
    EXPECT_EQ (p.currentPlayBuffer.load(), nullptr);

    ticksFor (1040.0);
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 0);
}

TEST_F (RetainedBuffers, ABufferOfTheWrongShapeIsNotPublished)
{
    auto oneChannel = buffer (1);
    oneChannel->drop.setSize (1, 48000);
    auto shortDry = buffer (2);
    shortDry->dryVocal.setSize (2, 100);
    for (const auto& b : { oneChannel, shortDry, std::shared_ptr<PlonkwerkAudioProcessor::PlayBuffer> {} })
        p.adoptPlayBuffer (b);
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 0);
    EXPECT_EQ (p.pendingPlayBuffer.load(), nullptr);
    audio.block (480);
    EXPECT_FALSE (p.isPlaying());
}
