// Mic takes: FLAC bytes in memory, decoding them back, and the WAV file in the takes folder.

#include "AudioFixtures.h"

#include "processor/PlatformPaths.h"
#include "processor/files/TakeAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using pk::test::ScratchFolder;

// The value function gets the channel as well as the index, so one call can build channels that
// match, differ in a single sample, or hold a NaN on one side only.
juce::AudioBuffer<float> take (int channels, int length, const pk::test::SampleFunction& value)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, value (ch, i));
    return b;
}

// Opens the FLAC bytes afresh and asks the stream itself, so the count does not depend on what the
// vocal says about itself. Bytes that cannot be opened give -1, which matches no expected count.
int storedChannels (const juce::MemoryBlock& flac)
{
    juce::FlacAudioFormat format;
    // The input stream only refers to the block (false means no copy), so the bytes must outlive
    // the reader. The reader owns the stream, and the final true deletes it if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (flac, false), true));
    return reader == nullptr ? -1 : (int) reader->numChannels;
}

// A 24-bit value, exactly representable in a float and in the stream.
float step24 (int k)
{
    // 8388608 is 2 to the power 23. Dividing by a power of two only changes the exponent, so
    // 4194304 gives exactly 0.5 and later checks can use equality instead of a tolerance.
    return (float) k / 8388608.0f;
}
}

TEST (TakeAudio, IdenticalChannelsAreStoredOnce)
{
    // Steps through the range -1000000 to 999999: index 0 gives -1000000, index 1 gives -992081.
    // The largest product, 4799 * 7919, is about 38 million and fits an int.
    const auto same = [] (int, int i) { return step24 ((i * 7919) % 2000000 - 1000000); };
    const struct
    {
        const char* what;
        juce::AudioBuffer<float> recorded;
        // The channel count expected in the stream and in numChannels. The vocal's sample buffer
        // has two channels whatever this number is.
        int stored;
    } cases[] = {
        { "one channel", take (1, 4800, same), 1 },
        { "two identical channels", take (2, 4800, same), 1 },
        { "channels differing in one sample",
          take (2, 4800, [&] (int ch, int i) { return ch == 1 && i == 4000 ? 0.5f : same (ch, i); }), 2 },
        { "a NaN in one channel",
          take (2, 4800, [&] (int ch, int i) { return ch == 0 && i == 10 ? std::numeric_limits<float>::quiet_NaN() : same (ch, i); }),
          2 },
    };

    for (const auto& c : cases)
    {
        const auto result = Plonkwerk::encodeTakeFlac (c.recorded, 48000.0, "id-1", "Mic take");
        ASSERT_NE (result.vocal, nullptr) << c.what << ": " << result.error;
        const auto& v = *result.vocal;
        ASSERT_NE (v.flac, nullptr);
        EXPECT_EQ (storedChannels (*v.flac), c.stored) << c.what;
        EXPECT_EQ (v.numChannels, c.stored) << c.what;
        ASSERT_EQ (v.samples.getNumChannels(), 2);
        ASSERT_EQ (v.samples.getNumSamples(), 4800);
        for (int i = 0; i < 4800; ++i)
        {
            // With one stored channel both sides of the vocal must equal recorded channel 0. With
            // two, the right side is compared with recorded channel 1.
            const int secondSource = c.stored == 2 ? 1 : 0;
            const float left = c.recorded.getSample (0, i), right = c.recorded.getSample (juce::jmin (secondSource, c.recorded.getNumChannels() - 1), i);
            // A NaN is unequal even to itself, so the expected value is replaced by the zero that
            // is stored in its place. The NaN case still needs two channels, because the other
            // side holds -920810 steps at index 10.
            ASSERT_EQ (v.samples.getSample (0, i), std::isfinite (left) ? left : 0.0f) << c.what << " " << i;
            ASSERT_EQ (v.samples.getSample (1, i), std::isfinite (right) ? right : 0.0f) << c.what << " " << i;
        }
    }
}

