// The MP3 encoder of this platform: libmp3lame, MPEG-1 Layer III at a constant bitrate, written
// through C stdio so that every failing file call has its errno.
//
// The steps and the codes their failures carry:
//   "start the MP3 encoder"   lame_init gives nothing (code 0xfffffffe, LAME's "malloc problem")
//   "describe the MP3 output" a setting or lame_init_params fails (LAME's negative code), or LAME
//                             would not give MPEG-1 Layer III at the asked rate and bitrate (-1)
//   "open the MP3 writer"     the file cannot be created (errno)
//   "encode audio"            lame_encode_buffer_interleaved fails (LAME's negative code)
//   "write the file"          the encoded bytes cannot be written (errno)
//   "finish the file"         lame_encode_flush fails (LAME's code), or the last bytes, the LAME tag
//                             frame at the start, or closing the file fail (errno)
// A negative code is read as an unsigned 32-bit number (-1 gives ffffffff).

#include "processor/export/Mp3Export.h"

#include <lame/lame.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace Plonkwerk
{

namespace
{
std::uint32_t codeOf (int value) noexcept
{
    return (std::uint32_t) value;
}

std::uint32_t errnoCode() noexcept
{
    return codeOf (errno != 0 ? errno : EIO);
}

/** The largest MP3 output LAME can give for `frames` frames of input (LAME's own bound). */
std::size_t mp3BytesFor (int frames) noexcept
{
    return (std::size_t) frames + (std::size_t) frames / 4 + 7200;
}

class LameMp3Encoder final : public Mp3Encoder
{
public:
    ~LameMp3Encoder() override { release(); }

    juce::String begin (const juce::File& file, int sampleRate, int bitrateKbps) override
    {
        release();

        lame = lame_init();
        if (lame == nullptr)
            return mp3FailureMessage (codeOf (-2), "start the MP3 encoder");

        const int settings[] = {
            lame_set_num_channels (lame, 2),
            lame_set_in_samplerate (lame, sampleRate),
            lame_set_out_samplerate (lame, sampleRate),
            lame_set_mode (lame, JOINT_STEREO),
            lame_set_VBR (lame, vbr_off),
            lame_set_brate (lame, bitrateKbps),
            lame_set_quality (lame, 3),
            lame_set_bWriteVbrTag (lame, 1), // the tag frame carries the encoder delay and padding
        };
        lame_set_write_id3tag_automatic (lame, 0);
        for (const int result : settings)
            if (result < 0)
                return fail (codeOf (result), "describe the MP3 output");

        if (const int result = lame_init_params (lame); result < 0)
            return fail (codeOf (result), "describe the MP3 output");

        // LAME quietly picks the nearest rate and bitrate it can give; anything but the asked
        // MPEG-1 stream is a failure here.
        if (lame_get_version (lame) != 1 || lame_get_out_samplerate (lame) != sampleRate
            || lame_get_brate (lame) != bitrateKbps || lame_get_VBR (lame) != vbr_off)
            return fail (codeOf (-1), "describe the MP3 output");

        errno = 0;
        out = std::fopen (file.getFullPathName().toRawUTF8(), "wbx"); // a new file only
        if (out == nullptr)
            return fail (errnoCode(), "open the MP3 writer");

        bytes.resize (mp3BytesFor (sampleRate));
        return {};
    }

    juce::String encode (const std::int16_t* interleaved, int numFrames) override
    {
        if (lame == nullptr || out == nullptr)
            return mp3FailureMessage (codeOf (-3), "encode audio"); // LAME's "not initialised"

        if (bytes.size() < mp3BytesFor (numFrames))
            bytes.resize (mp3BytesFor (numFrames));

        // LAME's interface takes the samples without const; it only reads them.
        auto* pcm = const_cast<short*> (reinterpret_cast<const short*> (interleaved));
        const int encoded = lame_encode_buffer_interleaved (lame, pcm, numFrames, bytes.data(), (int) bytes.size());
        if (encoded < 0)
            return fail (codeOf (encoded), "encode audio");

        return writeBytes (encoded, "write the file");
    }

    juce::String finish() override
    {
        if (lame == nullptr || out == nullptr)
            return mp3FailureMessage (codeOf (-3), "finish the file");

        const int flushed = lame_encode_flush (lame, bytes.data(), (int) bytes.size());
        if (flushed < 0)
            return fail (codeOf (flushed), "finish the file");
        if (auto failure = writeBytes (flushed, "finish the file"); failure.isNotEmpty())
            return failure;

        // The first frame was held back for the tag, which is complete only now.
        const std::size_t tagSize = lame_get_lametag_frame (lame, bytes.data(), bytes.size());
        if (tagSize > 0)
        {
            errno = 0;
            if (std::fseek (out, 0, SEEK_SET) != 0 || std::fwrite (bytes.data(), 1, tagSize, out) != tagSize)
                return fail (errnoCode(), "finish the file");
        }

        errno = 0;
        const int closed = std::fclose (out);
        out = nullptr;
        if (closed != 0)
            return fail (errnoCode(), "finish the file");

        release();
        return {};
    }

private:
    juce::String writeBytes (int count, const char* step)
    {
        errno = 0;
        if (count > 0 && std::fwrite (bytes.data(), 1, (std::size_t) count, out) != (std::size_t) count)
            return fail (errnoCode(), step);
        return {};
    }

    juce::String fail (std::uint32_t code, const char* step)
    {
        release();
        return mp3FailureMessage (code, step);
    }

    void release() noexcept
    {
        if (out != nullptr)
            std::fclose (out);
        out = nullptr;
        if (lame != nullptr)
            lame_close (lame);
        lame = nullptr;
    }

    lame_global_flags* lame = nullptr;
    std::FILE* out = nullptr;
    std::vector<unsigned char> bytes;
};
} // namespace

std::unique_ptr<Mp3Encoder> makePlatformMp3Encoder()
{
    return std::make_unique<LameMp3Encoder>();
}

} // namespace Plonkwerk
