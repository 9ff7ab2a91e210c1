// Reading vocal files: every refusal with its message, the channel and sample rules, the
// overview, and headers that claim more than a file can hold.

#include "AllocationCounter.h"
#include "AudioFixtures.h"

#include "processor/files/AudioFormats.h"
#include "processor/files/VocalFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using pk::test::ScratchFolder;

// A format manager with the application's formats already registered. Members are constructed
// before the constructor body runs, so the manager exists by the time it is filled, although it is
// declared below.
struct Formats
{
    Formats() { Plonkwerk::registerAudioFormats (manager); }
    juce::AudioFormatManager manager;
};

// Builds a new format manager for each call and destroys it on return. Callers read the result
// afterwards, so a loaded vocal must not depend on the manager that decoded it.
Plonkwerk::LoadResult load (const juce::File& file)
{
    Formats formats;
    return Plonkwerk::loadVocalFile (file, formats.manager);
}

// The seed is fixed, so each run gets the same bytes and a failure can be repeated. A shorter
// block is the beginning of a longer one.
juce::MemoryBlock junk (int size)
{
    juce::MemoryBlock block ((size_t) size);
    juce::Random random (42);
    for (int i = 0; i < size; ++i)
        static_cast<char*> (block.getData())[i] = (char) random.nextInt (256);
    return block;
}

// Ignores the channel, so all channels are equal. The phase moves 0.01 rad per frame whatever the
// rate, about 76 Hz at 48000 and 1.6 Hz at 1000, with a peak of 0.5.
juce::MemoryBlock sineWav (std::uint32_t rate, int channels, int frames)
{
    return pk::test::wavBytes (rate, channels, frames, false,
                               [] (int, int i) { return 0.5f * std::sin (0.01f * (float) i); });
}

// The header claims the given number of frames while only dataBytesPresent bytes follow it, and
// nothing here makes the two agree. For example, 48000 frames of two 16-bit channels claim 192000
// bytes, of which a test may supply 1000. The RF64 form is for claims whose byte count doesn't fit
// RIFF's 32-bit size fields, such as 2^40 frames.
juce::MemoryBlock headerOnly (std::uint32_t rate, int channels, int bits, bool isFloat, std::uint64_t frames,
                              int dataBytesPresent, bool rf64 = false)
{
    auto block = pk::test::wavHeader (rate, channels, bits, isFloat, frames, rf64);
    block.append (junk (dataBytesPresent).getData(), (size_t) dataBytesPresent);
    return block;
}
}

//==============================================================================
struct RefusalCase
{
    const char* what;
    const char* fileName; // empty: the empty path
    // Puts the case's file or folder on disk. An empty function means there is nothing to make.
    std::function<void (const juce::File&)> make;
    // The whole error text, compared exactly, including the file name.
    const char* message;
};

