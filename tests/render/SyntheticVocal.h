#pragma once

// A deterministic stand-in for a dry spoken vocal: a voiced, pitched signal (a glottal-like
// harmonic stack around 140 Hz with a slow pitch contour and vibrato, shaped by two formant
// weights) broken into syllables by a smooth envelope, with a little breath noise. Used by the
// render tests and the render benchmark, so that effects see speech-like input, not silence.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace pk::drop::testing
{

struct SyntheticVocal
{
    std::vector<float> left;
    std::vector<float> right;
};

inline SyntheticVocal makeSyntheticVocal (double seconds, double sampleRate, float peak = 0.5f)
{
    const auto n = static_cast<std::size_t> (std::llround (seconds * sampleRate));
    SyntheticVocal v;
    v.left.assign (n, 0.0f);
    v.right.assign (n, 0.0f);

    constexpr double twoPi = 2.0 * std::numbers::pi;
    double phase = 0.0;
    std::uint32_t noise = 0x2545F491u;
    float maxMagnitude = 1.0e-9f;

    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        const double f0 = 140.0 + 25.0 * std::sin (twoPi * 0.35 * t) + 3.0 * std::sin (twoPi * 5.5 * t);
        phase += twoPi * f0 / sampleRate;
        if (phase > twoPi)
            phase -= twoPi;

        double voiced = 0.0;
        for (int h = 1; h <= 24; ++h)
        {
            const double fh = f0 * h;
            if (fh > 0.45 * sampleRate)
                break;
            // Two broad formants near 600 Hz and 1800 Hz over a falling slope.
            const double formant = 1.0 / (1.0 + std::pow ((fh - 600.0) / 300.0, 2.0))
                + 0.6 / (1.0 + std::pow ((fh - 1800.0) / 500.0, 2.0));
            voiced += (0.3 / h + formant) * std::sin (phase * h);
        }

        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double breath = (static_cast<double> (noise) / 4294967296.0 - 0.5) * 0.05;

        // Syllables: about four a second, with short gaps between words.
        const double syllable = std::pow (std::max (0.0, std::sin (std::numbers::pi * 4.0 * t)), 0.6);
        const double word = 0.5 + 0.5 * std::cos (twoPi * 0.5 * t) > 0.1 ? 1.0 : 0.2;
        const double x = (voiced + breath) * syllable * word;

        v.left[i] = static_cast<float> (x);
        v.right[i] = static_cast<float> (x * 0.97);
        maxMagnitude = std::max (maxMagnitude, static_cast<float> (std::abs (x)));
    }

    const float scale = peak / maxMagnitude;
    for (std::size_t i = 0; i < n; ++i)
    {
        v.left[i] *= scale;
        v.right[i] *= scale;
    }
    return v;
}

} // namespace pk::drop::testing
