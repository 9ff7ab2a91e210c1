// Playback on the processor. PLAY's road from the request to the buffer published for the audio
// thread (a 4 s drop at 48 kHz from a 44.1 kHz vocal) against the bare offline render of the same
// drop, and the audio callback in 64- and 512-sample blocks at 48 kHz for the live preset voice,
// an edited drop's eight-Zorp live chain, and playback with a sample preview.
//
// Counters: "renderMs" and "playMs" (per request), "overheadPct" (what the processor adds to the
// render: converting the vocal, copying and wrapping the drop, the pool and the timer); for the
// callback "cpuPct" (time in processBlock over the audio's own length) and "worstBlockPct" (the
// slowest block over ten seconds in the thread's own CPU time, in percent of one block's period;
// "worstBlockWallPct" is the same by the wall clock, preemptions included).

#include "ProcessorBenchSupport.h"

#include "processor/PluginProcessor.h"
#include "processor/export/RequestedDrop.h"
#include "processor/files/AudioFormats.h"
#include "processor/files/Resample.h"
#include "processor/files/VocalFile.h"

#include "document/PresetTable.h"
#include "render/OfflineRenderer.h"

#include <chrono>
#include <ctime>

namespace
{
using pk::bench::Clock, pk::bench::msSince, pk::bench::threadCpuMs, pk::bench::tickUntil, pk::bench::voicedVocal;

bool useVocal (PlonkwerkAudioProcessor& p, std::shared_ptr<Plonkwerk::VocalData> vocal)
{
    p.startTakeLoad ([vocal] { return Plonkwerk::LoadResult { vocal, {} }; });
    return tickUntil (p, [&] { return p.loadsInFlight.load() == 0; });
}

/** The first preset's recipe at a fixed length of 4 s. */
pk::drop::Treatment fourSecondDrop()
{
    auto t = pk::drop::treatmentFromRecipe (0);
    t.autoLength = false;
    t.lengthSeconds = 4.0;
    return t;
}

/** `freshVocal`: every PLAY comes right after the vocal arrived, so converting it to the device
    rate is on the path; otherwise the vocal was loaded earlier and its converted copy is ready, as
    for every PLAY and edit after the first. */
void playPathAgainstBareRender (benchmark::State& state, bool freshVocal)
{
    constexpr double deviceRate = 48000.0;
    const auto vocal44k = voicedVocal (44100.0, 3.0);
    const auto treatment = fourSecondDrop();

    PlonkwerkAudioProcessor p;
    p.prepareToPlay (deviceRate, 512);
    p.setTreatment (treatment, false);

    // The bare render: the same drop from the vocal already at the device rate.
    const auto vocal48k = Plonkwerk::resampleBuffer (vocal44k->samples, 44100.0, deviceRate, nullptr);
    pk::drop::RenderInput input;
    input.left = vocal48k.getReadPointer (0);
    input.right = vocal48k.getReadPointer (1);
    input.numSamples = vocal48k.getNumSamples();
    input.sampleRate = deviceRate;
    input.treatment = &treatment;
    input.macros = treatment.macros;

    // The bare render runs on a worker thread too, as the processor's render does, and the two
    // alternate, so that the machine's load weighs on both alike.
    juce::ThreadPool workers (1);
    double renderMs = 0.0, playMs = 0.0;
    int dropSamples = 0;
    for (auto _ : state)
    {
        {
            const auto start = Clock::now();
            workers.addJob ([&] {
                const juce::ScopedNoDenormals noDenormals;
                const auto rendered = pk::drop::renderDrop (input);
                dropSamples = (int) rendered.left.size();
                benchmark::DoNotOptimize (rendered.left.data());
            });
            while (workers.getNumJobs() > 0)
                std::this_thread::yield();
            renderMs += msSince (start);
        }

        state.PauseTiming();
        if (freshVocal || p.getVocal() == nullptr)
        {
            if (! useVocal (p, std::make_shared<Plonkwerk::VocalData> (*vocal44k)))
            {
                state.SkipWithError ("the vocal did not load");
                return;
            }
        }
        if (! freshVocal && ! tickUntil (p, [&] { return p.getCachedResampledRate() == deviceRate; }))
        {
            state.SkipWithError ("the vocal was not converted");
            return;
        }
        state.ResumeTiming();

        const auto start = Clock::now();
        p.requestPreviewRender();
        const int generation = p.getRenderGeneration();
        if (! tickUntil (p, [&] {
                auto* b = p.pendingPlayBuffer.load();
                return b != nullptr && b->id == generation;
            }))
        {
            state.SkipWithError ("no buffer was published");
            return;
        }
        playMs += msSince (start);
    }

    const auto n = (double) state.iterations();
    state.counters["renderMs"] = renderMs / n;
    state.counters["playMs"] = playMs / n;
    state.counters["overheadPct"] = 100.0 * (playMs - renderMs) / renderMs;
    state.counters["dropSeconds"] = dropSamples / deviceRate;
}

//==============================================================================
enum class Mode
{
    liveVoice,
    liveChain,
    playbackWithPreview,
};

pk::drop::Treatment eightLiveZorps()
{
    using pk::drop::ZorpKind;
    auto t = pk::drop::treatmentFromRecipe (0);
    t.effects.clear();
    for (auto kind : { ZorpKind::polish, ZorpKind::hard_tune, ZorpKind::radio, ZorpKind::vocoder, ZorpKind::doubler,
                       ZorpKind::filter_sweep, ZorpKind::echo_throw, ZorpKind::reverb })
    {
        auto z = pk::drop::makeEffectBlock (kind);
        z.spansVocal = true;
        t.addZorp (z);
    }
    return t;
}

/** A file in the temporary folder, removed at the end. */
struct TempFile
{
    TempFile() : file (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plonkwerk-preview", ".wav")) {}
    ~TempFile() { file.deleteFile(); }
    juce::File file;
};

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    juce::WavAudioFormat wav;
    auto* stream = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, 2, 16, {}, 0));
    if (writer == nullptr)
    {
        delete stream;
        return false;
    }
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

