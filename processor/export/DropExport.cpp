#include "processor/export/DropExport.h"

#include "processor/export/ExportTarget.h"
#include "processor/export/Mp3Export.h"
#include "processor/export/RequestedDrop.h"
#include "processor/files/VocalFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Plonkwerk
{

namespace
{
constexpr int wavBits = 24;

/** Frames converted and handed to the WAV writer at a time: its blocks (6 bytes a frame) are then
    larger than the stream's buffer and go to the file without a copy. */
constexpr int wavChunkFrames = 16384;

/** Float samples as the 32-bit integers JUCE's writer takes (the values of its own conversion,
    which the 24-bit writer truncates): clamped to -1..1, times 2^31 - 1 in double precision and
    rounded to the nearest, halves to even; NaN becomes 0. Four samples at a time in SSE2 lanes. */
void floatsToInts (const float* source, int* destination, int count) noexcept
{
    const auto low = _mm_set1_pd (-1.0), high = _mm_set1_pd (1.0), scale = _mm_set1_pd (2147483647.0);
    const auto toInts = [&] (__m128d x) {
        x = _mm_and_pd (x, _mm_cmpord_pd (x, x)); // NaN to 0
        return _mm_cvtpd_epi32 (_mm_mul_pd (_mm_min_pd (_mm_max_pd (x, low), high), scale));
    };

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto four = _mm_loadu_ps (source + i);
        const auto first = toInts (_mm_cvtps_pd (four));
        const auto second = toInts (_mm_cvtps_pd (_mm_movehl_ps (four, four)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (destination + i), _mm_unpacklo_epi64 (first, second));
    }
    for (; i < count; ++i)
        destination[i] = _mm_cvtsi128_si32 (toInts (_mm_set1_pd ((double) source[i])));
}

/** Writes the buffer's two channels through the writer in chunks; false when a write fails. */
bool writeStereo (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer)
{
    std::vector<int> left ((size_t) wavChunkFrames), right ((size_t) wavChunkFrames);
    const int* channels[] = { left.data(), right.data(), nullptr };
    for (int start = 0; start < buffer.getNumSamples(); start += wavChunkFrames)
    {
        const int frames = juce::jmin (wavChunkFrames, buffer.getNumSamples() - start);
        floatsToInts (buffer.getReadPointer (0, start), left.data(), frames);
        floatsToInts (buffer.getReadPointer (1, start), right.data(), frames);
        if (! writer.write (channels, frames))
            return false;
    }
    return true;
}

/** Whether the closed file reads back as the WAV that was written: JUCE's stream drops a failed
    write of its last buffer when it closes, which would otherwise leave a truncated file that
    looks like a success. */
bool isCompleteWav (const juce::File& file, int numSamples)
{
    auto input = file.createInputStream();
    if (input == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (input.release(), true));
    return reader != nullptr && reader->numChannels == 2 && (int) reader->bitsPerSample == wavBits
        && reader->lengthInSamples == numSamples && holdsClaimedAudio (*reader, file);
}
} // namespace

void writeWavFile (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& target, ExportResult& result)
{
    if (buffer.getNumChannels() < 2 || buffer.getNumSamples() < 2)
    {
        result.message = "Export produced no audio";
        return;
    }

    if (auto problem = exportTargetNameProblem (target.getFullPathName()); problem.isNotEmpty())
    {
        result.message = problem;
        return;
    }

    const auto folder = target.getParentDirectory();
    if (auto problem = exportFolderProblem (target); problem.isNotEmpty())
    {
        result.message = problem;
        return;
    }

    const juce::TemporaryFile temporary (target, 0);
    const auto& file = temporary.getFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);
    if (stream->failedToOpen())
    {
        result.message = "Can't write to " + folder.getFullPathName();
        return;
    }

    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, wavBits, {}, 0));
        if (writer == nullptr)
        {
            result.message = "Couldn't start the WAV writer";
            return; // the stream is still ours and closes here
        }
        stream.release(); // the writer owns it now

        if (! writeStereo (*writer, buffer))
        {
            result.message = "Ran out of disk space or the write failed";
            return;
        }
        // Deleting the writer completes the header and closes the file.
    }

    if (! isCompleteWav (file, buffer.getNumSamples()))
    {
        result.message = "Ran out of disk space or the write failed";
        return;
    }

    if (! replaceTargetWithTemporary (temporary))
    {
        result.message = couldNotReplaceMessage (target);
        return;
    }

    result.ok = true;
    result.message = "Exported " + target.getFileName();
}

ExportResult exportRenderedDrop (const RenderRequest& request, const pk::drop::RenderedDrop& rendered,
                                 const std::atomic<bool>* cancel, std::atomic<float>* progress)
{
    ExportResult result;
    result.path = request.targetPath;

    for (const auto& path : rendered.missingSamples)
        result.missingSamples.add (juce::String::fromUTF8 (path.c_str(), (int) path.size()));

    if (rendered.cancelled || (cancel != nullptr && cancel->load()))
    {
        result.cancelled = true;
        result.message = "Export cancelled";
        return result;
    }

    const int length = (int) rendered.left.size();
    juce::AudioBuffer<float> audio (2, juce::jmax (length, 1));
    audio.clear();
    if (length > 0)
    {
        audio.copyFrom (0, 0, rendered.left.data(), length);
        audio.copyFrom (1, 0, rendered.right.data(), juce::jmin (length, (int) rendered.right.size()));
    }

    // A path that is not absolute would be taken relative to the working folder.
    if (auto problem = exportTargetNameProblem (request.targetPath); problem.isNotEmpty())
    {
        result.message = problem;
        return result;
    }

    const juce::File target (request.targetPath);
    const double rate = request.vocal != nullptr ? request.vocal->sampleRate : 0.0;
    if (target.hasFileExtension ("mp3"))
    {
        juce::String error;
        result.ok = exportMp3 (audio, rate, target, error);
        result.message = result.ok ? juce::String() : error;
    }
    else
    {
        writeWavFile (audio, rate, target, result);
    }

    if (result.ok && progress != nullptr)
        progress->store (1.0f);
    return result;
}

ExportResult exportDrop (const RenderRequest& request, const std::atomic<bool>* cancel, std::atomic<float>* progress)
{
    if (request.vocal == nullptr)
    {
        ExportResult result;
        result.path = request.targetPath;
        result.message = "Load a vocal first";
        return result;
    }

    // With no kept vocal at all the renderer would still give its closing moment of silence;
    // there is nothing to export.
    const auto& samples = request.vocal->samples;
    const double rate = request.vocal->sampleRate;
    if (std::isfinite (rate) && rate > 0.0)
    {
        const auto span = keptSampleSpan (request.trimStart, request.trimEnd, samples.getNumSamples(), rate);
        if (span.end <= span.first)
        {
            ExportResult result;
            result.path = request.targetPath;
            result.message = "Export produced no audio";
            return result;
        }
    }

    const auto rendered = renderRequestedDrop (request, cancel, progress);
    return exportRenderedDrop (request, rendered, cancel, progress);
}

} // namespace Plonkwerk
