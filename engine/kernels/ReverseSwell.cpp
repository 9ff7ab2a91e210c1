#include "kernels/ReverseSwell.h"

#include "kernels/CancelSlices.h"
#include "kernels/DspBasics.h"
#include "kernels/MathConstants.h"
#include "kernels/StereoReverb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <immintrin.h>

namespace pk::drop
{

namespace
{

// Raises the peak to |x|. Non-finite samples are passed over: an infinite peak would turn
// the whole swell into infinities and NaNs through its normalising scale.
void keepPeak (float& peak, float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude > peak && std::isfinite (magnitude))
        peak = magnitude;
}

// The copying loops run over four samples at a time. A peak is the largest finite
// magnitude, whatever the order the samples are looked at in.
using Vec = float __attribute__ ((vector_size (16)));
using IntVec = std::int32_t __attribute__ ((vector_size (16)));

Vec load (const float* p) noexcept
{
    Vec v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

void store (float* p, Vec v) noexcept { std::memcpy (p, &v, sizeof v); }

Vec reversed (Vec v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); }

// The lane form of keepPeak: each lane keeps the largest finite magnitude it saw.
void keepPeaks (Vec& peaks, Vec x) noexcept
{
    const Vec magnitude = (Vec) ((IntVec) x & 0x7fffffff);
    const Vec finite = (Vec) ((IntVec) magnitude & (magnitude < std::numeric_limits<float>::infinity()));
    peaks = finite > peaks ? finite : peaks;
}

float largest (float peak, Vec peaks) noexcept
{
    for (int k = 0; k < 4; ++k)
        peak = std::max (peak, peaks[k]);
    return peak;
}
struct SwellPeaks
{
    float in = 1.0e-6f;
    float out = 1.0e-6f;
    bool cancelled = false; // the cancel flag stopped the reverb: the swell is unfinished
};

// Runs the reverb over the n source samples backwards and then over silence, `total` steps
// in all, and stores its output backwards too, so that the tail ends up in front of the
// source and grows towards it: step c belongs at swell index total - 1 - c. Only the indices
// from `firstKept` on are stored (at index - firstKept); the peaks take in every sample.
SwellPeaks renderWetBackwards (const float* srcLeft, const float* srcRight, int n, int total, int firstKept,
                               float* toLeft, float* toRight, double sampleRate, float amount, float damping,
                               const std::atomic<bool>* cancel)
{
    const float decay = reverbDecaySeconds (amount);
    damping = clampUnit (damping);

    StereoReverb reverb;
    reverb.prepare (sampleRate);

    SwellPeaks peaks;
    Vec peaksIn {}, peaksOut {};
    constexpr int chunk = 256;
    std::array<float, chunk> input, wetLeft, wetRight;
    for (int offset = 0; offset < total; offset += chunk)
    {
        if (offset % cancelSliceSamples == 0 && cancelRaised (cancel))
        {
            peaks.cancelled = true;
            return peaks;
        }

        const int count = std::min (chunk, total - offset);
        const int fromSource = std::clamp (n - offset, 0, count);
        int c = 0;
        for (; c + 4 <= fromSource; c += 4)
        {
            // Samples n-1-i down to n-4-i.
            const int from = n - 4 - (offset + c);
            const Vec l = reversed (load (srcLeft + from));
            const Vec r = reversed (load (srcRight + from));
            keepPeaks (peaksIn, l);
            keepPeaks (peaksIn, r);
            store (input.data() + c, (l + r) * 0.5f);
        }
        for (; c < fromSource; ++c)
        {
            const int i = offset + c;
            const float l = srcLeft[n - 1 - i];
            const float r = srcRight[n - 1 - i];
            keepPeak (peaks.in, l);
            keepPeak (peaks.in, r);
            input[(size_t) c] = (l + r) * 0.5f;
        }
        std::fill (input.begin() + c, input.begin() + count, 0.0f);

        reverb.tickBlock (input.data(), wetLeft.data(), wetRight.data(), count, decay, damping, 0);

        const int kept = std::clamp (total - firstKept - offset, 0, count);
        c = 0;
        for (; c + 4 <= kept; c += 4)
        {
            const int to = total - 4 - (offset + c) - firstKept;
            const Vec l = load (wetLeft.data() + c);
            const Vec r = load (wetRight.data() + c);
            store (toLeft + to, reversed (l));
            store (toRight + to, reversed (r));
            keepPeaks (peaksOut, l);
            keepPeaks (peaksOut, r);
        }
        for (; c < kept; ++c)
        {
            const int to = total - 1 - (offset + c) - firstKept;
            toLeft[to] = wetLeft[(size_t) c];
            toRight[to] = wetRight[(size_t) c];
            keepPeak (peaks.out, wetLeft[(size_t) c]);
            keepPeak (peaks.out, wetRight[(size_t) c]);
        }
        for (; c + 4 <= count; c += 4)
        {
            keepPeaks (peaksOut, load (wetLeft.data() + c));
            keepPeaks (peaksOut, load (wetRight.data() + c));
        }
        for (; c < count; ++c)
        {
            keepPeak (peaks.out, wetLeft[(size_t) c]);
            keepPeak (peaks.out, wetRight[(size_t) c]);
        }
    }
    peaks.in = largest (peaks.in, peaksIn);
    peaks.out = largest (peaks.out, peaksOut);
    return peaks;
}

// The swell's first samples fade in over 20 ms.
int swellFadeInSamples (double sampleRate, int total) noexcept
{
    return std::min (int (0.02 * sampleRate), total);
}

} // namespace