void processBlockAt48k (benchmark::State& state, Mode mode)
{
    constexpr double rate = 48000.0;
    const int block = (int) state.range (0);
    const auto voice = pk::bench::makeVoiced (rate, 10.0, 140.0);

    PlonkwerkAudioProcessor p;
    p.prepareToPlay (rate, block);
    p.loopEnabled = true;
    TempFile previewFile;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    auto runBlock = [&] (size_t start) {
        buffer.copyFrom (0, 0, voice.data() + start, block);
        buffer.copyFrom (1, 0, voice.data() + start, block);
        p.processBlock (buffer, midi);
    };

    if (mode == Mode::liveChain)
    {
        p.setTreatment (eightLiveZorps(), false);
        p.liveChainRebuildRequested = true;
        p.tick();
        for (int i = 0; i < 2000 && ! p.zorpChainLive.load(); ++i)
            runBlock (0);
        if (! p.zorpChainLive.load())
        {
            state.SkipWithError ("the live chain did not go live");
            return;
        }
    }
    if (mode == Mode::playbackWithPreview)
    {
        auto drop = std::make_shared<PlonkwerkAudioProcessor::PlayBuffer>();
        const auto left = pk::bench::makeVoiced (rate, 4.0, 200.0);
        drop->drop.setSize (2, (int) left.size());
        drop->dryVocal.setSize (2, (int) left.size());
        for (int ch = 0; ch < 2; ++ch)
        {
            drop->drop.copyFrom (ch, 0, left.data(), (int) left.size());
            drop->dryVocal.copyFrom (ch, 0, left.data(), (int) left.size());
        }
        p.adoptPlayBuffer (drop);

        const auto sample = pk::bench::makeVoiced (44100.0, 30.0, 300.0);
        juce::AudioBuffer<float> sampleAudio (2, (int) sample.size());
        sampleAudio.copyFrom (0, 0, sample.data(), (int) sample.size());
        sampleAudio.copyFrom (1, 0, sample.data(), (int) sample.size());
        juce::AudioFormatManager formats;
        Plonkwerk::registerAudioFormats (formats);
        if (! writeWav (previewFile.file, sampleAudio, 44100.0) || ! p.previewPlayer.play (previewFile.file, formats))
        {
            state.SkipWithError ("the preview did not start");
            return;
        }
    }

    // A second of warming up, then ten seconds timed block by block.
    for (size_t start = 0; start + (size_t) block <= 48000; start += (size_t) block)
        runBlock (start);

    double totalMs = 0.0, worstMs = 0.0, worstCpuMs = 0.0;
    juce::int64 blocks = 0;
    for (auto _ : state)
    {
        if (mode == Mode::playbackWithPreview && ! p.previewPlayer.isSounding())
        {
            state.PauseTiming();
            juce::AudioFormatManager formats;
            Plonkwerk::registerAudioFormats (formats);
            p.previewPlayer.play (previewFile.file, formats);
            state.ResumeTiming();
        }
        for (size_t start = 0; start + (size_t) block <= voice.size(); start += (size_t) block)
        {
            const auto t0 = Clock::now();
            const double cpu0 = threadCpuMs();
            runBlock (start);
            const double ms = msSince (t0);
            totalMs += ms;
            worstMs = juce::jmax (worstMs, ms);
            worstCpuMs = juce::jmax (worstCpuMs, threadCpuMs() - cpu0);
            ++blocks;
        }
        if (mode == Mode::liveVoice && p.zorpChainLive.load())
            state.SkipWithError ("the live chain ran instead of the voice");
        if (mode == Mode::playbackWithPreview && ! p.isPlaying())
            state.SkipWithError ("the drop stopped playing");
    }

    const double periodMs = 1000.0 * block / rate;
    state.counters["cpuPct"] = 100.0 * totalMs / ((double) blocks * periodMs);
    state.counters["worstBlockPct"] = 100.0 * worstCpuMs / periodMs;
    state.counters["worstBlockWallPct"] = 100.0 * worstMs / periodMs;
    pk::bench::reportRealtime (state, (double) (voice.size() / (size_t) block * (size_t) block) / rate);
}
}

BENCHMARK_CAPTURE (playPathAgainstBareRender, convertedVocal, false)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK_CAPTURE (playPathAgainstBareRender, freshVocal, true)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (12);

/** Converting the 3 s stereo vocal from 44.1 to 48 kHz, as the pool does once per vocal and rate. */
void vocalConversion3s (benchmark::State& state)
{
    const auto vocal = voicedVocal (44100.0, 3.0);
    for (auto _ : state)
    {
        const auto converted = Plonkwerk::resampleBuffer (vocal->samples, 44100.0, 48000.0, nullptr);
        benchmark::DoNotOptimize (converted.getReadPointer (0));
    }
    pk::bench::reportRealtime (state, 3.0);
}
BENCHMARK (vocalConversion3s)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (12);
BENCHMARK_CAPTURE (processBlockAt48k, liveVoice, Mode::liveVoice)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (processBlockAt48k, liveChain, Mode::liveChain)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (processBlockAt48k, playbackWithPreview, Mode::playbackWithPreview)
    ->Arg (64)
    ->Arg (512)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (3);
