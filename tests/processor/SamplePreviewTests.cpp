// The sample preview: at most 60 s of a file, a gain of 0.7, converted to the device rate, mixed
// on the audio thread without waiting, and refused for files that give no sound.

#include "AudioFixtures.h"
#include "AllocationCounter.h"

#include "processor/SamplePreviewPlayer.h"
#include "processor/files/AudioFormats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using namespace pk::test;

// Plays small generated WAV files through SamplePreviewPlayer and checks the samples that come
// out. A test writes a file to the scratch folder, calls play, which gets the sound ready and says
// whether there is any, and then pulls blocks with mixInto as an audio callback would. Where the
// exact length or pitch matters, setDeviceRate comes before play. The expected levels are the
// file's values times 0.7.
struct SamplePreview : ::testing::Test
{
    SamplePreview() { Plonkwerk::registerAudioFormats (formats); }

    /** Mixes the preview into silence, `block` samples at a time, until it stops (bounded). */
    std::array<std::vector<float>, 2> mixAll (int block = 4096, std::int64_t limit = 10'000'000)
    {
        std::array<std::vector<float>, 2> out;
        std::vector<float> l ((size_t) block), r ((size_t) block);
        // The output grows by whole blocks, so it is usually longer than the preview: 480000
        // samples in blocks of 4096 take 118 blocks, or 483328 samples. The limit ends the loop if
        // the player never reports that it stopped.
        for (std::int64_t done = 0; player.isSounding() && done < limit; done += block)
        {
            // Cleared for each block, so that nothing of the block before is collected a second
            // time.
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            player.mixInto (l.data(), r.data(), block);
            out[0].insert (out[0].end(), l.begin(), l.end());
            out[1].insert (out[1].end(), r.begin(), r.end());
        }
        return out;
    }

    /** The index after the last sample that is not 0. */
    static size_t soundingLength (const std::vector<float>& samples)
    {
        // Trailing zeros are not counted, whether they are padding of the last block or the
        // sound's own end. The tests that need an exact length therefore use files with a constant
        // level.
        size_t end = samples.size();
        while (end > 0 && samples[end - 1] == 0.0f)
            --end;
        return end;
    }

    ScratchFolder scratch;
    juce::AudioFormatManager formats;
    Plonkwerk::SamplePreviewPlayer player;
};

// Different levels on the two channels, so a swap, a sum or an average can be told apart: 0.5 on
// the left, -0.1 on the right, 0.2 for their average.
float dc (int channel, int)
{
    return channel == 0 ? 0.5f : -0.1f;
}
}

TEST_F (SamplePreview, ATwoMinuteFilePlaysItsFirst60SecondsAndStops)
{
    // The device runs at the file's rate, so one file sample gives one output sample and 60 s are
    // exactly 480000.
    player.setDeviceRate (8000.0);
    const auto file = writeBytes (scratch.file ("long.wav"), wavBytes (8000, 1, 8000 * 120, false, [] (int, int) { return 0.25f; }));
    ASSERT_TRUE (player.play (file, formats));
    EXPECT_TRUE (player.isSounding());

    const auto out = mixAll();
    EXPECT_FALSE (player.isSounding());
    EXPECT_EQ (soundingLength (out[0]), (size_t) 8000 * 60);
    // Follows the value through 16-bit storage: 0.25 × 32767 is 8191.75, stored as 8192, read back
    // as 8192 / 32768 = 0.25, and 0.175 after the gain.
    const float expected = 0.7f * (float) std::lround (0.25f * 32767.0f) / 32768.0f;
    EXPECT_NEAR (out[0][1000], expected, 1.0e-6f);
    EXPECT_EQ (out[0][1000], out[1][1000]) << "a mono file sounds on both channels";
}

TEST_F (SamplePreview, A44100HzFileOnA48000HzDeviceKeepsItsPitch)
{
    player.setDeviceRate (48000.0);
    const auto file = writeBytes (scratch.file ("tone.wav"),
                                  wavBytes (44100, 1, 44100, true, [] (int, int i) {
                                      return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / 44100.0);
                                  }));
    ASSERT_TRUE (player.play (file, formats));
    const auto out = mixAll (1000);
    // Has to stop the test when it fails, because the loop below reads up to index 47999.
    ASSERT_GE (out[0].size(), (size_t) 48000);
    EXPECT_LE (soundingLength (out[0]), (size_t) 48000);
    EXPECT_GE (soundingLength (out[0]), (size_t) 47990);

    // 441 Hz is 882 sign changes a second at any rate.
    int crossings = 0;
    // Pitch needs both this count and the length above. The file's own 44100 samples also hold
    // about 882 sign changes, so a file played without conversion would differ in its length.
    for (size_t i = 1; i < 48000; ++i)
        if ((out[0][i - 1] < 0.0f) != (out[0][i] < 0.0f))
            ++crossings;
    EXPECT_NEAR (crossings, 882, 3);
}

TEST_F (SamplePreview, OneOutputChannelHearsTheAverageOfAStereoFile)
{
    player.setDeviceRate (8000.0);
    ASSERT_TRUE (player.play (writeBytes (scratch.file ("stereo.wav"), wavBytes (8000, 2, 800, true, dc)), formats));
    std::vector<float> mono (400, 0.0f);
    // A null right pointer stands for a device with one output channel. The expected value is 0.7
    // × 0.4 × 0.5 = 0.14.
    player.mixInto (mono.data(), nullptr, 400);
    EXPECT_FLOAT_EQ (mono[10], 0.7f * (0.5f - 0.1f) * 0.5f);

    std::vector<float> l (400, 0.0f), r (400, 0.0f);
    // Goes on with the same preview at file sample 400, now with two channels, and takes the
    // remaining 400 of its 800 samples.
    player.mixInto (l.data(), r.data(), 400);
    EXPECT_FLOAT_EQ (l[10], 0.7f * 0.5f);
    EXPECT_FLOAT_EQ (r[10], 0.7f * -0.1f);
}