TEST (TakeAudio, TheVocalHoldsTheDecodedTwentyFourBitSamples)
{
    // Values between the 24-bit steps come back on a step: the vocal is what the FLAC keeps.
    const auto recorded = take (2, 2000, [] (int ch, int i) { return 0.3f * std::sin (0.013f * (float) i + (float) ch); });
    const auto result = Plonkwerk::encodeTakeFlac (recorded, 44100.0, "abc", "Take");
    ASSERT_NE (result.vocal, nullptr) << result.error;
    const auto& v = *result.vocal;
    EXPECT_DOUBLE_EQ (v.sampleRate, 44100.0);
    EXPECT_EQ (v.samples.getNumSamples(), 2000);
    EXPECT_DOUBLE_EQ (v.lengthSeconds, 2000.0 / 44100.0);
    EXPECT_EQ (v.takeId, "abc");
    EXPECT_EQ (v.takeName, "Take");
    // Encoding alone writes no file, so both file fields stay empty. A path is added afterwards,
    // through withTakeFile.
    EXPECT_EQ (v.source, juce::File());
    EXPECT_TRUE (v.takeFile.isEmpty());
    EXPECT_EQ (v.overview.size(), 1024u);

    // Counts samples that the encoding changed. Were it zero, the input would have been on 24-bit
    // steps already and the step check below would prove nothing.
    int differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
        {
            const float decoded = v.samples.getSample (ch, i);
            // Scaling to whole steps, rounding and scaling back leaves a value unchanged only if
            // it was on a step. Below 0.5 a float is finer than a 24-bit step, so the 0.3
            // amplitude leaves room for values in between.
            const float stepped = std::round (decoded * 8388608.0f) / 8388608.0f;
            ASSERT_EQ (decoded, stepped) << "not on a 24-bit step at " << i;
            // One whole step of tolerance accepts rounding to the nearest step as well as cutting
            // down to the one below.
            ASSERT_NEAR (decoded, recorded.getSample (ch, i), 1.0f / 8388608.0f);
            differing += decoded != recorded.getSample (ch, i) ? 1 : 0;
        }
    EXPECT_GT (differing, 0);

    // Decoding the same bytes again gives the same vocal.
    const auto again = Plonkwerk::decodeTakeFlac (v.flac, "abc", "Take");
    ASSERT_NE (again.vocal, nullptr);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (again.vocal->samples.getSample (ch, i), v.samples.getSample (ch, i));
}

TEST (TakeAudio, NonFiniteSamplesAreStoredAsZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Only indices 5 and 6 are not finite. The others run from 1000 to 64000 steps and are never
    // zero, so a neighbour wrongly set to zero would show.
    const auto recorded = take (2, 64, [&] (int ch, int i) {
        if (i == 5)
            return std::numeric_limits<float>::quiet_NaN();
        if (i == 6)
            return ch == 0 ? inf : -inf;
        return step24 (1000 * (i + 1));
    });
    const auto result = Plonkwerk::encodeTakeFlac (recorded, 48000.0, "x", "y");
    ASSERT_NE (result.vocal, nullptr) << result.error;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (result.vocal->samples.getSample (ch, i), (i == 5 || i == 6) ? 0.0f : step24 (1000 * (i + 1)))
                << ch << " " << i;
}

TEST (TakeAudio, RefusalsAndTheirMessages)
{
    const auto someTake = take (1, 100, [] (int, int) { return 0.1f; });
    EXPECT_EQ (Plonkwerk::encodeTakeFlac (juce::AudioBuffer<float> (2, 0), 48000.0, "a", "b").error, "The recording is empty");
    EXPECT_EQ (Plonkwerk::encodeTakeFlac (juce::AudioBuffer<float> (0, 0), 48000.0, "a", "b").error, "The recording is empty");
    EXPECT_EQ (Plonkwerk::encodeTakeFlac (someTake, 0.0, "a", "b").error, "The recording is empty");
    // A NaN rate makes every ordered comparison false, so a plain test for "zero or less" would
    // let it through.
    EXPECT_EQ (Plonkwerk::encodeTakeFlac (someTake, std::nan (""), "a", "b").error, "The recording is empty");

    // A null pointer or an empty block counts as missing. Bytes that are there but cannot be used
    // count as damaged.
    const juce::String missing ("The recording saved with this project is missing");
    const juce::String damaged ("The recording saved with this project is damaged");
    EXPECT_EQ (Plonkwerk::decodeTakeFlac (nullptr, "a", "b").error, missing);
    EXPECT_EQ (Plonkwerk::decodeTakeFlac (std::make_shared<const juce::MemoryBlock>(), "a", "b").error, missing);

    juce::MemoryBlock junk (3000, true);
    // The fixed seed gives the same junk on each run.
    juce::Random random (7);
    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) random.nextInt (256);
    EXPECT_EQ (Plonkwerk::decodeTakeFlac (std::make_shared<const juce::MemoryBlock> (junk), "a", "b").error, damaged);

    // A real FLAC stream of 301 s (silence at 8 kHz keeps it small), and one of exactly 300 s.
    ScratchFolder scratch;
    // The two lengths pin the limit from both sides: 2400000 samples at 8 kHz are accepted and
    // 2408000 are refused.
    for (const int seconds : { 301, 300 })
    {
        const auto file = pk::test::writeFlac (scratch.file ("long.flac"), 8000.0, 1, 8000 * seconds, 24,
                                               [] (int, int) { return 0.0f; });
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto result = Plonkwerk::decodeTakeFlac (std::make_shared<const juce::MemoryBlock> (bytes), "a", "b");
        if (seconds == 301)
            EXPECT_EQ (result.error, damaged);
        else
            EXPECT_NE (result.vocal, nullptr) << result.error;
    }

    // The first bytes of a stream: its header survives, its audio does not.
    const auto good = Plonkwerk::encodeTakeFlac (take (1, 48000, [] (int, int i) { return 0.4f * std::sin (0.05f * (float) i); }),
                                                 48000.0, "a", "b");
    ASSERT_NE (good.vocal, nullptr);
    // The new block copies its 30 bytes, so the good take stays whole.
    auto cut = std::make_shared<juce::MemoryBlock> (good.vocal->flac->getData(), 30);
    EXPECT_EQ (Plonkwerk::decodeTakeFlac (cut, "a", "b").error, damaged);
}

