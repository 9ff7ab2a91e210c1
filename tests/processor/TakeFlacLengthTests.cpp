// A take's FLAC bytes against the length their stream claims: valid takes come back exactly as
// JUCE's FLAC reader gives them in one read, and streams whose frames end before the claim (which
// that reader pads with silence), whose headers contradict themselves or whose frames fail to
// decode are refused, without memory sized by the claim.

#include "AllocationCounter.h"
#include "FuzzCorpus.h"

#include "processor/files/TakeAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
const juce::String damaged ("The recording saved with this project is damaged");

// A take of noise on 24-bit steps, `bits` of them random (different in each channel, so two
// channels are stored); fewer bits make smaller streams, none makes digital silence.
juce::AudioBuffer<float> noiseTake (int channels, int length, int bits)
{
    juce::Random random (length);
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, bits == 0 ? 0.0f : (float) (random.nextInt (1 << bits) - (1 << (bits - 1))) / 8388608.0f);
    return b;
}

std::shared_ptr<const juce::MemoryBlock> takeBytes (int channels, int length, double rate, int bits = 22)
{
    const auto made = Plonkwerk::encodeTakeFlac (noiseTake (channels, length, bits), rate, "id", "name");
    return made.vocal == nullptr ? nullptr : made.vocal->flac;
}

// The take fuzzer's seeds: the streams it reads (at most 8 KB).
void addToTakeSeeds (const juce::MemoryBlock& flac)
{
    if (flac.getSize() <= 8192)
        pk::test::addToFuzzCorpus ("take", flac.getData(), flac.getSize());
}

std::shared_ptr<const juce::MemoryBlock> share (juce::MemoryBlock block)
{
    return std::make_shared<const juce::MemoryBlock> (std::move (block));
}

