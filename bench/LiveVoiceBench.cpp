/*
 * Times the live preset chain on one second of voiced signal in 128-sample blocks, for each preset
 * with its own macros and with all macros at 1. The chain gets its preset and macros before
 * prepare and keeps its state through all iterations, while the input is copied afresh in each.
 */
#include "BenchSupport.h"

#include "live/LivePresetChain.h"

#include <string>
#include <vector>

namespace
{
void liveVoice (benchmark::State& state)
{
    constexpr double sr = 48000.0;
    constexpr int block = 128;
    const int preset = (int) state.range (0);
    const bool allMacrosFull = state.range (1) != 0;

    // The preset's own macros, or every macro at 1 (every stage running).
    auto macros = pk::drop::presetRow (preset).macros;
    if (allMacrosFull)
        macros.fill (1.0f);

    pk::drop::LivePresetChain chain;
    chain.setPreset (preset);
    chain.setMacroTargets (macros);
    // Target and smoothed values start out equal, so the timing does not include a glide between
    // them.
    chain.setSmoothedMacros (macros);
    chain.prepare (sr);

    const auto voice = pk::bench::makeVoiced (sr, 1.0);
    std::vector<float> left (voice.size()), right (voice.size());

    for (auto _ : state)
    {
        left = voice;
        right = voice;
        for (size_t start = 0; start < left.size(); start += block)
            chain.process (left.data() + start, right.data() + start,
                           (int) std::min<size_t> (block, left.size() - start));
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetLabel (std::string (pk::drop::presetRow (preset).shortName) + (allMacrosFull ? " macros 1" : ""));
    pk::bench::reportRealtime (state, 1.0);
}
}

// The product pairs each preset index with 0 and 1, so every preset runs twice; the label marks
// the second run.
BENCHMARK (liveVoice)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, pk::drop::numPresets - 1, 1), { 0, 1 } })
    ->Unit (benchmark::kMillisecond);
