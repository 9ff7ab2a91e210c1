#pragma once

// Measurements of test signals: the frequency of a tone, its level and its brightness.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace pk::test
{

inline std::vector<float> makeSine (std::size_t length, double hz, double sampleRate, float amplitude = 0.5f, double phase = 0.0)
{
    std::vector<float> out (length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / sampleRate + phase));
    return out;
}

inline double rms (const std::vector<float>& x, std::size_t from = 0, std::size_t to = static_cast<std::size_t> (-1))
{
    to = std::min (to, x.size());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (to - from));
}

inline float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float s : x)
        peak = std::max (peak, std::abs (s));
    return peak;
}

/** A rough centre frequency of a signal from the energy of its first difference: for a sine of
    f Hz, diff energy / energy = (2 sin(pi f / sr))^2. */
inline double brightnessHz (const std::vector<float>& x, double sampleRate, std::size_t from, std::size_t to)
{
    to = std::min (to, x.size());
    double energy = 0.0, diffEnergy = 0.0;
    for (std::size_t i = from + 1; i < to; ++i)
    {
        energy += static_cast<double> (x[i]) * x[i];
        const double d = static_cast<double> (x[i]) - x[i - 1];
        diffEnergy += d * d;
    }
    if (energy <= 0.0)
        return 0.0;
    const double ratio = std::min (4.0, diffEnergy / energy);
    return sampleRate / std::numbers::pi * std::asin (std::sqrt (ratio) / 2.0);
}

/** Magnitude of a Hann-windowed stretch at one frequency (Goertzel). */
inline double toneMagnitude (const std::vector<double>& windowed, double hz, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (double x : windowed)
    {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
}

/** The frequency of the strongest tone in x[from, to): a zero-crossing estimate refined by a
    search for the spectral peak within 15 % of it. 0 when nothing crosses. */
inline double measurePitchHz (const std::vector<float>& x, double sampleRate, std::size_t from = 0,
                              std::size_t to = static_cast<std::size_t> (-1))
{
    to = std::min (to, x.size());
    if (to <= from + 4)
        return 0.0;

    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = static_cast<double> (i - 1) + x[i - 1] / (static_cast<double> (x[i - 1]) - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    const double estimate = (crossings - 1) / (last - first) * sampleRate;

    std::vector<double> windowed (to - from);
    for (std::size_t i = 0; i < windowed.size(); ++i)
        windowed[i] = x[from + i] * (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * static_cast<double> (i) / static_cast<double> (windowed.size())));

    // Coarse steps of 0.5 % over the whole range, then steps of 0.02 % around the best.
    double bestHz = estimate, bestMagnitude = -1.0;
    auto scan = [&] (double lowHz, double highHz, double step) {
        for (double hz = lowHz; hz <= highHz; hz += step)
        {
            const double magnitude = toneMagnitude (windowed, hz, sampleRate);
            if (magnitude > bestMagnitude)
            {
                bestMagnitude = magnitude;
                bestHz = hz;
            }
        }
    };
    scan (estimate * 0.85, estimate * 1.15, estimate * 0.005);
    const double centre = bestHz;
    scan (centre * 0.994, centre * 1.006, centre * 0.0002);
    return bestHz;
}

} // namespace pk::test
