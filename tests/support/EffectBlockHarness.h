#pragma once

// Helpers for driving block effects in tests: make one through its maker with chosen
// parameters, run a stereo buffer through it in blocks, and measure the result.

#include "document/DropRecords.h"
#include "effects/EffectClasses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace pk::drop::fxtest
{

using Maker = std::unique_ptr<BlockEffect> (*) (const detail::EffectArgs&);

struct Stereo
{
    std::vector<float> left, right;

    Stereo() = default;
    explicit Stereo (std::size_t n) : left (n, 0.0f), right (n, 0.0f) {}

    std::size_t size() const noexcept { return left.size(); }
    bool operator== (const Stereo& other) const = default;
};

/** Everything a maker is given, with the catalogue defaults for the block. */
struct FxSetup
{
    ZorpKind kind = ZorpKind::reverb;
    std::vector<std::pair<int, float>> params; // overrides by parameter index
    float amount = 1.0f;
    int firstSample = 0;
    int endSample = 2147483647;
    double sampleRate = 48000.0;
    float tempo = 120.0f;
};

inline std::unique_ptr<BlockEffect> makeFx (Maker maker, const FxSetup& setup)
{
    EffectBlock block = makeEffectBlock (setup.kind);
    for (const auto& [index, value] : setup.params)
        block.params[(std::size_t) index] = value;
    const detail::EffectArgs args { block, setup.amount, setup.firstSample, setup.endSample,
                                    setup.sampleRate, setup.tempo };
    return maker (args);
}

/** Runs the buffer through the effect in blocks starting at timeline sample `position`. */
inline void runBlocks (BlockEffect& fx, Stereo& audio, int position = 0, int blockSize = 512)
{
    const int n = (int) audio.size();
    for (int done = 0; done < n; done += blockSize)
    {
        const int count = std::min (blockSize, n - done);
        fx.process (audio.left.data() + done, audio.right.data() + done, count, position + done);
    }
}

/** The warm-up the callers give every new effect: 16 blocks of 512 silent samples. */
inline void warmUp (BlockEffect& fx, int position)
{
    Stereo silence (16 * 512);
    runBlocks (fx, silence, position);
}

inline Stereo sine (double frequency, double sampleRate, std::size_t n, float amplitude = 0.5f)
{
    Stereo s (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float v = amplitude * (float) std::sin (2.0 * std::numbers::pi * frequency * (double) i / sampleRate);
        s.left[i] = v;
        s.right[i] = v;
    }
    return s;
}

/** Deterministic noise in -amplitude..amplitude, different on each channel. */
inline Stereo noise (std::size_t n, float amplitude = 0.5f, std::uint32_t seed = 12345u)
{
    Stereo s (n);
    std::uint32_t x = seed;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return (float) (x >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
    };
    for (std::size_t i = 0; i < n; ++i)
    {
        s.left[i] = amplitude * next();
        s.right[i] = amplitude * next();
    }
    return s;
}

inline double rms (const std::vector<float>& v, std::size_t from, std::size_t to)
{
    to = std::min (to, v.size());
    if (to <= from)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += (double) v[i] * (double) v[i];
    return std::sqrt (sum / (double) (to - from));
}

inline float peak (const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min (to, v.size());
    float p = 0.0f;
    for (std::size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}

inline std::size_t peakIndex (const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min (to, v.size());
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    return best;
}

inline bool allFinite (const Stereo& s)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

/** Level of one frequency in a signal (single-bin DFT magnitude, as an amplitude). */
inline double levelAt (const std::vector<float>& v, double frequency, double sampleRate, std::size_t from, std::size_t to)
{
    to = std::min (to, v.size());
    double re = 0.0, im = 0.0;
    for (std::size_t i = from; i < to; ++i)
    {
        const double w = 2.0 * std::numbers::pi * frequency * (double) i / sampleRate;
        re += v[i] * std::cos (w);
        im += v[i] * std::sin (w);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) (to - from);
}

} // namespace pk::drop::fxtest
