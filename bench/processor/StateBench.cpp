// Saving and restoring the plug-in state of an edited drop (8 Zorps, 8 Blorts) whose vocal is a
// 60 s kept take at 48 kHz, as a host does on its message thread. The state holds the take as FLAC
// (about as many bytes as a real voice makes: a voiced tone with breath noise, 24 bits). Restoring
// into a processor that holds the take already reloads nothing; restoring into a fresh one also
// queues the take's decoding on the worker pool, which is waited for outside the timing.

#include "BenchSupport.h"

#include "processor/PluginProcessor.h"
#include "processor/files/TakeAudio.h"

#include "document/PresetTable.h"

#include <juce_events/juce_events.h>

namespace
{

std::shared_ptr<Plonkwerk::VocalData> minuteTake()
{
    static const auto take = [] {
        const auto voice = pk::bench::makeVoiced (48000.0, 60.0, 140.0);
        juce::AudioBuffer<float> buffer (2, (int) voice.size());
        buffer.copyFrom (0, 0, voice.data(), (int) voice.size());
        buffer.copyFrom (1, 0, voice.data(), (int) voice.size());
        return Plonkwerk::encodeTakeFlac (buffer, 48000.0, "0b7e3c2a-5d41-4f6e-9a1b-2c3d4e5f6a7b",
                                          "Mic take 2024-05-01 10.00.00")
            .vocal;
    }();
    return take;
}

pk::drop::Treatment fullTreatment()
{
    auto t = pk::drop::treatmentFromRecipe (5);
    t.recipe = -1;
    t.effects.clear();
    t.sounds.clear();
    for (int k = 0; k < pk::drop::maxZorps; ++k)
    {
        auto zorp = pk::drop::makeEffectBlock ((pk::drop::ZorpKind) (3 * k), { 0.5f });
        zorp.spansVocal = false;
        zorp.start = 0.5 * k;
        zorp.end = 0.5 * k + 2.0;
        t.effects.push_back (zorp);
    }
    for (int k = 0; k < pk::drop::maxBlorts; ++k)
    {
        auto blort = pk::drop::makeSoundBlock ((pk::drop::BlortKind) (k % 7), 1.0 * k, 1.0 * k + 1.5, -6.0f);
        blort.reverbSend = 0.25f;
        t.sounds.push_back (blort);
    }
    pk::drop::sanitiseTreatment (t);
    return t;
}

/** A processor holding the take as its vocal and an edited drop over its first 20 s. */
void prepare (PlonkwerkAudioProcessor& p)
{
    auto take = minuteTake();
    p.startTakeLoad ([take] { return Plonkwerk::LoadResult { take, {} }; });
    while (p.loadsInFlight.load() > 0)
        p.tick();
    const auto treatment = fullTreatment();
    p.setTrim ({ 0.0, 20.0 }, &treatment);
}

void BM_SaveStateOfAMinuteTake (benchmark::State& state)
{
    PlonkwerkAudioProcessor p;
    prepare (p);
    juce::MemoryBlock chunk;
    for (auto _ : state)
    {
        p.getStateInformation (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }
    state.counters["stateMB"] = (double) chunk.getSize() / 1.0e6;
}
BENCHMARK (BM_SaveStateOfAMinuteTake)->Unit (benchmark::kMillisecond);

void BM_RestoreStateOfAMinuteTakeAlreadyLoaded (benchmark::State& state)
{
    PlonkwerkAudioProcessor p;
    prepare (p);
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    for (auto _ : state)
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    if (p.loadsInFlight.load() != 0)
        state.SkipWithError ("the take was loaded again");
}
BENCHMARK (BM_RestoreStateOfAMinuteTakeAlreadyLoaded)->Unit (benchmark::kMillisecond);

void BM_RestoreStateOfAMinuteTakeIntoAFreshProcessor (benchmark::State& state)
{
    juce::MemoryBlock chunk;
    {
        PlonkwerkAudioProcessor saved;
        prepare (saved);
        saved.getStateInformation (chunk);
    }
    PlonkwerkAudioProcessor p;
    for (auto _ : state)
    {
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());

        state.PauseTiming();
        while (p.loadsInFlight.load() > 0) // the take decoded, then replaced by another vocal
            p.tick();
        p.startTakeLoad ([] {
            juce::AudioBuffer<float> blip (2, 480);
            blip.clear();
            return Plonkwerk::encodeTakeFlac (blip, 48000.0, "other", {});
        });
        while (p.loadsInFlight.load() > 0)
            p.tick();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_RestoreStateOfAMinuteTakeIntoAFreshProcessor)->Unit (benchmark::kMillisecond);

} // namespace
