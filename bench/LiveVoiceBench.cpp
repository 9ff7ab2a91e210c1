#include "BenchSupport.h"

#include "live/LivePresetChain.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
    /** One second of a 150 Hz pulse-rich tone with a 5.5 Hz vibrato and a little breath noise. */
    std::vector<float> voicedSecond (double sr)
    {
        const auto breath = pk::bench::makeNoise ((size_t) sr, 0x5eedu);
        std::vector<float> out ((size_t) sr);
        double phase = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = (double) i / sr;
            const double f = 150.0 * (1.0 + 0.02 * std::sin (2.0 * std::numbers::pi * 5.5 * t));
            phase += 2.0 * std::numbers::pi * f / sr;
            double s = 0.0;
            for (int k = 1; k <= 12; ++k)
                s += std::sin (k * phase) / k;
            out[i] = (float) (0.18 * s) + 0.01f * breath[i];
        }
        return out;
    }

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
        chain.setSmoothedMacros (macros);
        chain.prepare (sr);

        const auto voice = voicedSecond (sr);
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

BENCHMARK (liveVoice)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, pk::drop::numPresets - 1, 1), { 0, 1 } })
    ->Unit (benchmark::kMillisecond);