int swellLeadSamples (float amount, double sampleRate, float maxLeadSeconds) noexcept
{
    const int tail = reverbTailSamples (sampleRate, amount);
    if (maxLeadSeconds > 0.0f)
    {
        // Compared before rounding so that a huge limit cannot overflow lround.
        const double limit = sampleRate * double (maxLeadSeconds);
        if (limit < double (tail))
            return std::min (tail, (int) std::lround (limit));
    }
    return tail;
}

ReverseSwellBuffer renderReverseSwell (const float* srcLeft, const float* srcRight, int n, double sampleRate, float amount, float damping,
                                       const std::atomic<bool>* cancel)
{
    n = std::max (0, n);
    const int leadIn = std::max (0, reverbTailSamples (sampleRate, amount));
    const int total = leadIn + n;

    ReverseSwellBuffer out;
    out.left.assign ((size_t) total, 0.0f);
    out.right.assign ((size_t) total, 0.0f);
    out.offset = leadIn;

    const auto peaks = renderWetBackwards (srcLeft, srcRight, n, total, 0, out.left.data(), out.right.data(),
                                           sampleRate, amount, damping, cancel);
    if (peaks.cancelled)
        return {};

    const float scale = peaks.in * 0.8f / peaks.out;
    for (int k = 0; k < total; ++k)
    {
        out.left[(size_t) k] *= scale;
        out.right[(size_t) k] *= scale;
    }

    for (int j = 0; j < n; ++j)
    {
        auto& l = out.left[(size_t) (leadIn + j)];
        auto& r = out.right[(size_t) (leadIn + j)];
        l = 0.35f * l + srcLeft[j];
        r = 0.35f * r + srcRight[j];
    }

    const int fade = swellFadeInSamples (sampleRate, total);
    for (int k = 0; k < fade; ++k)
    {
        const float g = float (k) / float (fade);
        out.left[(size_t) k] *= g;
        out.right[(size_t) k] *= g;
    }

    return out;
}

