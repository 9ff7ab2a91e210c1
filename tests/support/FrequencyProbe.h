#pragma once

// Measuring the pitch of a rendered signal: the frequency in a range at which a single-bin
// DFT of a stretch of the signal is strongest, found coarsely and then refined.

#include "EffectBlockHarness.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pk::drop::fxtest
{

inline double dominantFrequency (const std::vector<float>& v, double sampleRate, double lowHz, double highHz,
                                 std::size_t from, std::size_t to)
{
    auto search = [&] (double lo, double hi, double step) {
        double best = lo, bestLevel = -1.0;
        for (double f = lo; f <= hi; f += step)
        {
            const double level = levelAt (v, f, sampleRate, from, to);
            if (level > bestLevel)
            {
                bestLevel = level;
                best = f;
            }
        }
        return best;
    };

    const double coarse = search (lowHz, highHz, 1.0);
    return search (coarse - 1.5, coarse + 1.5, 0.02);
}

/** The frequency of a tone from the median spacing of its upward zero crossings (placed by
    linear interpolation). Grain-based pitch shifters restart their taps every grain, which
    puts the spectrum's lines at multiples of the grain rate rather than at the shifted pitch;
    inside each grain, though, the tone runs at exactly the shifted pitch, and the median
    period sees only those stretches. */
inline double zeroCrossingFrequency (const std::vector<float>& v, double sampleRate, std::size_t from, std::size_t to)
{
    to = std::min (to, v.size());
    std::vector<double> crossings;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < to; ++i)
        if (v[i - 1] < 0.0f && v[i] >= 0.0f)
            crossings.push_back ((double) (i - 1) + (double) v[i - 1] / ((double) v[i - 1] - (double) v[i]));

    if (crossings.size() < 3)
        return 0.0;

    std::vector<double> periods;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        periods.push_back (crossings[i] - crossings[i - 1]);
    std::nth_element (periods.begin(), periods.begin() + (std::ptrdiff_t) (periods.size() / 2), periods.end());
    return sampleRate / periods[periods.size() / 2];
}

/** 12 x log2 of a frequency ratio. */
inline double semitonesBetween (double fromHz, double toHz)
{
    return 12.0 * std::log2 (toHz / fromHz);
}

} // namespace pk::drop::fxtest