TEST (VocalFile, EveryRefusalHasItsMessageWithTheFileName)
{
    ScratchFolder scratch;
    // The returned writer captures the block by value because it runs later, in the loop below,
    // when the temporary block passed in here is gone. A reference would dangle.
    const auto bytes = [] (juce::MemoryBlock b) { return [b] (const juce::File& f) { pk::test::writeBytes (f, b); }; };

    // Several rows sit just beside a limit. 300001 frames at 1000 Hz last 300.001 s, and 768001 Hz
    // is one above a rate that "liar.wav" gets past: its 200 s are within the length limit, so
    // only the missing data stops it. "talk.xyz" holds a proper WAV, which shows that content
    // doesn't rescue an unknown extension, and "talk.M4A" shows that capitals in the extension
    // make no difference.
    const RefusalCase cases[] = {
        { "the empty path", "", {}, "Can't find " },
        { "a missing file", "gone.wav", [] (const juce::File&) {}, "Can't find gone.wav" },
        { "a folder", "voice.wav", [] (const juce::File& f) { f.createDirectory(); }, "Can't find voice.wav" },
        { "an M4A file", "talk.M4A", bytes (junk (2000)),
          "talk.M4A: M4A isn't supported yet. Please convert it to WAV or MP3" },
        { "an AAC file", "clip.aac", bytes (junk (2000)),
          "clip.aac: M4A isn't supported yet. Please convert it to WAV or MP3" },
        { "an MP4 file", "movie.mp4", bytes (junk (2000)),
          "movie.mp4: M4A isn't supported yet. Please convert it to WAV or MP3" },
        { "an unknown extension", "talk.xyz", bytes (sineWav (48000, 1, 4800)), "talk.xyz isn't a readable audio file" },
        { "junk named .wav", "noise.wav", bytes (junk (5000)), "noise.wav isn't a readable audio file" },
        { "a zero-length file", "nothing.wav", bytes ({}), "nothing.wav isn't a readable audio file" },
        { "no frames", "empty.wav", bytes (sineWav (48000, 2, 0)), "empty.wav has no audio in it" },
        // JUCE's WAV reader itself refuses a header without a rate or without channels.
        { "a rate of 0", "norate.wav", bytes (headerOnly (0, 1, 16, false, 100, 200)),
          "norate.wav isn't a readable audio file" },
        { "no channels", "nochannels.wav", bytes (headerOnly (48000, 0, 16, false, 100, 200)),
          "nochannels.wav isn't a readable audio file" },
        { "one sample over 300 s", "long.wav", bytes (sineWav (1000, 1, 300001)),
          "long.wav is over 5 minutes; Plonkwerk is made for short drops" },
        { "a truncated file", "cut.wav", bytes (headerOnly (48000, 2, 16, false, 48000, 1000)),
          "cut.wav couldn't be decoded; it may be damaged" },
        { "a rate of 2 000 000 000 Hz", "fast.wav", bytes (headerOnly (2000000000u, 1, 16, false, 1000, 2000)),
          "fast.wav isn't a readable audio file" },
        { "a rate just above 768 kHz", "ultra.wav", bytes (headerOnly (768001u, 1, 16, false, 1000, 2000)),
          "ultra.wav isn't a readable audio file" },
        { "2^40 frames", "huge.wav", bytes (headerOnly (48000, 1, 16, false, 1ull << 40, 2000, true)),
          "huge.wav is over 5 minutes; Plonkwerk is made for short drops" },
        { "200 s at 768 kHz in 1 kB", "liar.wav", bytes (headerOnly (768000u, 2, 32, true, 768000ull * 200, 1000)),
          "liar.wav couldn't be decoded; it may be damaged" },
    };

    for (const auto& c : cases)
    {
        // A default juce::File has an empty path and so an empty name, which is why that case's
        // expected message ends in a space.
        const auto file = juce::String (c.fileName).isEmpty() ? juce::File() : scratch.file (c.fileName);
        if (c.make)
            c.make (file);
        const auto result = load (file);
        EXPECT_EQ (result.vocal, nullptr) << c.what;
        EXPECT_EQ (result.error, juce::String (c.message)) << c.what;
    }
}

TEST (VocalFile, CraftedHeadersAreRefusedQuicklyWithoutALargeAllocation)
{
    ScratchFolder scratch;
    // Two of these claims are short in seconds, so a length limit alone would let them pass: 2^30
    // frames at 2 000 000 000 Hz last about 0.54 s, and 2^40 frames at 0xfffffff0 Hz about 256 s.
    // The last case lies exactly on both limits and claims about 1.8 GB of samples.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "2 000 000 000 Hz", headerOnly (2000000000u, 2, 16, false, 1u << 30, 4000) },
        { "2^40 frames", headerOnly (48000, 2, 16, false, 1ull << 40, 4000, true) },
        { "2^40 frames at 4 GHz", headerOnly (0xfffffff0u, 2, 16, false, 1ull << 40, 4000, true) },
        { "300 s at 768 kHz in 4 kB", headerOnly (768000, 2, 32, true, 768000ull * 300, 4000) },
    };

    // Built once and outside the measured part, so registering formats adds neither time nor
    // allocations. That is why this test doesn't go through load().
    Formats formats;
    for (const auto& c : cases)
    {
        const auto file = pk::test::writeBytes (scratch.file ("crafted.wav"), c.bytes);
        const double startMs = juce::Time::getMillisecondCounterHiRes();
        pk::test::ScopedAllocationCounter counter;
        const auto result = Plonkwerk::loadVocalFile (file, formats.manager);
        // Read straight after the load, before the expectations below can allocate strings of
        // their own.
        const auto largest = counter.counts().largestBytes;
        const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;

        EXPECT_EQ (result.vocal, nullptr) << c.what;
        // Only the beginning is checked, since the cases end in different refusals. The space
        // after the name still rules out "Can't find crafted.wav" and the M4A message, which has a
        // colon there.
        EXPECT_TRUE (result.error.startsWith ("crafted.wav ")) << c.what << ": " << result.error;
        if (pk::test::allocationsAreCounted()) // a sanitizer's allocator would refuse a huge request itself
        {
            // The limit is 1 MiB, far below the gigabytes the headers claim, so a buffer sized
            // from the header would fail here.
            EXPECT_LT (largest, (std::size_t) 1 << 20) << c.what;
        }
        EXPECT_LT (elapsedMs, 500.0) << c.what;
    }
}

