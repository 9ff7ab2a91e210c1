#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace pk::bench
{

/** Reports how many times faster than real time one iteration ran, as the counter "xRealtime".
    `audioSecondsPerIteration` is the length of audio one iteration processes. */
inline void reportRealtime (benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["xRealtime"] = benchmark::Counter (audioSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

/** Deterministic white noise in -0.5..0.5. */
inline std::vector<float> makeNoise (std::size_t length, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> out (length);
    for (auto& s : out)
        s = dist (rng);
    return out;
}

/** A voiced, pitched test signal: a pulse-rich tone (twelve harmonics) at `hz` with a 5.5 Hz
    vibrato of 2 % and a little breath noise, `seconds` long. */
inline std::vector<float> makeVoiced (double sampleRate, double seconds, double hz = 150.0)
{
    const auto n = (std::size_t) (sampleRate * seconds);
    const auto breath = makeNoise (n, 0x5eedu);
    std::vector<float> out (n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sampleRate;
        const double f = hz * (1.0 + 0.02 * std::sin (2.0 * std::numbers::pi * 5.5 * t));
        phase += 2.0 * std::numbers::pi * f / sampleRate;
        double s = 0.0;
        for (int k = 1; k <= 12; ++k)
            s += std::sin (k * phase) / k;
        out[i] = (float) (0.18 * s) + 0.01f * breath[i];
    }
    return out;
}

} // namespace pk::bench
