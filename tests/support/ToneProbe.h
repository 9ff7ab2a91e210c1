#pragma once

// Sine test signals and the amplitude of one frequency in a stretch of a signal, for tests
// that check a filter or a gain stage by its response rather than by stored numbers.

#include <cmath>
#include <numbers>
#include <vector>

namespace pk::test
{

inline std::vector<float> makeSine (double hz, double sampleRate, int length, float amplitude = 0.5f)
{
    std::vector<float> out ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        out[(std::size_t) i] = amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * i / sampleRate);
    return out;
}

/** The amplitude of the component at `hz` in samples [from, to), found by projecting onto a
    sine and a cosine. Over many cycles the error from a partial last cycle is tiny. */
inline double amplitudeAt (const std::vector<float>& v, double hz, double sampleRate, int from, int to)
{
    double s = 0.0, c = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * hz * i / sampleRate;
        s += v[(std::size_t) i] * std::sin (phase);
        c += v[(std::size_t) i] * std::cos (phase);
    }
    const double n = to - from;
    return 2.0 * std::sqrt (s * s + c * c) / n;
}

inline double amplitudeToDb (double a) { return 20.0 * std::log10 (a); }

} // namespace pk::test
