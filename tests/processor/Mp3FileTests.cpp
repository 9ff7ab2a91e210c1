// The MP3 file that libmp3lame writes: every frame MPEG-1 Layer III at 320 kbit/s and the export
// rate, LAME's tag with the encoder delay and padding, and JUCE's MP3 reader decoding it to the
// drop's length and sound; and the encoder layer's own failures, each naming its step and code.

#include "ExportFixture.h"

#include "processor/files/AudioFormats.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
using namespace pk::test;

/** One MPEG audio frame header. */
struct FrameHeader
{
    bool valid = false;
    int version = 0; // 3: MPEG-1
    int layer = 0;   // 1: Layer III
    int bitrateKbps = 0;
    int sampleRate = 0;
    int bytes = 0;
};

FrameHeader frameAt (const juce::MemoryBlock& file, size_t at)
{
    FrameHeader h;
    if (at + 4 > file.getSize())
        return h;
    const auto* b = static_cast<const unsigned char*> (file.getData()) + at;
    if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
        return h;
    h.version = (b[1] >> 3) & 3;
    h.layer = (b[1] >> 1) & 3;
    static const int mpeg1Layer3Kbps[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1 };
    static const int mpeg1Rates[4] = { 44100, 48000, 32000, -1 };
    if (h.version != 3 || h.layer != 1)
        return h;
    h.bitrateKbps = mpeg1Layer3Kbps[(b[2] >> 4) & 15];
    h.sampleRate = mpeg1Rates[(b[2] >> 2) & 3];
    if (h.bitrateKbps <= 0 || h.sampleRate <= 0)
        return h;
    h.bytes = 144 * h.bitrateKbps * 1000 / h.sampleRate + ((b[2] >> 1) & 1);
    h.valid = true;
    return h;
}

/** The encoder delay and padding that LAME's tag in the first frame records, or -1. */
std::pair<int, int> lameDelayAndPadding (const juce::MemoryBlock& file)
{
    const auto* b = static_cast<const unsigned char*> (file.getData());
    const size_t info = 4 + 32; // MPEG-1 stereo: header and side information
    if (file.getSize() < info + 200 || std::memcmp (b + info, "Info", 4) != 0)
        return { -1, -1 };
    const auto flags = (unsigned) b[info + 7];
    size_t at = info + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    if (std::memcmp (b + at, "LAME", 4) != 0)
        return { -1, -1 };
    at += 21; // encoder (9), revision, lowpass, peak (4), two gains (4), flags, bitrate
    return { (b[at] << 4) | (b[at + 1] >> 4), ((b[at + 1] & 15) << 8) | b[at + 2] };
}
} // namespace

TEST (Mp3File, EveryFrameIsMpeg1LayerIIIAt320kAndTheFileDecodesToTheDropsLengthAndSound)
{
    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);

    for (const double rate : { 48000.0, 44100.0, 96000.0, 88200.0 })
    {
        SCOPED_TRACE (rate);
        ScratchFolder scratch;
        const auto target = scratch.file ("drop.mp3");
        const int n = (int) (rate * 1.3);
        const auto buffer = bufferOf (n, [rate] (int ch, int i) { return toneAt (ch, i, rate); });
        juce::String error;
        ASSERT_TRUE (Plonkwerk::exportMp3 (buffer, rate, target, error)) << error;
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.mp3" }));

        const int exportRate = Plonkwerk::mp3ExportRate (rate);
        const int length = (int) std::ceil (n * (double) exportRate / rate); // after any conversion

        juce::MemoryBlock bytes;
        ASSERT_TRUE (target.loadFileAsData (bytes));
        int frames = 0;
        size_t at = 0;
        while (at < bytes.getSize())
        {
            const auto h = frameAt (bytes, at);
            ASSERT_TRUE (h.valid) << "frame " << frames << " at byte " << at;
            EXPECT_EQ (h.bitrateKbps, 320);
            EXPECT_EQ (h.sampleRate, exportRate);
            at += (size_t) h.bytes;
            ++frames;
        }
        EXPECT_EQ (at, bytes.getSize());

        const auto [delay, padding] = lameDelayAndPadding (bytes);
        ASSERT_GE (delay, 0) << "LAME's tag is in the first frame";
        EXPECT_EQ ((frames - 1) * 1152, delay + length + padding) << "the tag frame holds no audio";
        EXPECT_LT (delay + padding, 3 * 1152);

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (target));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), "MP3 file");
        EXPECT_EQ (reader->sampleRate, exportRate);
        EXPECT_EQ (reader->numChannels, 2u);
        const auto decodedLength = (int) reader->lengthInSamples;
        EXPECT_GE (decodedLength, length);
        EXPECT_LE (decodedLength, length + delay + padding);

        juce::AudioBuffer<float> decoded (2, decodedLength);
        ASSERT_TRUE (reader->read (&decoded, 0, decodedLength, 0, true, true));
        // The decoded drop lags by the encoder's delay and the decoder's own (529 samples).
        int bestLag = 0;
        double bestError = 1.0e9;
        for (int lag = 0; lag <= 2 * 1152; ++lag)
        {
            double e = 0.0, s = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 2000; i < length - 2000; i += 7)
                {
                    const double want = toneAt (ch, i, exportRate);
                    const double d = decoded.getSample (ch, i + lag) - want;
                    e += d * d;
                    s += want * want;
                }
            if (e / s < bestError)
            {
                bestError = e / s;
                bestLag = lag;
            }
        }
        EXPECT_EQ (bestLag, delay + 529);
        EXPECT_LT (bestError, 1.0e-3) << "each channel decodes as its own";
    }
}

