#include "processor/files/TakeAudio.h"

#include "processor/PlatformPaths.h"
#include "processor/files/VocalFile.h"

#include <FLAC/stream_decoder.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace Plonkwerk
{

namespace
{
LoadResult refuse (const char* message)
{
    return { nullptr, message };
}

// Identical channels are stored once; a NaN in either channel counts as a difference.
bool channelsDiffer (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return false;
    const float* a = buffer.getReadPointer (0);
    const float* b = buffer.getReadPointer (1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (! (a[i] == b[i]))
            return true;
    return false;
}

// A file for `name` + ".wav" in `folder` that is not there yet: the name itself, else the name
// followed by " (2)", " (3)" and so on. (JUCE 7's getNonexistentChildFile leaves out the space.)
// A name that already ends in a number in brackets counts on from it.
juce::File nonexistentWav (const juce::File& folder, const juce::String& name)
{
    auto file = folder.getChildFile (name + ".wav");
    if (! file.exists())
        return file;

    auto stem = name;
    int number = 1;
    if (stem.endsWithChar (')'))
    {
        const int open = stem.lastIndexOf (" (");
        const auto digits = stem.substring (open + 2, stem.length() - 1);
        if (open > 0 && digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() < 9)
        {
            number = digits.getIntValue();
            stem = stem.substring (0, open);
        }
    }

    do
        file = folder.getChildFile (stem + " (" + juce::String (++number) + ").wav");
    while (file.exists());
    return file;
}

// A take's FLAC stream decoded frame by frame with libFLAC, the library behind JUCE's FLAC
// reader. JUCE's reader sizes its output by the length the stream claims and pads whatever the
// frames do not hold with silence, so a few hundred bytes claiming five minutes at 768 kHz would
// cost 1.8 GB and load as a silent take. Here the buffer grows with the frames that decode, and a
// stream whose frames end before its claim, or fail to decode, is damaged. Samples are converted
// as JUCE's reader converts them (shifted to 32 bits by the stream's bit depth, then scaled to
// float by 1 / 0x7fffffff), so a sound take decodes to exactly the vocal JUCE's reader gives.
class TakeFlacStream
{
public:
    explicit TakeFlacStream (const juce::MemoryBlock& flac)
        : data (static_cast<const FLAC__byte*> (flac.getData())), size (flac.getSize())
    {
    }

    ~TakeFlacStream()
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    /** Decodes the whole stream into `samples` (two channels; the first one or two of the
        stream's). False when the bytes are no FLAC stream, claim an implausible rate or more than
        300 seconds, hold no audio or less than they claim, fail to decode, or change their format
        on the way. */
    bool decode (juce::AudioBuffer<float>& samples)
    {
        out = &samples;
        decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder, readBytes, seekTo, tellPosition, tellLength, atEnd, takeFrame,
                                                 takeInfo, noteError, this)
                != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;

        // The stream information must come first and whole, with the metadata ending properly.
        FLAC__stream_decoder_process_until_end_of_metadata (decoder);
        if (! hasInfo || broken || FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC)
            return false;
        if (! (rate > 0.0) || rate > maxFileSampleRate || bits < 1 || bits > 32 || (claimed > 0 && ! withinLimit (claimed)))
            return false;

        // The buffer starts at the claim, but at no more than the bytes could plausibly hold, and
        // doubles while frames keep coming: a sound take is one exact allocation, and a stream
        // claiming far more than it holds costs little. A stream without a stored length (0) is
        // as long as its frames, up to the limit. Every sample kept is written by a frame.
        const auto plausible = juce::jmin ((FLAC__uint64) size * samplesPerByte, (FLAC__uint64) (maxVocalSeconds * rate) + 1);
        samples.setSize (2, (int) (claimed > 0 ? juce::jmin (claimed, plausible) : plausible));
        FLAC__stream_decoder_process_until_end_of_stream (decoder); // frames end it early (aborting) when done
        if (broken || stored == 0 || (claimed > 0 && (FLAC__uint64) stored != claimed))
            return false;
        if (samples.getNumSamples() != stored)
            samples.setSize (2, stored, true);
        return true;
    }

    double sampleRate() const noexcept { return rate; }
    int sourceChannels() const noexcept { return channels < 2 ? 1 : 2; }

private:
    // Samples a byte of stream is expected to hold at most (a 24-bit take compresses to more than
    // a byte per sample; only long runs of digital silence pack tighter, and they grow the buffer).
    static constexpr FLAC__uint64 samplesPerByte = 16;

    bool withinLimit (FLAC__uint64 length) const { return (double) length / rate <= maxVocalSeconds; }

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        auto& self = *static_cast<TakeFlacStream*> (client);
        const size_t n = juce::jmin (*bytes, self.size - self.position);
        *bytes = n;
        if (n == 0)
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        std::memcpy (buffer, self.data + self.position, n);
        self.position += n;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    // The stream is offered as JUCE's reader offers its input (libFLAC finds frames differently
    // at the end of a stream it can ask about).
    static FLAC__StreamDecoderSeekStatus seekTo (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
    {
        auto& self = *static_cast<TakeFlacStream*> (client);
        if (offset > self.size)
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        self.position = (size_t) offset;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tellPosition (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
    {
        *offset = static_cast<TakeFlacStream*> (client)->position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus tellLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* client)
    {
        *length = static_cast<TakeFlacStream*> (client)->size;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* client)
    {
        const auto& self = *static_cast<TakeFlacStream*> (client);
        return self.position >= self.size;
    }

    static void takeInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
    {
        auto& self = *static_cast<TakeFlacStream*> (client);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        if (self.hasInfo) // a second one: no sound stream has it
        {
            self.broken = true;
            return;
        }
        const auto& info = metadata->data.stream_info;
        self.hasInfo = true;
        self.rate = (double) info.sample_rate;
        self.channels = info.channels;
        self.bits = info.bits_per_sample;
        self.claimed = info.total_samples;
        self.minBlock = info.min_blocksize;
        self.maxBlock = info.max_blocksize;
    }

    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const buffer[], void* client)
    {
        auto& self = *static_cast<TakeFlacStream*> (client);
        return self.append (*frame, buffer) ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                                            : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    // Lost sync, a bad frame header, a frame whose checksum fails or a stream libFLAC cannot
    // parse: the bytes are damaged (JUCE's reader carried on over silence or stale samples).
    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
    {
        static_cast<TakeFlacStream*> (client)->broken = true;
    }

    // Adds a frame's samples (up to the claimed length); false ends the decoding: the claim is
    // reached, the frame does not fit the stream (other channels or bits, a block size outside
    // the header's bounds, a short block before the last, or not starting where the frames
    // before it ended), or the take would pass the limit.
    bool append (const FLAC__Frame& frame, const FLAC__int32* const buffer[])
    {
        const auto blocksize = frame.header.blocksize;
        if (broken || frame.header.channels != channels || frame.header.bits_per_sample != bits
            || frame.header.number_type != FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
            || frame.header.number.sample_number != (FLAC__uint64) stored || blocksize > maxBlock || shortFrameSeen)
        {
            broken = true;
            return false;
        }
        shortFrameSeen = blocksize < minBlock; // only the last frame may be shorter

        FLAC__uint64 wanted = blocksize;
        if (claimed > 0)
            wanted = juce::jmin (wanted, claimed - (FLAC__uint64) stored);
        else if (! withinLimit ((FLAC__uint64) stored + wanted))
        {
            broken = true;
            return false;
        }

        const int n = (int) wanted;
        if (stored + n > out->getNumSamples())
        {
            auto grown = juce::jmax ((FLAC__uint64) (stored + n), 2 * (FLAC__uint64) out->getNumSamples());
            if (claimed > 0)
                grown = juce::jmin (grown, claimed);
            out->setSize (2, (int) grown, true);
        }

        const auto shift = 32 - bits;
        for (int ch = 0; ch < sourceChannels(); ++ch)
        {
            float* dest = out->getWritePointer (ch, stored);
            auto* asInt = reinterpret_cast<int*> (dest);
            for (int i = 0; i < n; ++i)
                asInt[i] = (int) ((FLAC__uint32) buffer[ch][i] << shift);
            juce::FloatVectorOperations::convertFixedToFloat (dest, asInt, 1.0f / (float) 0x7fffffff, n);
        }
        stored += n;
        return claimed == 0 || (FLAC__uint64) stored < claimed;
    }

    const FLAC__byte* data;
    size_t size, position = 0;
    FLAC__StreamDecoder* decoder = nullptr;
    juce::AudioBuffer<float>* out = nullptr;
    bool hasInfo = false, broken = false;
    double rate = 0.0;
    unsigned channels = 0, bits = 0, minBlock = 0, maxBlock = 0;
    bool shortFrameSeen = false;
    FLAC__uint64 claimed = 0;
    int stored = 0;
};

// Writes the first `channels` channels in short runs through a scratch copy in which every
// non-finite sample is 0: JUCE's float-to-integer conversion is undefined for them.
bool writeFinite (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int channels)
{
    constexpr int run = 4096;
    juce::AudioBuffer<float> scratch (channels, run);
    for (int start = 0; start < buffer.getNumSamples(); start += run)
    {
        const int n = juce::jmin (run, buffer.getNumSamples() - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* src = buffer.getReadPointer (ch, start);
            float* dst = scratch.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                dst[i] = std::isfinite (src[i]) ? src[i] : 0.0f;
        }
        if (! writer.writeFromFloatArrays (scratch.getArrayOfReadPointers(), channels, n))
            return false;
    }
    return true;
}
}

LoadResult encodeTakeFlac (const juce::AudioBuffer<float>& recorded, double sampleRate, const juce::String& takeId,
                           const juce::String& takeName)
{
    if (recorded.getNumSamples() <= 0 || ! (sampleRate > 0.0) || recorded.getNumChannels() <= 0)
        return refuse ("The recording is empty");

    const int channels = channelsDiffer (recorded) ? 2 : 1;
    auto block = std::make_shared<juce::MemoryBlock>();

    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (*block, false);
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
        if (writer == nullptr)
            return refuse ("The recording couldn't be stored");
        stream.release(); // the writer owns it now

        if (! writeFinite (*writer, recorded, channels))
            return refuse ("The recording couldn't be stored");
    } // deleting the writer completes the stream

    return decodeTakeFlac (std::move (block), takeId, takeName);
}

LoadResult decodeTakeFlac (std::shared_ptr<const juce::MemoryBlock> flac, const juce::String& takeId,
                           const juce::String& takeName)
{
    if (flac == nullptr || flac->getSize() == 0)
        return refuse ("The recording saved with this project is missing");

    auto vocal = std::make_shared<VocalData>();
    TakeFlacStream stream (*flac);
    if (! stream.decode (vocal->samples))
        return refuse ("The recording saved with this project is damaged");

    vocal->sampleRate = stream.sampleRate();
    vocal->takeId = takeId;
    vocal->takeName = takeName;
    vocal->flac = std::move (flac);
    const int sourceChannels = stream.sourceChannels();
    return vocalFromRecording ({ std::move (vocal), {} }, sourceChannels);
}

LoadResult vocalFromRecording (LoadResult fresh, int sourceChannels)
{
    auto& vocal = *fresh.vocal;
    auto& samples = vocal.samples;
    if (sourceChannels == 1 && samples.getNumSamples() > 0 && samples.getNumChannels() >= 2)
        samples.copyFrom (1, 0, samples, 0, 0, samples.getNumSamples());

    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
    {
        auto* data = samples.getWritePointer (ch);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }

    vocal.numChannels = sourceChannels;
    vocal.lengthSeconds = vocal.sampleRate > 0.0 ? samples.getNumSamples() / vocal.sampleRate : 0.0;
    vocal.overview = computeOverview (samples);
    fresh.error.clear();
    return fresh;
}

juce::String saveTakeWav (const VocalData& take, const juce::File& folder)
{
    const auto name = juce::File::createLegalFileName (take.takeName.isEmpty() ? juce::String ("Mic take")
                                                                               : take.takeName)
                          .trim();
    if (folder == juce::File() || name.isEmpty() || ! folder.createDirectory())
        return {};

    const auto target = nonexistentWav (folder, name);
    auto stream = std::make_unique<juce::FileOutputStream> (target, 32768);
    if (stream->failedToOpen())
        return {};

    const int channels = juce::jlimit (1, 2, take.numChannels);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), take.sampleRate, (unsigned int) channels, 24, {}, 0));
    bool written = false;
    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        written = take.samples.getNumChannels() >= channels && writeFinite (*writer, take.samples, channels);
        writer.reset();
    }
    stream.reset();

    if (! written)
    {
        target.deleteFile();
        return {};
    }
    return target.getFullPathName();
}

LoadResult withTakeFile (LoadResult result, const juce::String& takeFile)
{
    if (result.vocal == nullptr)
        return result;
    auto copy = std::make_shared<VocalData> (*result.vocal);
    copy->takeFile = takeFile;
    result.vocal = std::move (copy);
    return result;
}

LoadResult keepRecordedTake (const juce::AudioBuffer<float>& kept, double sampleRate, const juce::String& takeId,
                             const juce::String& takeName, const juce::File& folder)
{
    auto result = encodeTakeFlac (kept, sampleRate, takeId, takeName);
    if (result.vocal == nullptr)
        return result;

    const auto path = saveTakeWav (*result.vocal, folder);
    result = withTakeFile (std::move (result), path);
    if (path.isEmpty() && folder != juce::File())
        result.error = "Couldn't save the recording's WAV file in " + folder.getFullPathName();
    return result;
}

juce::File defaultTakesFolder()
{
    return musicFolder().getChildFile ("Plonkwerk").getChildFile ("Vocals");
}

juce::String takeNameAt (juce::Time when)
{
    return "Mic take " + when.formatted ("%Y-%m-%d %H.%M.%S");
}

} // namespace Plonkwerk