ReverseSwellBuffer renderRegionSwell (const std::vector<float>& trackLeft,
                                      const std::vector<float>& trackRight,
                                      int start,
                                      int end,
                                      float amount,
                                      double sampleRate,
                                      float mix,
                                      float maxLeadSeconds,
                                      float damping,
                                      const std::atomic<bool>* cancel)
{
    const int length = (int) std::min (trackLeft.size(), trackRight.size());
    start = std::clamp (start, 0, length);
    end = std::clamp (end, 0, length);
    const int n = end - start;
    const float m = std::isfinite (mix) ? clampUnit (mix) : 0.0f;
    if (n <= 0 || m <= 0.0f || ! (sampleRate > 0.0))
        return {};

    // The region's part of renderReverseSwell (the last lead samples of its lead-in and the
    // source), computed in place with the same steps, without the rest of the lead-in.
    const float* dryLeft = trackLeft.data() + start;
    const float* dryRight = trackRight.data() + start;
    const int leadIn = std::max (0, reverbTailSamples (sampleRate, amount));
    const int total = leadIn + n;
    const int lead = std::min (swellLeadSamples (amount, sampleRate, maxLeadSeconds), leadIn);
    const int firstKept = leadIn - lead;

    // The zeros of a long swell are written in slices, so that their page faults hold up no cancel.
    ReverseSwellBuffer out;
    const auto size = (std::size_t) (lead + n);
    out.left.reserve (size);
    out.right.reserve (size);
    const bool sized = forEachSlice ((std::int64_t) size, cancel, [&] (std::int64_t, std::int64_t to) {
        out.left.resize ((std::size_t) to, 0.0f);
        out.right.resize ((std::size_t) to, 0.0f);
    });
    if (! sized)
        return {};
    out.offset = start - lead;

    const auto peaks = renderWetBackwards (dryLeft, dryRight, n, total, firstKept, out.left.data(), out.right.data(),
                                           sampleRate, amount, damping, cancel);
    if (peaks.cancelled)
        return {};
    const float scale = peaks.in * 0.8f / peaks.out;
    const int fadeIn = swellFadeInSamples (sampleRate, total);

    // The swell sample at an index from its scaled wet sample (and for the source part the dry
    // sample under it), faded in over its first samples.
    const auto fadedIn = [fadeIn] (float x, int index) noexcept {
        return index < fadeIn ? x * (float (index) / float (fadeIn)) : x;
    };

    // The last `lead` samples of the rise, faded in with a raised cosine over their first half.
    const int half = std::max (1, lead / 2);
    const int faded = std::min (half, lead);
    for (int k = 0; k < faded; ++k)
    {
        const float w = 0.5f - 0.5f * std::cos (pi<float> * float (k) / float (half));
        const int index = firstKept + k;
        out.left[(size_t) k] = w * m * fadedIn (out.left[(size_t) k] * scale, index);
        out.right[(size_t) k] = w * m * fadedIn (out.right[(size_t) k] * scale, index);
    }
    // A weight of 1 leaves m as it is.
    const int riseFadingTo = std::clamp (fadeIn - firstKept, faded, lead);
    for (int k = faded; k < riseFadingTo; ++k)
    {
        const int index = firstKept + k;
        out.left[(size_t) k] = m * fadedIn (out.left[(size_t) k] * scale, index);
        out.right[(size_t) k] = m * fadedIn (out.right[(size_t) k] * scale, index);
    }
    for (int k = riseFadingTo; k < lead; ++k)
    {
        out.left[(size_t) k] = m * (out.left[(size_t) k] * scale);
        out.right[(size_t) k] = m * (out.right[(size_t) k] * scale);
    }

    // Over the region only the wet part (the swell holds the dry source too), with a 10 ms fade
    // to zero at its end.
    const int fade = std::min (std::max (1, (int) std::lround (0.01 * sampleRate)), n);
    float* toLeft = out.left.data() + lead;
    float* toRight = out.right.data() + lead;
    const auto envelope = [&] (int k) noexcept { return k >= n - fade ? m * float (n - 1 - k) / float (fade) : m; };
    // Region samples inside the swell's fade-in (only with a lead-in shorter than the fade).
    const int regionFadingTo = std::clamp (fadeIn - leadIn, 0, n);
    for (int k = 0; k < regionFadingTo; ++k)
    {
        const float l = fadedIn (0.35f * (toLeft[k] * scale) + dryLeft[k], leadIn + k);
        const float r = fadedIn (0.35f * (toRight[k] * scale) + dryRight[k], leadIn + k);
        toLeft[k] = (l - dryLeft[k]) * envelope (k);
        toRight[k] = (r - dryRight[k]) * envelope (k);
    }
    const auto wetPart = [&] (int k, float e) noexcept {
        toLeft[k] = ((0.35f * (toLeft[k] * scale) + dryLeft[k]) - dryLeft[k]) * e;
        toRight[k] = ((0.35f * (toRight[k] * scale) + dryRight[k]) - dryRight[k]) * e;
    };
    const int fadeOutFrom = std::max (regionFadingTo, n - fade);
    const bool wet = forEachSlice (fadeOutFrom - regionFadingTo, cancel, [&] (std::int64_t from, std::int64_t to) {
        for (int k = regionFadingTo + (int) from; k < regionFadingTo + (int) to; ++k)
            wetPart (k, m);
    });
    if (! wet)
        return {};
    for (int k = fadeOutFrom; k < n; ++k)
        wetPart (k, envelope (k));

    return out;
}

} // namespace pk::drop