TEST (Mp3File, TheEncodersOwnFailuresNameTheStepAndTheCode)
{
    ScratchFolder scratch;
    const auto plainFile = scratch.file ("plain.txt");
    plainFile.replaceWithText ("a file");
    const auto taken = scratch.file ("taken.mp3");
    taken.replaceWithText ("taken");

    struct Case
    {
        const char* what;
        juce::File file;
        int rate, bitrate;
        juce::String message;
    };
    const Case cases[] = {
        { "a file where its folder should be", plainFile.getChildFile ("drop.mp3"), 48000, 320,
          Plonkwerk::mp3FailureMessage (ENOTDIR, "open the MP3 writer") },
        { "a file that is already there", taken, 48000, 320, Plonkwerk::mp3FailureMessage (EEXIST, "open the MP3 writer") },
        { "a rate without MPEG-1", scratch.file ("a.mp3"), 22050, 320, "MP3 export failed (describe the MP3 output, 0xffffffff)." },
        { "a bitrate without a frame of its own", scratch.file ("b.mp3"), 48000, 333,
          "MP3 export failed (describe the MP3 output, 0xffffffff)." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto encoder = Plonkwerk::makePlatformMp3Encoder();
        EXPECT_EQ (encoder->begin (c.file, c.rate, c.bitrate), c.message);
        const std::int16_t frame[2] = { 1, 2 };
        EXPECT_EQ (encoder->encode (frame, 1), "MP3 export failed (encode audio, 0xfffffffd).") << "it let go after the failure";
        EXPECT_EQ (encoder->finish(), "MP3 export failed (finish the file, 0xfffffffd).");
    }
    EXPECT_EQ (taken.loadFileAsString(), "taken");
    EXPECT_EQ (plainFile.loadFileAsString(), "a file");
    EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "plain.txt", "taken.mp3" }));
}

TEST (Mp3File, AWriteThatFailsLeavesTheOldTargetAndNoTemporaryFile)
{
    struct Case
    {
        const char* what;
        double seconds;
        rlim_t limitBytes;
        const char* step;
    };
    const Case cases[] = {
        { "the encoded audio cannot be written", 3.0, 20000, "write the file" },
        { "only the end of the file cannot be written", 0.05, 500, "finish the file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        const auto target = scratch.file ("drop.mp3");
        target.replaceWithText ("old");
        const auto buffer = bufferOf ((int) (48000 * c.seconds), [] (int ch, int i) { return toneAt (ch, i, 48000.0); });
        juce::String error;
        bool ok = true;
        {
            FileSizeLimit limit (c.limitBytes);
            ASSERT_TRUE (limit.applied);
            ok = Plonkwerk::exportMp3 (buffer, 48000.0, target, error);
        }
        EXPECT_FALSE (ok);
        EXPECT_EQ (error, Plonkwerk::mp3FailureMessage (EFBIG, c.step));
        EXPECT_EQ (target.loadFileAsString(), "old");
        EXPECT_EQ (namesIn (scratch.folder), (std::set<std::string> { "drop.mp3" }));
    }
}
