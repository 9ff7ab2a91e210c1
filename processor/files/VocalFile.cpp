/*
 * Decodes an audio file into a two-channel float buffer with a peak overview, or turns it down
 * with a message for the user. What the header claims is tested before a buffer of the claimed
 * length is allocated, so the later steps can divide by the rate and narrow the length to int. The
 * decoded samples are made finite before the overview is computed from them. Nothing is kept
 * between calls.
 */
#include "processor/files/VocalFile.h"

#include <cmath>
#include <limits>

namespace Plonkwerk
{

namespace
{
LoadResult refuse (const juce::String& message)
{
    return { nullptr, message };
}

// Float files can hold NaN or infinity; one such sample would spread through later sums and spoil
// the extremes of its overview bucket, so it becomes silence.
void zeroNonFinite (juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
}

bool holdsClaimedAudio (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto& format = reader.getFormatName();
    if (format != "WAV file" && format != "AIFF file")
        return true;

    // Bits are rounded up to whole bytes: 12-bit stereo counts 2 * 2 = 4 bytes per frame. The
    // 64-bit casts matter because a long file's byte count can pass the int range.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);
    return reader.lengthInSamples * bytesPerFrame <= file.getSize();
}

LoadResult loadVocalFile (const juce::File& file, juce::AudioFormatManager& formats)
{
    const auto name = file.getFileName();

    if (! file.existsAsFile())
        return refuse ("Can't find " + name);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        // The extension is looked at only after no registered format could open the file, so it
        // picks the message and never blocks a readable file.
        if (file.hasFileExtension ("m4a;aac;mp4"))
            return refuse (name + ": M4A isn't supported yet. Please convert it to WAV or MP3");
        return refuse (name + " isn't a readable audio file");
    }

    // A rate no audio has is a header that is not audio; refusing it keeps a crafted header from
    // passing the length check below with a huge sample count.
    if (reader->sampleRate > maxFileSampleRate || ! std::isfinite (reader->sampleRate))
        return refuse (name + " isn't a readable audio file");

    if (reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0) || reader->numChannels == 0)
        return refuse (name + " has no audio in it");

    const double seconds = (double) reader->lengthInSamples / reader->sampleRate;
    // Exactly 300 seconds still passes. At the highest accepted rate that is 230,400,000 frames,
    // which fits an int; the explicit int test keeps the cast below valid if the limits are ever
    // raised.
    if (seconds > maxVocalSeconds || reader->lengthInSamples > std::numeric_limits<int>::max())
        return refuse (name + " is over 5 minutes; Plonkwerk is made for short drops");

    if (! holdsClaimedAudio (*reader, file))
        return refuse (name + " couldn't be decoded; it may be damaged");

    auto vocal = std::make_shared<VocalData>();
    vocal->source = file;
    vocal->sampleRate = reader->sampleRate;
    // This keeps the file's own channel count, while the buffer below has two channels whatever
    // the file holds.
    vocal->numChannels = (int) reader->numChannels;

    const int length = (int) reader->lengthInSamples;
    vocal->samples.setSize (2, length);
    vocal->samples.clear();

    float* channels[2] = { vocal->samples.getWritePointer (0), vocal->samples.getWritePointer (1) };
    // Of a file with more than two channels only the first two are read.
    const int channelsToRead = reader->numChannels > 1 ? 2 : 1;
    if (! reader->read (channels, channelsToRead, 0, length))
        return refuse (name + " couldn't be decoded; it may be damaged");

    // Mono is copied to the second channel, so both sides play the same signal instead of one
    // staying silent.
    if (reader->numChannels == 1)
        vocal->samples.copyFrom (1, 0, vocal->samples, 0, 0, length);

    zeroNonFinite (vocal->samples);
    vocal->lengthSeconds = seconds;
    vocal->overview = computeOverview (vocal->samples);
    return { std::move (vocal), {} };
}

std::vector<std::pair<float, float>> computeOverview (const juce::AudioBuffer<float>& buffer)
{
    // 64 bits, since five minutes at 44100 Hz are 13,230,000 samples, and times 1024 that
    // overflows an int.
    const juce::int64 n = buffer.getNumSamples();
    if (n <= 0)
        return {};

    std::vector<std::pair<float, float>> overview ((size_t) overviewPoints);
    for (int i = 0; i < overviewPoints; ++i)
    {
        const juce::int64 first = n * i / overviewPoints;
        juce::int64 end = n * (i + 1) / overviewPoints;
        // With fewer samples than points, neighbouring buckets share samples: for n = 512, bucket
        // 0 would run from 0 to 0 and is widened to sample 0, which bucket 1 covers too.
        if (end <= first)
            end = first + 1;
        if (end > n)
            end = n;

        float lo = 0.0f, hi = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch, (int) first),
                                                                           (int) (end - first));
            lo = juce::jmin (lo, range.getStart());
            hi = juce::jmax (hi, range.getEnd());
        }
        overview[(size_t) i] = { lo, hi };
    }
    return overview;
}

} // namespace Plonkwerk