// The limit itself is allowed: 300000 frames at 1000 Hz are exactly 300 s, one frame fewer than
// the refused "long.wav". The low rate keeps the file small.
TEST (VocalFile, ExactlyThreeHundredSecondsLoads)
{
    ScratchFolder scratch;
    const auto result = load (pk::test::writeBytes (scratch.file ("limit.wav"), sineWav (1000, 1, 300000)));
    ASSERT_NE (result.vocal, nullptr) << result.error;
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_DOUBLE_EQ (result.vocal->lengthSeconds, 300.0);
    EXPECT_EQ (result.vocal->samples.getNumSamples(), 300000);
}

TEST (VocalFile, ChannelsOfTheSource)
{
    ScratchFolder scratch;
    // Each channel has its own range, 0.10 to 0.16 for channel 0 and 0.20 to 0.26 for channel 1,
    // so a value tells which channel it came from. The cycle of seven frames exposes a shift in
    // time.
    const auto value = [] (int ch, int i) { return (float) (ch + 1) * 0.1f + (float) (i % 7) * 0.01f; };

    struct Case
    {
        int sourceChannels;
        int expectedSecondChannelFrom; // which source channel channel 1 of the vocal holds
    };
    // Mono is copied to both sides, stereo is kept, and of four channels the first two are kept.
    for (const auto c : { Case { 1, 0 }, Case { 2, 1 }, Case { 4, 1 } })
    {
        const auto file = pk::test::writeBytes (scratch.file (juce::String (c.sourceChannels) + "ch.wav"),
                                                pk::test::wavBytes (44100, c.sourceChannels, 500, true, value));
        const auto result = load (file);
        ASSERT_NE (result.vocal, nullptr) << result.error;
        const auto& v = *result.vocal;
        // This is the channel count of the source, 1 or 4 for instance, while the sample buffer
        // has two channels in each case.
        EXPECT_EQ (v.numChannels, c.sourceChannels);
        EXPECT_EQ (v.source, file);
        EXPECT_DOUBLE_EQ (v.sampleRate, 44100.0);
        EXPECT_DOUBLE_EQ (v.lengthSeconds, 500.0 / 44100.0);
        ASSERT_EQ (v.samples.getNumChannels(), 2);
        ASSERT_EQ (v.samples.getNumSamples(), 500);
        for (int i = 0; i < 500; ++i)
        {
            // Exact equality is possible because the samples are written as floats and no rate
            // conversion or scaling comes between.
            ASSERT_EQ (v.samples.getSample (0, i), value (0, i)) << c.sourceChannels << " channels, sample " << i;
            ASSERT_EQ (v.samples.getSample (1, i), value (c.expectedSecondChannelFrom, i))
                << c.sourceChannels << " channels, sample " << i;
        }
        // These fields stay empty for a vocal loaded from an ordinary file.
        EXPECT_TRUE (v.takeId.isEmpty());
        EXPECT_EQ (v.flac, nullptr);
        EXPECT_TRUE (v.takeFile.isEmpty());
    }
}

