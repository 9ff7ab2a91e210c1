/*
 * Stretches or shortens one channel by reading it at evenly spaced fractional positions. A
 * shortening first filters the source into a second buffer, and the reading loop then takes that
 * buffer in place of the source. Both stages share the cancel flag, which is looked at again
 * between them so that a half-filtered buffer is not read.
 */
#include "offline/Resampling.h"

#include "kernels/CancelSlices.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"

#include <algorithm>
#include <cstdint>

namespace pk::drop
{
namespace
{

/** Two state-variable low-pass sections in series: a fourth-order Butterworth response. */
std::vector<float> antiAliased (const std::vector<float>& source, double sampleRate, double ratio,
                                const std::atomic<bool>* cancel)
{
    // At 48 kHz and ratio 2 this is 10800 Hz, which the shortening raises to 21600 Hz, below
    // Nyquist.
    const auto cutoff = static_cast<float> (0.45 * sampleRate / ratio);
    StateVariableFilter first, second;
    first.init (sampleRate);
    second.init (sampleRate);
    first.setup (cutoff, 0.5412f);
    second.setup (cutoff, 1.3066f);

    std::vector<float> out (source.size());
    // The filters carry their state across slices, so the slices must run in order.
    forEachSlice (static_cast<std::int64_t> (source.size()), cancel, [&] (std::int64_t from, std::int64_t to) {
        for (auto i = static_cast<std::size_t> (from); i < static_cast<std::size_t> (to); ++i)
            out[i] = second.tickLow (first.tickLow (source[i]));
    });
    return out;
}

} // namespace

std::vector<float> resampleToLength (const std::vector<float>& source, int targetLength, double sampleRate,
                                     const std::atomic<bool>* cancel)
{
    if (targetLength < 1 || cancelRaised (cancel))
        return {};

    const auto N = static_cast<std::int64_t> (source.size());
    if (N == 0)
        return std::vector<float> (static_cast<std::size_t> (targetLength), 0.0f);
    if (N == targetLength)
        return source;

    const double r = static_cast<double> (N) / targetLength;

    // Shortening raises the pitch: filter first so that nothing folds back below Nyquist.
    std::vector<float> filtered;
    if (r > 1.0)
    {
        filtered = antiAliased (source, sampleRate, r, cancel);
        if (cancelRaised (cancel))
            return {};
    }
    const std::vector<float>& read = r > 1.0 ? filtered : source;

    // Beyond either end the edge sample repeats, so the cubic has four points at the borders too.
    auto s = [&] (std::int64_t k) { return read[static_cast<std::size_t> (std::clamp<std::int64_t> (k, 0, N - 1))]; };

    std::vector<float> out (static_cast<std::size_t> (targetLength));
    forEachSlice (targetLength, cancel, [&] (std::int64_t from, std::int64_t to) {
        for (auto i = static_cast<int> (from); i < static_cast<int> (to); ++i)
        {
            // Computed from i, not summed up, so rounding errors do not accumulate.
            const double x = i * r;
            const auto j = static_cast<std::int64_t> (x);
            const auto f = static_cast<float> (x - static_cast<double> (j));
            const float a = s (j - 1), b = s (j), c = s (j + 1), d = s (j + 2);
            // f = 0 gives exactly b, and f near 1 approaches c.
            const float value = b + f * (0.5f * (c - a) + f * ((a - 2.5f * b + 2.0f * c - 0.5f * d) + f * (1.5f * (b - c) + 0.5f * (d - a))));
            out[static_cast<std::size_t> (i)] = sanitiseSample (value);
        }
    });
    return out;
}

} // namespace pk::drop
