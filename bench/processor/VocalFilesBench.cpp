// Loading vocals and takes, and converting a buffer's sample rate. "xRealtime" counts the audio's
// own length: a 300 s stereo 48 kHz WAV read into a vocal with its overview, a 60 s stereo FLAC
// take read from a file and from its bytes in memory, and 60 s of stereo from 44.1 to 48 kHz.

#include "BenchSupport.h"
#include "UniqueTemporaryFolder.h"

#include "processor/files/AudioFormats.h"
#include "processor/files/Resample.h"
#include "processor/files/TakeAudio.h"
#include "processor/files/VocalFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{

juce::AudioBuffer<float> voicedStereo (double rate, double seconds)
{
    const auto left = pk::bench::makeVoiced (rate, seconds, 150.0);
    const auto right = pk::bench::makeVoiced (rate, seconds, 190.0);
    juce::AudioBuffer<float> buffer (2, (int) left.size());
    buffer.copyFrom (0, 0, left.data(), (int) left.size());
    buffer.copyFrom (1, 0, right.data(), (int) right.size());
    return buffer;
}

/** A file in a folder of this program's own in the temporary folder, removed when the program ends. */
struct TempAudioFile
{
    explicit TempAudioFile (const char* suffix)
        : folder (pk::test::makeUniqueTemporaryFolder ("plonkwerk-bench")), file (folder.getChildFile (juce::String ("audio") + suffix))
    {
    }
    ~TempAudioFile() { folder.deleteRecursively(); }
    juce::File folder;
    juce::File file;
};

const juce::File& wav300s()
{
    static TempAudioFile temp (".wav");
    static const bool written = [] {
        const auto audio = voicedStereo (48000.0, 300.0);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (temp.file), 48000.0, 2, 24, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }();
    (void) written;
    return temp.file;
}

std::shared_ptr<const juce::MemoryBlock> flacTake60s()
{
    static const auto take = Plonkwerk::encodeTakeFlac (voicedStereo (48000.0, 60.0), 48000.0, "bench", "Mic take");
    return take.vocal != nullptr ? take.vocal->flac : nullptr;
}

const juce::File& flacFile60s()
{
    static TempAudioFile temp (".flac");
    static const bool written = [] {
        const auto bytes = flacTake60s();
        return bytes != nullptr && temp.file.replaceWithData (bytes->getData(), bytes->getSize());
    }();
    (void) written;
    return temp.file;
}

void loadFile (benchmark::State& state, const juce::File& file, double seconds)
{
    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);
    for (auto _ : state)
    {
        auto result = Plonkwerk::loadVocalFile (file, formats);
        if (result.vocal == nullptr)
            state.SkipWithError (result.error.toRawUTF8());
        benchmark::DoNotOptimize (result.vocal.get());
    }
    pk::bench::reportRealtime (state, seconds);
}

void BM_LoadVocalWav300s (benchmark::State& state)
{
    loadFile (state, wav300s(), 300.0);
}
BENCHMARK (BM_LoadVocalWav300s)->Unit (benchmark::kMillisecond);

void BM_LoadFlacTakeFile60s (benchmark::State& state)
{
    loadFile (state, flacFile60s(), 60.0);
}
BENCHMARK (BM_LoadFlacTakeFile60s)->Unit (benchmark::kMillisecond);

void BM_DecodeTakeFlac60s (benchmark::State& state)
{
    const auto bytes = flacTake60s();
    for (auto _ : state)
    {
        auto result = Plonkwerk::decodeTakeFlac (bytes, "bench", "Mic take");
        if (result.vocal == nullptr)
            state.SkipWithError (result.error.toRawUTF8());
        benchmark::DoNotOptimize (result.vocal.get());
    }
    pk::bench::reportRealtime (state, 60.0);
}
BENCHMARK (BM_DecodeTakeFlac60s)->Unit (benchmark::kMillisecond);

void BM_ResampleBuffer60s (benchmark::State& state)
{
    static const auto audio = voicedStereo (44100.0, 60.0);
    for (auto _ : state)
    {
        auto out = Plonkwerk::resampleBuffer (audio, 44100.0, 48000.0, nullptr);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }
    pk::bench::reportRealtime (state, 60.0);
}
// Pieces run on helper threads, so the rate is taken over wall-clock time.
BENCHMARK (BM_ResampleBuffer60s)->Unit (benchmark::kMillisecond)->UseRealTime();

} // namespace