TEST (VocalFile, NonFiniteSamplesBecomeZero)
{
    ScratchFolder scratch;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Frame 3 is NaN on the left only and 0.25 on the right, so the test can tell replacing one
    // sample from silencing the whole frame.
    const auto value = [=] (int ch, int i) {
        if (i == 3)
            return ch == 0 ? nan : 0.25f;
        if (i == 4)
            return inf;
        if (i == 5)
            return -inf;
        return 0.125f;
    };
    const auto result = load (pk::test::writeBytes (scratch.file ("bad.wav"), pk::test::wavBytes (48000, 2, 8, true, value)));
    ASSERT_NE (result.vocal, nullptr) << result.error;
    const auto& s = result.vocal->samples;
    // Infinities become 0 as well, rather than being clamped to full scale.
    const float expectedLeft[] = { 0.125f, 0.125f, 0.125f, 0.0f, 0.0f, 0.0f, 0.125f, 0.125f };
    const float expectedRight[] = { 0.125f, 0.125f, 0.125f, 0.25f, 0.0f, 0.0f, 0.125f, 0.125f };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (s.getSample (0, i), expectedLeft[i]) << i;
        EXPECT_EQ (s.getSample (1, i), expectedRight[i]) << i;
    }
}

TEST (VocalFile, OverviewBucketsCoverEverySampleAndContainZero)
{
    // Ten samples: each of the 1024 buckets covers the one sample floor(10 i / 1024).
    juce::AudioBuffer<float> tiny (1, 10);
    for (int i = 0; i < 10; ++i)
        tiny.setSample (0, i, (float) (i - 5) * 0.1f);
    const auto overview = Plonkwerk::computeOverview (tiny);
    ASSERT_EQ (overview.size(), 1024u);
    for (int i = 0; i < 1024; ++i)
    {
        // Buckets 0 to 102 read sample 0, and bucket 103 is the first to read sample 1, as 1030 /
        // 1024 rounds down to 1.
        const float v = tiny.getSample (0, (int) ((10LL * i) / 1024));
        // Each pair is a minimum and a maximum widened to include 0: a sample of -0.5 gives (-0.5,
        // 0), and one of 0.4 gives (0, 0.4).
        EXPECT_EQ (overview[(size_t) i].first, juce::jmin (0.0f, v)) << i;
        EXPECT_EQ (overview[(size_t) i].second, juce::jmax (0.0f, v)) << i;
    }

    // 2048 samples on two channels: bucket i spans samples 2i and 2i+1 of both channels.
    juce::AudioBuffer<float> wide (2, 2048);
    for (int i = 0; i < 2048; ++i)
    {
        wide.setSample (0, i, 0.5f + (float) i / 8192.0f);  // all positive
        wide.setSample (1, i, -0.5f - (float) i / 8192.0f); // all negative
    }
    const auto both = Plonkwerk::computeOverview (wide);
    ASSERT_EQ (both.size(), 1024u);
    for (int i = 0; i < 1024; ++i)
    {
        // Magnitudes grow with the index, so the second sample of each bucket is the extreme one.
        // The minimum comes from channel 1 and the maximum from channel 0, which shows that both
        // channels feed one pair.
        EXPECT_EQ (both[(size_t) i].first, wide.getSample (1, 2 * i + 1)) << i;
        EXPECT_EQ (both[(size_t) i].second, wide.getSample (0, 2 * i + 1)) << i;
    }

    // No samples give an empty overview, not 1024 pairs of zeros.
    EXPECT_TRUE (Plonkwerk::computeOverview (juce::AudioBuffer<float> (2, 0)).empty());
}

TEST (VocalFile, ALoadedVocalCarriesItsOverview)
{
    ScratchFolder scratch;
    const auto result = load (pk::test::writeBytes (scratch.file ("sine.wav"), sineWav (48000, 1, 48000)));
    ASSERT_NE (result.vocal, nullptr) << result.error;
    // The stored overview must match the samples as finally held, after any change made while
    // loading.
    EXPECT_EQ (result.vocal->overview, Plonkwerk::computeOverview (result.vocal->samples));
    EXPECT_EQ (result.vocal->overview.size(), 1024u);
}