TEST_F (SamplePreview, FilesThatGiveNoSoundReturnFalseAndLeaveSilence)
{
    const auto good = writeBytes (scratch.file ("good.wav"), wavBytes (8000, 2, 8000, true, dc));
    const auto garbage = scratch.file ("garbage.wav");
    garbage.replaceWithText ("not audio at all");
    const auto empty = writeBytes (scratch.file ("empty.wav"), wavBytes (8000, 1, 0, false, dc));
    // A header that claims a minute at 768 kHz over a file of a few bytes.
    const auto crafted = writeBytes (scratch.file ("crafted.wav"), wavHeader (768000, 2, 16, false, 768000ull * 60));

    const juce::File refused[] = { garbage, empty, crafted, scratch.file ("missing.wav"), scratch.folder, juce::File() };
    for (const auto& file : refused)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        // Something has to be playing before each refused file, or the check that play stopped it
        // would prove nothing.
        ASSERT_TRUE (player.play (good, formats));
        AllocationCounts counts;
        bool started = true;
        {
            // The inner scope ends the counting before the checks run, since they may allocate
            // memory themselves.
            ScopedAllocationCounter counter;
            started = player.play (file, formats);
            counts = counter.counts();
        }
        EXPECT_FALSE (started);
        EXPECT_FALSE (player.isSounding()) << "the preview that played was stopped";
        if (allocationsAreCounted())
        {
            EXPECT_LT (counts.largestBytes, (size_t) 1 << 20) << "sized by the header";
        }

        std::vector<float> l (256, 0.0f), r (256, 0.0f);
        player.mixInto (l.data(), r.data(), 256);
        // A leftover of the good file would give 0.35 - 0.07 = 0.28 here, so the two channels
        // cannot cancel out and hide it.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (l[(size_t) i] + r[(size_t) i], 0.0f);
    }
}

TEST_F (SamplePreview, AfterItsEndThePreviewIsIdleUntilTheNextPlay)
{
    player.setDeviceRate (8000.0);
    const auto file = writeBytes (scratch.file ("short.wav"), wavBytes (8000, 2, 100, true, dc));
    ASSERT_TRUE (player.play (file, formats));
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    // The file's 100 samples end inside this block of 256: index 99 is the last that sounds, the
    // rest stays untouched, and the player is already idle when the call returns.
    player.mixInto (l.data(), r.data(), 256);
    EXPECT_EQ (l[99], 0.35f);
    EXPECT_EQ (l[100], 0.0f);
    EXPECT_FALSE (player.isSounding());

    std::fill (l.begin(), l.end(), 0.0f);
    player.mixInto (l.data(), r.data(), 256);
    EXPECT_EQ (l[0], 0.0f);

    // No stop or reset comes between; a new play alone starts again at the file's first sample.
    ASSERT_TRUE (player.play (file, formats));
    player.mixInto (l.data(), r.data(), 256);
    EXPECT_EQ (l[0], 0.35f);
}

TEST_F (SamplePreview, AFileDeletedAfterThePreviewStartedKeepsSounding)
{
    player.setDeviceRate (8000.0);
    const auto file = writeBytes (scratch.file ("gone.wav"), wavBytes (8000, 2, 8000, true, dc));
    ASSERT_TRUE (player.play (file, formats));
    // Deleted before the first block is mixed, so all 8000 samples must come from what play left
    // in the player.
    ASSERT_TRUE (file.deleteFile());
    const auto out = mixAll (512);
    EXPECT_EQ (soundingLength (out[0]), (size_t) 8000);
}

TEST_F (SamplePreview, PlayAndStopWhileTheAudioThreadMixesNeverTearAPreview)
{
    player.setDeviceRate (8000.0);
    const auto a = writeBytes (scratch.file ("a.wav"), wavBytes (8000, 2, 4000, true, [] (int, int) { return 0.5f; }));
    const auto b = writeBytes (scratch.file ("b.wav"), wavBytes (8000, 2, 4000, true, [] (int, int) { return 0.25f; }));

    std::atomic<bool> done { false };
    std::atomic<int> badSamples { 0 };
    // The thread uses the test's locals by reference, so it must be joined before they go out of
    // scope. It counts bad samples in an atomic, which is read after the join.
    std::thread audio ([&] {
        std::vector<float> l (64), r (64);
        while (! done.load())
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            player.mixInto (l.data(), r.data(), 64);
            // With the gain of 0.7 file a gives 0.35 and file b 0.175, while 0 is right when
            // nothing sounds. Anything else, such as 0.525 for both at once, is a mixture of two
            // previews.
            for (size_t i = 0; i < 64; ++i)
                if (l[i] != 0.0f && l[i] != 0.35f && l[i] != 0.175f)
                    badSamples.fetch_add (1);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_TRUE (player.play (i % 2 == 0 ? a : b, formats));
        // Every third round also stops the preview, and since the files alternate, the stops fall
        // on a and b in turn.
        if (i % 3 == 0)
            player.stop();
    }
    done = true;
    audio.join();
    EXPECT_EQ (badSamples.load(), 0);
}
