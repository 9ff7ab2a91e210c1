#include "processor/files/OpusAudioFormat.h"

#include <opusfile.h>

#include <algorithm>
#include <cstdio>

#include <vector>

namespace Plonkwerk
{

namespace
{
const char* const opusFormatName = "Opus file";

// The longest Opus frame is 120 ms: 5760 samples per channel at 48 kHz.
constexpr int maxFrameSamples = 5760;

int readCallback (void* stream, unsigned char* ptr, int nbytes)
{
    const int got = static_cast<juce::InputStream*> (stream)->read (ptr, nbytes);
    return got < 0 ? -1 : got;
}

int seekCallback (void* stream, opus_int64 offset, int whence)
{
    auto* in = static_cast<juce::InputStream*> (stream);
    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target += in->getPosition();
    else if (whence == SEEK_END)
    {
        const auto total = in->getTotalLength();
        if (total < 0)
            return -1;
        target += total;
    }
    else if (whence != SEEK_SET)
        return -1;

    return target >= 0 && in->setPosition (target) ? 0 : -1;
}

opus_int64 tellCallback (void* stream)
{
    return static_cast<juce::InputStream*> (stream)->getPosition();
}

class OpusReader : public juce::AudioFormatReader
{
public:
    explicit OpusReader (juce::InputStream* in) : juce::AudioFormatReader (in, opusFormatName)
    {
        // Seeking is offered only on a stream that knows its length; libopusfile then finds the
        // stream's total length itself.
        const OpusFileCallbacks callbacks { readCallback, input->getTotalLength() >= 0 ? seekCallback : nullptr,
                                            tellCallback, nullptr };
        int error = 0;
        file = op_open_callbacks (input, &callbacks, nullptr, 0, &error);
        if (file == nullptr)
            return;

        const int channels = op_channel_count (file, -1);
        const auto total = op_pcm_total (file, -1);
        if (channels <= 0)
            return;

        sampleRate = 48000.0;
        numChannels = (unsigned int) channels;
        lengthInSamples = total > 0 ? total : 0;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    ~OpusReader() override
    {
        if (file != nullptr)
            op_free (file);
    }

    bool isOpen() const noexcept { return file != nullptr && numChannels > 0; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                           numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;

        if (startSampleInFile != position && ! seekTo (startSampleInFile))
            return false;

        while (numSamples > 0)
        {
            int channelsRead = 0;
            const int got = decode (juce::jmin (numSamples, maxFrameSamples), channelsRead);
            if (got <= 0)
                return false; // an error, or the data ends before the length the stream claims

            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                if (destChannels[ch] == nullptr)
                    continue;
                auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;
                if (ch >= channelsRead)
                {
                    std::fill (dest, dest + got, 0.0f);
                    continue;
                }
                const float* src = interleaved.data() + ch;
                for (int i = 0; i < got; ++i)
                    dest[i] = src[(size_t) i * (size_t) channelsRead];
            }

            startOffsetInDestBuffer += got;
            numSamples -= got;
            position += got;
        }
        return true;
    }

private:
    // Decodes up to `wanted` samples per channel into `interleaved`; returns how many, 0 at the
    // end of the stream, or a negative error. Gaps in the stream are stepped over.
    int decode (int wanted, int& channelsRead)
    {
        for (;;)
        {
            const int linkChannels = juce::jmax (1, op_channel_count (file, -1));
            if ((int) interleaved.size() < wanted * linkChannels)
                interleaved.resize ((size_t) (maxFrameSamples * linkChannels));

            int link = -1;
            const int got = op_read_float (file, interleaved.data(), wanted * linkChannels, &link);
            if (got == OP_HOLE)
                continue;
            channelsRead = op_channel_count (file, link);
            return got;
        }
    }

    // libopusfile's own seek decodes 80 ms before the target, after which the decoder still
    // differs audibly from one that ran from the start; starting half a second earlier and
    // decoding up to the target gives the same samples as a read from the start.
    bool seekTo (juce::int64 target)
    {
        const auto from = juce::jmax ((juce::int64) 0, target - settleSamples);
        if (op_pcm_seek (file, from) != 0)
            return false;
        position = from;

        while (position < target)
        {
            int channelsRead = 0;
            const int got = decode ((int) juce::jmin ((juce::int64) maxFrameSamples, target - position), channelsRead);
            if (got <= 0)
                return false;
            position += got;
        }
        return true;
    }

    static constexpr juce::int64 settleSamples = 24000;

    OggOpusFile* file = nullptr;
    juce::int64 position = 0;
    std::vector<float> interleaved;
};
}

OpusAudioFormat::OpusAudioFormat() : juce::AudioFormat (opusFormatName, ".opus .ogg") {}

juce::Array<int> OpusAudioFormat::getPossibleSampleRates() { return { 48000 }; }
juce::Array<int> OpusAudioFormat::getPossibleBitDepths() { return { 32 }; }
bool OpusAudioFormat::canDoStereo() { return true; }
bool OpusAudioFormat::canDoMono() { return true; }
bool OpusAudioFormat::isCompressed() { return true; }

juce::AudioFormatReader* OpusAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<OpusReader> (sourceStream);
    if (reader->isOpen())
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr; // the caller keeps its stream
    return nullptr;
}

juce::AudioFormatWriter* OpusAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                           const juce::StringPairArray&, int)
{
    return nullptr;
}

} // namespace Plonkwerk
