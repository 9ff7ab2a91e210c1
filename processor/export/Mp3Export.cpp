/*
 * Turns a stereo float buffer into an MP3 file beside the target, then swaps it in. The checks run
 * first, from the buffer through the target to the rate, so a bad request fails before a temporary
 * file or an encode is started. Audio at another rate is resampled, then writeMp3 feeds it to the
 * encoder chunk by chunk. Any failure text ends the export with the target's old contents still
 * there.
 */
#include "processor/export/Mp3Export.h"

#include "processor/export/ExportTarget.h"
#include "processor/files/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Plonkwerk
{

juce::String mp3FailureMessage (std::uint32_t code, const juce::String& step)
{
    return "MP3 export failed (" + step + ", 0x" + juce::String::toHexString ((juce::int64) code) + ").";
}

int mp3ExportRate (double sampleRate) noexcept
{
    // Below 0.5 the rate would round to 0, which passes the multiple-of-44100 test further down
    // and would come out as 44100.
    if (! std::isfinite (sampleRate) || ! (sampleRate >= 0.5))
        return 0;
    const long rounded = std::lround (sampleRate);
    if (rounded == 44100 || rounded == 48000)
        return (int) rounded;
    // 88200 leaves no remainder and gives 44100; 96000 leaves 7800 and gives 48000, as does 22050,
    // which is no whole multiple.
    return rounded % 44100 == 0 ? 44100 : 48000;
}

std::int16_t pcm16 (float sample) noexcept
{
    // Needed before the clamp: std::clamp lets NaN through, and lroundf has no defined result for
    // it.
    if (! std::isfinite (sample))
        return 0;
    // The scale is symmetric, so -1.0 gives -32767 and -32768 never occurs; 0.5 gives 16383.5,
    // rounded to 16384.
    return (std::int16_t) std::lroundf (std::clamp (sample, -1.0f, 1.0f) * 32767.0f);
}

juce::String writeMp3 (const juce::AudioBuffer<float>& buffer, int exportRate, const juce::File& file, int bitrateKbps,
                       Mp3Encoder& encoder)
{
    if (auto failure = encoder.begin (file, exportRate, bitrateKbps); failure.isNotEmpty())
        return failure;

    const int total = buffer.getNumSamples();
    // 100000 frames at 44100 go out as 44100, 44100 and 11800. A shorter buffer gets a chunk of
    // just its own length, and the lower bound of 1 keeps the loop advancing.
    const int chunkFrames = juce::jlimit (1, juce::jmax (1, total), exportRate);
    std::vector<std::int16_t> chunk ((size_t) chunkFrames * 2);
    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getReadPointer (1);

    for (int start = 0; start < total; start += chunkFrames)
    {
        const int frames = juce::jmin (chunkFrames, total - start);
        for (int i = 0; i < frames; ++i)
        {
            chunk[(size_t) (2 * i)] = pcm16 (left[start + i]);
            chunk[(size_t) (2 * i + 1)] = pcm16 (right[start + i]);
        }
        if (auto failure = encoder.encode (chunk.data(), frames); failure.isNotEmpty())
            return failure;
    }

    return encoder.finish();
}

bool exportMp3 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& target, juce::String& error)
{
    const auto encoder = makePlatformMp3Encoder();
    return exportMp3 (buffer, sampleRate, target, error, *encoder);
}

bool exportMp3 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& target, juce::String& error,
                Mp3Encoder& encoder)
{
    error = {};
    const auto fail = [&error] (const juce::String& message) {
        error = message;
        return false;
    };

    if (buffer.getNumChannels() < 2 || buffer.getNumSamples() < 2)
        return fail ("Export produced no audio");

    if (std::find (kMp3Bitrates.begin(), kMp3Bitrates.end(), mp3ExportBitrate) == kMp3Bitrates.end())
        return fail ("Unsupported MP3 bitrate: " + juce::String (mp3ExportBitrate) + " kbps");

    if (auto problem = exportTargetNameProblem (target.getFullPathName()); problem.isNotEmpty())
        return fail (problem);

    if (target.isDirectory())
        return fail ("Can't write there: " + target.getFullPathName() + " is a folder");

    if (auto problem = exportFolderProblem (target); problem.isNotEmpty())
        return fail (problem);

    const int exportRate = mp3ExportRate (sampleRate);
    if (exportRate == 0)
        return fail ("Couldn't convert the sample rate for MP3 export");

    juce::AudioBuffer<float> converted;
    // A rate such as 44100.3 rounds to the export rate and is encoded as it stands, without a
    // resample.
    const bool keepRate = std::lround (sampleRate) == exportRate;
    if (! keepRate)
    {
        converted = resampleBuffer (buffer, sampleRate, (double) exportRate, nullptr);
        if (converted.getNumChannels() < 2 || converted.getNumSamples() < 2)
            return fail ("Couldn't convert the sample rate for MP3 export");
    }
    const auto& audio = keepRate ? buffer : converted;

    // Its destructor deletes the temporary file, so every return below cleans up after itself.
    const juce::TemporaryFile temporary (target, 0);
    const auto& file = temporary.getFile();

    if (auto failure = writeMp3 (audio, exportRate, file, mp3ExportBitrate, encoder); failure.isNotEmpty())
        return fail (failure);

    // Without this an encoder that reports success but writes nothing would replace a good target
    // with an empty file.
    if (! (file.existsAsFile() && file.getSize() > 0))
        return fail ("The MP3 encoder wrote no data");

    if (! replaceTargetWithTemporary (temporary))
        return fail (couldNotReplaceMessage (target));

    return true;
}

} // namespace Plonkwerk