TEST (TakeAudio, WavFilesAreNamedAfterTheTakeInTheirFolder)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("Music").getChildFile ("Plonkwerk").getChildFile ("Vocals");
    // None of the nested folders exist yet, so the first save has to create them.
    ASSERT_FALSE (folder.exists());

    const auto made = Plonkwerk::encodeTakeFlac (take (1, 4800, [] (int, int i) { return step24 (i * 100); }), 48000.0, "id", "");
    ASSERT_NE (made.vocal, nullptr);
    auto vocal = *made.vocal;

    // The order matters, since each case leaves its file for the next ones. "Mic take (2)" finds 2
    // and 3 taken by earlier cases and becomes 4.
    const struct
    {
        const char* name;
        const char* expectedFile;
    } cases[] = {
        { "", "Mic take.wav" },
        { "", "Mic take (2).wav" },
        { "Mic take", "Mic take (3).wav" },
        { "a/b:c", "abc.wav" },
        { "  spaced out  ", "spaced out.wav" },
        { "Mic take (2)", "Mic take (4).wav" }, // counts on from a number in brackets
        { "Take (x)", "Take (x).wav" },
    };
    for (const auto& c : cases)
    {
        vocal.takeName = c.name;
        const auto path = Plonkwerk::saveTakeWav (vocal, folder);
        EXPECT_EQ (Plonkwerk::fileNameOf (path), c.expectedFile);
        EXPECT_EQ (juce::File (path).getParentDirectory(), folder);
        EXPECT_TRUE (juce::File (path).existsAsFile());
    }

    // The file holds the take: 24-bit, its rate, its channel count, its samples.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (folder.getChildFile ("Mic take.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    // The file follows the stored channel count, not the two channels of the sample buffer.
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 48000.0);
    juce::AudioBuffer<float> back (1, 4800);
    ASSERT_TRUE (reader->read (&back, 0, 4800, 0, true, false));
    // Equality holds because every sample is a whole number of 24-bit steps, which the file keeps
    // without loss.
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (back.getSample (0, i), vocal.samples.getSample (0, i));

    // Nothing is written into the empty folder, or where a file stands in the folder's place.
    EXPECT_TRUE (Plonkwerk::saveTakeWav (vocal, juce::File()).isEmpty());
    const auto blocker = pk::test::writeBytes (scratch.file ("notAFolder"), juce::MemoryBlock (4, true));
    EXPECT_TRUE (Plonkwerk::saveTakeWav (vocal, blocker).isEmpty());
    // Nothing is left of this name once the slashes are dropped. Unlike an empty name, it does not
    // fall back to "Mic take" but is refused with an empty path.
    vocal.takeName = "///";
    EXPECT_TRUE (Plonkwerk::saveTakeWav (vocal, folder).isEmpty());
}

TEST (TakeAudio, WithTakeFileCopiesTheVocal)
{
    const auto made = Plonkwerk::encodeTakeFlac (take (2, 100, [] (int ch, int) { return ch * 0.25f; }), 48000.0, "id", "n");
    ASSERT_NE (made.vocal, nullptr);
    const auto withFile = Plonkwerk::withTakeFile (made, "/somewhere/n.wav");
    ASSERT_NE (withFile.vocal, nullptr);
    // The original vocal must stay untouched, so the path goes into a new object. The FLAC bytes
    // are shared: the check on flac below compares pointers, not contents.
    EXPECT_NE (withFile.vocal, made.vocal);
    EXPECT_EQ (withFile.vocal->takeFile, "/somewhere/n.wav");
    EXPECT_TRUE (made.vocal->takeFile.isEmpty());
    EXPECT_EQ (withFile.vocal->flac, made.vocal->flac);
    EXPECT_EQ (withFile.vocal->takeId, "id");

    // A failed result passes through with its message, so a caller can chain the steps and look at
    // the error once at the end.
    const Plonkwerk::LoadResult failed { nullptr, "The recording is empty" };
    const auto passed = Plonkwerk::withTakeFile (failed, "/x.wav");
    EXPECT_EQ (passed.vocal, nullptr);
    EXPECT_EQ (passed.error, "The recording is empty");
}

TEST (TakeAudio, TakesFolderAndTakeNames)
{
    EXPECT_EQ (Plonkwerk::defaultTakesFolder(), Plonkwerk::musicFolder().getChildFile ("Plonkwerk").getChildFile ("Vocals"));
    const juce::Time when (2024, 2, 9, 7, 5, 3, 0, true); // 9 March 2024 (months count from 0)
    // The time is parted by dots because a colon would be dropped from the file name, as in the
    // "a/b:c" case.
    EXPECT_EQ (Plonkwerk::takeNameAt (when), "Mic take 2024-03-09 07.05.03");
}