// The stream's claimed length (STREAMINFO's 36-bit sample count) set to `claim`. The stream is
// "fLaC", the STREAMINFO block's 4-byte header, then its 34 bytes; the count is the low 4 bits of
// byte 21 and bytes 22 to 25.
juce::MemoryBlock withClaim (const juce::MemoryBlock& flac, std::uint64_t claim)
{
    juce::MemoryBlock patched (flac);
    auto* b = static_cast<std::uint8_t*> (patched.getData());
    b[21] = (std::uint8_t) ((b[21] & 0xf0) | ((claim >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        b[22 + i] = (std::uint8_t) ((claim >> (8 * (3 - i))) & 0xff);
    return patched;
}

// The stream's claimed sample rate (STREAMINFO's 20 bits from byte 18) set to `rate`.
juce::MemoryBlock withRate (const juce::MemoryBlock& flac, std::uint32_t rate)
{
    juce::MemoryBlock patched (flac);
    auto* b = static_cast<std::uint8_t*> (patched.getData());
    b[18] = (std::uint8_t) ((rate >> 12) & 0xff);
    b[19] = (std::uint8_t) ((rate >> 4) & 0xff);
    b[20] = (std::uint8_t) (((rate & 0x0f) << 4) | (b[20] & 0x0f));
    return patched;
}

// A second STREAMINFO block after the first, a copy claiming `claim` whose header gives its size
// as `sizeField` (34 is whole; a smaller size cuts it short for the decoder).
juce::MemoryBlock withSecondInfo (const juce::MemoryBlock& flac, int sizeField, std::uint64_t claim)
{
    const auto claiming = withClaim (flac, claim);
    const auto* b = static_cast<const std::uint8_t*> (flac.getData());
    juce::MemoryOutputStream out;
    out.write (b, 42);
    for (const int byte : { 0, 0, 0, sizeField })
        out.writeByte ((char) byte);
    out.write (static_cast<const char*> (claiming.getData()) + 8, 34);
    out.write (b + 42, flac.getSize() - 42);
    return out.getMemoryBlock();
}

// The stream's channel count (STREAMINFO's 3 bits in byte 20) set to `channels`.
juce::MemoryBlock withChannels (const juce::MemoryBlock& flac, int channels)
{
    juce::MemoryBlock patched (flac);
    auto* b = static_cast<std::uint8_t*> (patched.getData());
    b[20] = (std::uint8_t) ((b[20] & 0xf1) | (((channels - 1) & 7) << 1));
    return patched;
}

// The stream's block sizes (STREAMINFO's first four bytes: smallest, largest) set.
juce::MemoryBlock withBlockSizes (const juce::MemoryBlock& flac, int smallest, int largest)
{
    juce::MemoryBlock patched (flac);
    auto* b = static_cast<std::uint8_t*> (patched.getData());
    b[8] = (std::uint8_t) (smallest >> 8);
    b[9] = (std::uint8_t) smallest;
    b[10] = (std::uint8_t) (largest >> 8);
    b[11] = (std::uint8_t) largest;
    return patched;
}

bool startsWithStreamInfo (const juce::MemoryBlock& flac)
{
    const auto* b = static_cast<const std::uint8_t*> (flac.getData());
    return flac.getSize() > 42 && std::memcmp (b, "fLaC", 4) == 0 && (b[4] & 0x7f) == 0 && b[5] == 0 && b[6] == 0
        && b[7] == 34;
}

std::uint8_t crc8 (const std::uint8_t* data, int size)
{
    std::uint8_t crc = 0;
    for (int i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (std::uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// Where frame `number` (below 128) of a fixed-block stream begins: its sync code, a rate,
// channels and bits that need no extra bytes, the one-byte frame number, the block size's extra
// bytes if any, and a header checksum that matches. -1 when there is none.
int frameStart (const juce::MemoryBlock& flac, int number)
{
    const auto* b = static_cast<const std::uint8_t*> (flac.getData());
    for (int i = 42; i + 8 <= (int) flac.getSize(); ++i)
    {
        const int sizeCode = b[i + 2] >> 4, rateCode = b[i + 2] & 0x0f;
        const int header = 5 + (sizeCode == 6 ? 1 : sizeCode == 7 ? 2
                                                                  : 0);
        if (b[i] == 0xff && b[i + 1] == 0xf8 && rateCode < 12 && b[i + 4] == number && crc8 (b + i, header) == b[i + header])
            return i;
    }
    return -1;
}

// Where the last frame of a stream of fewer than 128 frames begins; -1 when none is found.
int lastFrameStart (const juce::MemoryBlock& flac)
{
    int last = -1;
    for (int number = 0; number < 128; ++number)
        if (const int at = frameStart (flac, number); at > last)
            last = at;
    return last;
}

// The stream read the plain way: a buffer of the claimed length, one read, a one-channel source
// copied to the second channel.
juce::AudioBuffer<float> readInOneGo (const juce::MemoryBlock& flac)
{
    juce::FlacAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (flac, false), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> samples (2, (int) reader->lengthInSamples);
    samples.clear();
    const int channels = reader->numChannels < 2 ? 1 : 2;
    if (! reader->read (samples.getArrayOfWritePointers(), channels, 0, samples.getNumSamples()))
        return {};
    if (channels == 1)
        samples.copyFrom (1, 0, samples, 0, 0, samples.getNumSamples());
    return samples;
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (TakeFlacLength, ValidTakesDecodeExactlyAsOneRead)
{
    const struct
    {
        const char* what;
        double rate;
        int channels, length, bits;
        bool dropStoredLength;
        int claim = -1; // a claim set in place of the stream's own
    } cases[] = {
        { "one sample", 48000.0, 1, 1, 22, false },
        { "a short take", 48000.0, 2, 1000, 22, false },
        { "4096 samples", 48000.0, 2, 4096, 22, false },
        { "65,537 samples", 44100.0, 1, 65537, 22, false },
        { "six seconds", 48000.0, 2, 300000, 22, false },
        { "the highest rate JUCE writes", 384000.0, 2, 3 * 4096 + 5, 22, false },
        { "no stored length (the reader measures the stream)", 48000.0, 2, 70000, 22, true },
        { "digital silence (more samples than its bytes seem to hold)", 48000.0, 1, 300000, 0, false },
        { "quiet noise without a stored length", 48000.0, 2, 200000, 3, true },
        { "a claim ending inside a frame (the rest is left out)", 48000.0, 1, 12288, 22, false, 10240 },
    };

    for (const auto& c : cases)
    {
        auto bytes = takeBytes (c.channels, c.length, c.rate, c.bits);
        ASSERT_NE (bytes, nullptr) << c.what;
        ASSERT_TRUE (startsWithStreamInfo (*bytes)) << c.what;
        if (c.dropStoredLength || c.claim >= 0)
            bytes = share (withClaim (*bytes, c.dropStoredLength ? 0 : (std::uint64_t) c.claim));
        const int length = c.claim >= 0 ? c.claim : c.length;
        addToTakeSeeds (*bytes);

        const auto expected = readInOneGo (*bytes);
        ASSERT_EQ (expected.getNumSamples(), length) << c.what;

        const auto result = Plonkwerk::decodeTakeFlac (bytes, "id", "name");
        ASSERT_NE (result.vocal, nullptr) << c.what << ": " << result.error;
        const auto& vocal = *result.vocal;
        EXPECT_TRUE (sameBits (vocal.samples, expected)) << c.what;
        EXPECT_EQ (vocal.numChannels, c.channels) << c.what;
        EXPECT_DOUBLE_EQ (vocal.sampleRate, c.rate) << c.what;
        EXPECT_DOUBLE_EQ (vocal.lengthSeconds, length / c.rate) << c.what;
        EXPECT_EQ (vocal.flac, bytes) << c.what;
    }
}

TEST (TakeFlacLength, DamagedStreamsAreRefusedWithLittleMemory)
{
    // A few frames of audio (JUCE writes no FLAC above 384 kHz: the highest rate is claimed by
    // the header alone).
    const int held = 2 * 4096 + 500;
    const auto mono = takeBytes (1, held, 48000.0, 3);
    const auto take = takeBytes (2, held, 48000.0, 3);
    ASSERT_NE (mono, nullptr);
    ASSERT_NE (take, nullptr);
    ASSERT_TRUE (startsWithStreamInfo (*mono) && startsWithStreamInfo (*take));

    const auto cut = [&] (int size) { return juce::MemoryBlock (take->getData(), (size_t) size); };
    const auto changed = [&] (int at) {
        juce::MemoryBlock bytes (*take);
        bytes[(size_t) at] = (char) (bytes[(size_t) at] ^ 0x5a);
        return bytes;
    };
    const int size = (int) take->getSize();
    const int lastFrame = lastFrameStart (*take);
    ASSERT_EQ (lastFrame, frameStart (*take, 2));
    ASSERT_GT (frameStart (*take, 1), 42);
    ASSERT_LT (lastFrame + 100, size - 1);

    juce::MemoryOutputStream repeated; // its second frame twice
    const int second = frameStart (*take, 1);
    repeated.write (take->getData(), (size_t) lastFrame);
    repeated.write (static_cast<const char*> (take->getData()) + second, (size_t) (lastFrame - second));
    repeated.write (static_cast<const char*> (take->getData()) + lastFrame, (size_t) (size - lastFrame));

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "300 s claimed at 768 kHz, 8692 samples held", withClaim (withRate (*mono, 768000), 300ull * 768000) },
        { "the same, two channels", withClaim (withRate (*take, 768000), 300ull * 768000) },
        { "300 s claimed at 48 kHz", withClaim (*take, 300ull * 48000) },
        { "one sample more claimed than held", withClaim (*take, held + 1) },
        { "300 s claimed at 768 kHz, then a second header cut short", withSecondInfo (withClaim (withRate (*mono, 768000), 300ull * 768000), 0, 1) },
        { "a second header cut short", withSecondInfo (*take, 0, 1) },
        { "a second header claiming 300 s", withSecondInfo (*take, 34, 300ull * 48000) },
        { "a second header claiming one sample", withSecondInfo (*take, 34, 1) },
        { "two-channel frames under a one-channel header", withChannels (*take, 1) },
        { "one-channel frames under a two-channel header", withChannels (*mono, 2) },
        { "a byte changed inside its second frame", changed (second + 40) },
        { "its second frame repeated", repeated.getMemoryBlock() },
        { "frames larger than the header allows", withBlockSizes (*take, 1024, 1024) },
        { "frames smaller than the header allows", withBlockSizes (*take, 8192, 8192) },
        { "the header alone", cut (42) },
        { "cut where its last frame begins", cut (lastFrame) },
        { "cut in its last frame", cut (lastFrame + 100) },
        { "cut halfway", cut (size / 2) },
        { "its last byte lost", cut (size - 1) },
    };

    for (const auto& c : cases)
    {
        addToTakeSeeds (c.bytes);
        pk::test::AllocationCounts counts;
        Plonkwerk::LoadResult result;
        {
            const pk::test::ScopedAllocationCounter counter;
            result = Plonkwerk::decodeTakeFlac (share (c.bytes), "id", "name");
            counts = counter.counts();
        }
        EXPECT_TRUE (result.vocal == nullptr) << c.what;
        EXPECT_EQ (result.error, damaged) << c.what;
        if (pk::test::allocationsAreCounted())
        {
            EXPECT_LT (counts.totalBytes, (std::size_t) 2 << 20) << c.what << ": allocations add up to " << counts.totalBytes;
        }
    }
}
