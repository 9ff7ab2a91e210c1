#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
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

} // namespace pk::bench
