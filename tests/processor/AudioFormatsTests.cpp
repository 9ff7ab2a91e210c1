// The formats every reader gets, and Opus files read through our own reader.

#include "AudioFixtures.h"
#include "FrequencyProbe.h"

#include "processor/files/AudioFormats.h"
#include "processor/files/VocalFile.h"

#include <gtest/gtest.h>

#include <opusenc.h>

#include <cmath>
#include <numbers>

namespace
{
using pk::test::ScratchFolder;

/** Encodes interleaved float samples at `inputRate` into an Ogg Opus file with libopusenc. */
bool writeOpus (const juce::File& file, int channels, int inputRate, const std::vector<float>& interleaved)
{
    // The encoder takes its own copy of the comments, so they are released here at the end whether
    // or not the encoder could be made.
    auto* comments = ope_comments_create();
    int error = 0;
    // The 0 is the channel mapping family for mono and stereo, so this helper doesn't serve more
    // than two channels.
    auto* encoder = ope_encoder_create_file (file.getFullPathName().toRawUTF8(), comments, inputRate, channels, 0, &error);
    bool ok = encoder != nullptr && error == OPE_OK;
    // The count passed is in samples per channel, hence the division by channels. Draining writes
    // out what the encoder still holds; without it the end of the stream would be missing.
    if (ok)
        ok = ope_encoder_write_float (encoder, interleaved.data(), (int) interleaved.size() / channels) == OPE_OK
            && ope_encoder_drain (encoder) == OPE_OK;
    if (encoder != nullptr)
        ope_encoder_destroy (encoder);
    ope_comments_destroy (comments);
    return ok;
}

// Frame i of channel ch is at i * channels + ch, so in stereo the right sample of frame 3 is at 7.
// The right channel has half the amplitude of the left, which lets a test tell them apart.
std::vector<float> interleavedSine (int channels, int frames, double rate, double hz)
{
    std::vector<float> v ((size_t) (channels * frames));
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            v[(size_t) (i * channels + ch)] = (float) ((ch == 0 ? 0.5 : 0.25) * std::sin (2.0 * std::numbers::pi * hz * i / rate));
    return v;
}

std::vector<float> channelOf (const juce::AudioBuffer<float>& b, int ch)
{
    return { b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples() };
}
}

TEST (AudioFormats, EveryReaderGetsTheBasicFormatsAndOpus)
{
    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);
    const struct
    {
        const char* extension;
        const char* format;
    } cases[] = { { ".wav", "WAV file" }, { ".aiff", "AIFF file" }, { ".flac", "FLAC file" }, { ".ogg", "Ogg-Vorbis file" }, { ".mp3", "MP3 file" }, { ".opus", "Opus file" } };
    for (const auto& c : cases)
    {
        auto* format = formats.findFormatForFileExtension (c.extension);
        ASSERT_NE (format, nullptr) << c.extension;
        EXPECT_EQ (format->getFormatName(), c.format) << c.extension;
    }

    // The processor's own manager is set up the same way.
    PlonkwerkAudioProcessor processor;
    // Comparing the counts would reveal a format registered in one place and not in the other.
    EXPECT_EQ (processor.formatManager.getNumKnownFormats(), formats.getNumKnownFormats());
    EXPECT_NE (processor.formatManager.findFormatForFileExtension (".opus"), nullptr);
}

