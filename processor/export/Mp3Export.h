#pragma once

// The MP3 export of a rendered drop: the checks of the buffer and the target, the export rate
// (44.1 or 48 kHz), the conversion to interleaved 16-bit PCM fed to an encoder one second at a
// time, a temporary file beside the target, and the replace.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>

namespace Plonkwerk
{

/** The MPEG-1 Layer III bitrates in kbit/s (without the free format). */
constexpr std::array<int, 14> kMp3Bitrates { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };

/** The bitrate every MP3 export asks for, in kbit/s (constant bitrate). */
constexpr int mp3ExportBitrate = 320;

/** "MP3 export failed (" + step + ", 0x" + code + ").", the code read as an unsigned 32-bit
    number in lower-case hexadecimal without leading zeros. */
juce::String mp3FailureMessage (std::uint32_t code, const juce::String& step);

/** The rate an MP3 of audio at `sampleRate` is encoded at: the rate rounded to the nearest
    integer when that is 44100 or 48000; otherwise 44100 for a whole multiple of 44100 and 48000
    for any other rate. 0 for a rate that is not a positive finite number. */
int mp3ExportRate (double sampleRate) noexcept;

/** A float sample as 16-bit PCM: infinite and NaN become 0, the rest is clamped to -1..1,
    multiplied by 32767 and rounded half away from zero. */
std::int16_t pcm16 (float sample) noexcept;

/** What turns interleaved 16-bit stereo PCM into an MP3 file. The export calls `begin` once,
    `encode` once per chunk of at most one second, then `finish`; each call answers an empty text,
    or the failure text (made by mp3FailureMessage, naming the failing step and its code), after
    which the encoder has let go of the file and is not called again for this file. */
class Mp3Encoder
{
public:
    virtual ~Mp3Encoder() = default;

    /** Starts an encode into `file` (created new) of two-channel audio at `sampleRate` (44100 or
        48000), MPEG-1 Layer III at a constant `bitrateKbps`. */
    virtual juce::String begin (const juce::File& file, int sampleRate, int bitrateKbps) = 0;

    /** Encodes `numFrames` frames of interleaved samples (left, right). */
    virtual juce::String encode (const std::int16_t* interleaved, int numFrames) = 0;

    /** Flushes what the encoder holds and completes the file. */
    virtual juce::String finish() = 0;
};

/** The encoder of this platform: libmp3lame, writing the file itself (LameMp3Encoder.cpp). */
std::unique_ptr<Mp3Encoder> makePlatformMp3Encoder();

/** Encodes a two-channel buffer into `file` at `exportRate` and `bitrateKbps`: the buffer is cut
    into chunks of at most `exportRate` frames (the last holds the rest), each converted with
    pcm16 into one reused interleaved chunk and handed to the encoder. Returns an empty text or
    the encoder's failure text. */
juce::String writeMp3 (const juce::AudioBuffer<float>& buffer, int exportRate, const juce::File& file, int bitrateKbps,
                       Mp3Encoder& encoder);

/** Writes a two-channel buffer at `sampleRate` as an MP3 file at `target` with the platform's
    encoder. Returns true when the target holds the new file; `error` is emptied first and set on
    every failure. The target keeps its old contents until the final replace, and the temporary
    file beside it is always removed. */
bool exportMp3 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& target, juce::String& error);

/** The same with a given encoder. */
bool exportMp3 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& target, juce::String& error,
                Mp3Encoder& encoder);

} // namespace Plonkwerk
