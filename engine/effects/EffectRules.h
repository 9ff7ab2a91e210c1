#pragma once

// Small rules shared by the effect classes: how parameters are bounded, how a smoothing
// time becomes a coefficient, how seconds become a sample count that fits an int, and how a
// periodic effect finds its phase on the timeline.

#include "kernels/DspBasics.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace pk::drop::fxrules
{

/** The value when it is greater than the bound, else the bound: a NaN takes the bound. */
template <typename T>
constexpr T lowerBound (T value, T bound) noexcept
{
    return value > bound ? value : bound;
}

/** The value when it is less than the bound, else the bound: a NaN takes the bound. */
template <typename T>
constexpr T upperBound (T value, T bound) noexcept
{
    return value < bound ? value : bound;
}

/** Lower bound first, then upper bound, so a NaN ends at `lo`. */
template <typename T>
constexpr T bounded (T value, T lo, T hi) noexcept
{
    return upperBound (lowerBound (value, lo), hi);
}

/** Per-sample coefficient of a one-pole follower with time constant `seconds`, in single
    precision: 1 - exp(-1 / max(1, seconds * sampleRate)). */
inline float smoothingCoefficient (float seconds, double sampleRate) noexcept
{
    const float samples = seconds * (float) sampleRate;
    return 1.0f - std::exp (-1.0f / (samples > 1.0f ? samples : 1.0f));
}

/** trunc(seconds * sampleRate) worked out in 64 bits and clamped to 0..limit before it is
    narrowed, so very high rates or long times cannot wrap an int. */
inline int truncSamples (double seconds, double sampleRate, int limit = std::numeric_limits<int>::max()) noexcept
{
    const double samples = seconds * sampleRate;
    if (! (samples > 0.0))
        return 0;
    if (samples >= (double) limit)
        return limit;
    return (int) (std::int64_t) samples;
}

/** (sample - first) as a 64-bit offset, so positions near the ends of the int range cannot
    overflow. */
inline std::int64_t offsetFrom (std::int64_t sample, int first) noexcept { return sample - (std::int64_t) first; }

/** The remainder of an offset over a period, made non-negative. */
inline double phaseIn (double offset, double period) noexcept
{
    double c = std::fmod (offset, period);
    if (c < 0.0)
        c += period;
    return c;
}

/** The remainder of an offset over a whole-sample period (at least 1), made non-negative. */
inline std::int64_t phaseIn (std::int64_t offset, std::int64_t period) noexcept
{
    std::int64_t c = offset % period;
    if (c < 0)
        c += period;
    return c;
}

/** The one sanitising rule (`sanitiseSample`) over a block: non-finite samples, and samples of
    magnitude 16 or more, become 0. The effects run this over what enters their filters and
    delay lines, so one bad host sample cannot leave a recursive state NaN for the rest of the
    effect's life. */
inline void sanitiseBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = sanitiseSample (left[i]);
        right[i] = sanitiseSample (right[i]);
    }
}

} // namespace pk::drop::fxrules