TEST (AudioFormats, AnOpusFileLoadsAsAVocalWithItsLengthAndRate)
{
    ScratchFolder scratch;
    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);

    const struct
    {
        const char* name;
        int channels;
        int inputRate;
        int frames;
    } cases[] = {
        { "stereo.opus", 2, 48000, 72000 }, // 1.5 s
        { "mono.opus", 1, 48000, 24000 },
        { "opus-in.ogg", 2, 48000, 9600 }, // the Vorbis reader refuses it; ours takes it
    };
    for (const auto& c : cases)
    {
        const auto file = scratch.file (c.name);
        // The sine is encoded at a known 440 Hz, so a wrong rate or a mix-up of interleaved
        // channels would show in the frequency and level checks below.
        ASSERT_TRUE (writeOpus (file, c.channels, c.inputRate, interleavedSine (c.channels, c.frames, c.inputRate, 440.0)));

        const auto result = Plonkwerk::loadVocalFile (file, formats);
        ASSERT_NE (result.vocal, nullptr) << c.name << ": " << result.error;
        const auto& v = *result.vocal;
        EXPECT_DOUBLE_EQ (v.sampleRate, 48000.0) << c.name;
        EXPECT_EQ (v.numChannels, c.channels) << c.name;
        // The count must be exact: the samples that Opus adds before and after the audio may not
        // appear in the vocal or lengthen it.
        EXPECT_EQ (v.samples.getNumSamples(), c.frames) << c.name;
        EXPECT_DOUBLE_EQ (v.lengthSeconds, c.frames / 48000.0) << c.name;

        // The second channel is read for mono files too: the vocal then reports one channel, but
        // its buffer holds the same signal in both.
        const auto left = channelOf (v.samples, 0), right = channelOf (v.samples, 1);
        // Leaves out 2000 samples at both ends, where a lossy codec is least accurate. The
        // shortest case, 9600 frames, still has 5600 samples or about 51 periods of 440 Hz.
        const auto from = (std::size_t) 2000, to = (std::size_t) c.frames - 2000;
        EXPECT_NEAR (pk::drop::fxtest::dominantFrequency (left, 48000.0, 400.0, 480.0, from, to), 440.0, 0.5) << c.name;
        const double expectedRatio = c.channels == 2 ? 0.5 : 1.0; // the right channel is half as loud
        // A ratio of the two channels cancels level changes that the codec makes to both, so 0.25
        // / 0.5 = 0.5 holds within 0.05 for stereo.
        const double ratio = pk::drop::fxtest::levelAt (right, 440.0, 48000.0, from, to)
            / pk::drop::fxtest::levelAt (left, 440.0, 48000.0, from, to);
        EXPECT_NEAR (ratio, expectedRatio, 0.05) << c.name;
    }
}

TEST (AudioFormats, OpusReadsFromAnyPlaceInTheStream)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("seek.opus");
    ASSERT_TRUE (writeOpus (file, 1, 48000, interleavedSine (1, 48000, 48000.0, 200.0)));

    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, 48000);

    juce::AudioBuffer<float> whole (1, 48000), part (1, 1000);
    // One pass over the whole stream is the reference for the reads below, which go through the
    // same reader and make it jump forwards and back.
    ASSERT_TRUE (reader->read (&whole, 0, 48000, 0, true, false));
    // After a jump the decoder reaches this place with a different history than in a straight
    // read, so the comparison below allows 1e-5 instead of asking for equality.
    ASSERT_TRUE (reader->read (&part, 0, 1000, 30000, true, false));
    // A read that starts in the middle gives the samples of a read from the start.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (part.getSample (0, i), whole.getSample (0, 30000 + i), 1e-5f) << i;

    // The reader last stood at 31000, so this read has to go back. From the very start the decoder
    // begins afresh, and the samples must be identical.
    juce::AudioBuffer<float> start (1, 300);
    ASSERT_TRUE (reader->read (&start, 0, 300, 0, true, false));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (start.getSample (0, i), whole.getSample (0, i)) << i;

    // Reading past the end gives silence there.
    juce::AudioBuffer<float> over (1, 500);
    // 47800 + 200 = 48000 is the end, so indices 200 to 499 lie past it. The read still succeeds
    // and fills them with zeros.
    ASSERT_TRUE (reader->read (&over, 0, 500, 47800, true, false));
    for (int i = 200; i < 500; ++i)
        ASSERT_EQ (over.getSample (0, i), 0.0f);
}

TEST (AudioFormats, JunkNamedOpusIsRefused)
{
    ScratchFolder scratch;
    juce::MemoryBlock junk (4000, true);
    // A fixed seed, so the same bytes are refused on every run.
    juce::Random random (3);
    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) random.nextInt (256);
    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);
    const auto result = Plonkwerk::loadVocalFile (pk::test::writeBytes (scratch.file ("noise.opus"), junk), formats);
    EXPECT_EQ (result.vocal, nullptr);
    // The message has the file's name without its folder.
    EXPECT_EQ (result.error, "noise.opus isn't a readable audio file");
}
