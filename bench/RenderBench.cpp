// The whole offline render of a drop: each preset's drop on a 4 s synthetic voiced vocal at
// 48 kHz, and the busiest drop (8 Zorps, 8 Blorts with a user sample). "xRealtime" counts the
// rendered drop's own length; "vocalXRealtime" the 4 s of vocal.

#include "BenchSupport.h"

#include "../tests/render/FullDrop.h"
#include "../tests/render/SyntheticVocal.h"

#include "document/PresetTable.h"
#include "kernels/ScopedFlushToZero.h"
#include "render/OfflineRenderer.h"

namespace
{

constexpr double benchRate = 48000.0;
constexpr double vocalSeconds = 4.0;

void renderAndReport (benchmark::State& state, const pk::drop::Treatment& treatment, const pk::drop::SampleProvider& provider)
{
    static const auto vocal = pk::drop::testing::makeSyntheticVocal (vocalSeconds, benchRate);
    const pk::drop::ScopedFlushToZero ftz; // renders run with denormals flushed, as their callers set it

    pk::drop::RenderInput input;
    input.left = vocal.left.data();
    input.right = vocal.right.data();
    input.numSamples = static_cast<int> (vocal.left.size());
    input.sampleRate = benchRate;
    input.treatment = &treatment;
    input.macros = treatment.macros;
    input.sampleProvider = provider;

    double renderedSeconds = 0.0;
    for (auto _ : state)
    {
        auto drop = pk::drop::renderDrop (input);
        renderedSeconds = static_cast<double> (drop.left.size()) / benchRate;
        benchmark::DoNotOptimize (drop.left.data());
    }
    pk::bench::reportRealtime (state, renderedSeconds);
    state.counters["vocalXRealtime"] = benchmark::Counter (vocalSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["dropSeconds"] = renderedSeconds;
}

void BM_RenderPresetDrop (benchmark::State& state)
{
    const auto treatment = pk::drop::treatmentFromRecipe (static_cast<int> (state.range (0)));
    state.SetLabel (pk::drop::presetRow (static_cast<int> (state.range (0))).name);
    renderAndReport (state, treatment, {});
}
BENCHMARK (BM_RenderPresetDrop)->DenseRange (0, 9)->Unit (benchmark::kMillisecond);

void BM_RenderFullDrop (benchmark::State& state)
{
    static const auto sample = pk::drop::testing::makeFullDropSample (benchRate);
    const auto treatment = pk::drop::testing::makeFullDropTreatment();
    renderAndReport (state, treatment, [] (const std::string& path) -> const pk::drop::StereoBuffer* { return path == pk::drop::testing::fullDropSamplePath ? &sample : nullptr; });
}
BENCHMARK (BM_RenderFullDrop)->Unit (benchmark::kMillisecond);

} // namespace
