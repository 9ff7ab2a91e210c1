#include "kernels/ReverseSwell.h"

#include "kernels/DspBasics.h"
#include "kernels/StereoReverb.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pk::drop
{

namespace
{
    constexpr float pi = 3.14159265358979f;

    // Raises the peak to |x|. Non-finite samples are passed over: an infinite peak would turn
    // the whole swell into infinities and NaNs through its normalising scale.
    void keepPeak (float& peak, float x) noexcept
    {
        const float magnitude = std::abs (x);
        if (magnitude > peak && std::isfinite (magnitude))
            peak = magnitude;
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

ReverseSwellBuffer renderReverseSwell (const float* srcLeft, const float* srcRight, int n, double sampleRate, float amount, float damping)
{
    n = std::max (0, n);
    const int leadIn = std::max (0, reverbTailSamples (sampleRate, amount));
    const int total = leadIn + n;

    ReverseSwellBuffer out;
    out.left.assign ((size_t) total, 0.0f);
    out.right.assign ((size_t) total, 0.0f);
    out.offset = leadIn;

    const float decay = reverbDecaySeconds (amount);
    damping = clampUnit (damping);

    StereoReverb reverb;
    reverb.prepare (sampleRate);

    // Run the reverb over the source backwards and store its output backwards too, so that the
    // tail ends up in front of the source and grows towards it.
    float peakIn = 1.0e-6f;
    float peakOut = 1.0e-6f;
    constexpr int chunk = 256;
    std::array<float, chunk> input, wetLeft, wetRight;
    for (int offset = 0; offset < total; offset += chunk)
    {
        const int count = std::min (chunk, total - offset);
        for (int c = 0; c < count; ++c)
        {
            const int i = offset + c;
            input[(size_t) c] = 0.0f;
            if (i < n)
            {
                const float l = srcLeft[n - 1 - i];
                const float r = srcRight[n - 1 - i];
                keepPeak (peakIn, l);
                keepPeak (peakIn, r);
                input[(size_t) c] = (l + r) * 0.5f;
            }
        }

        reverb.tickBlock (input.data(), wetLeft.data(), wetRight.data(), count, decay, damping, 0);
        for (int c = 0; c < count; ++c)
        {
            const size_t to = (size_t) (total - 1 - (offset + c));
            out.left[to] = wetLeft[(size_t) c];
            out.right[to] = wetRight[(size_t) c];
            keepPeak (peakOut, wetLeft[(size_t) c]);
            keepPeak (peakOut, wetRight[(size_t) c]);
        }
    }

    const float scale = peakIn * 0.8f / peakOut;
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

    const int fade = std::min (int (0.02 * sampleRate), total);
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
                                      float damping)
{
    const int length = (int) std::min (trackLeft.size(), trackRight.size());
    start = std::clamp (start, 0, length);
    end = std::clamp (end, 0, length);
    const int n = end - start;
    const float m = std::isfinite (mix) ? clampUnit (mix) : 0.0f;
    if (n <= 0 || m <= 0.0f || ! (sampleRate > 0.0))
        return {};

    const auto s = renderReverseSwell (trackLeft.data() + start, trackRight.data() + start, n, sampleRate, amount, damping);
    const int lead = std::min (swellLeadSamples (amount, sampleRate, maxLeadSeconds), s.offset);

    ReverseSwellBuffer out;
    out.left.assign ((size_t) (lead + n), 0.0f);
    out.right.assign ((size_t) (lead + n), 0.0f);
    out.offset = start - lead;

    // The last `lead` samples of the rise, faded in with a raised cosine over their first half.
    const int half = std::max (1, lead / 2);
    for (int k = 0; k < lead; ++k)
    {
        const float w = k < half ? 0.5f - 0.5f * std::cos (pi * float (k) / float (half)) : 1.0f;
        const size_t from = (size_t) (s.offset - lead + k);
        out.left[(size_t) k] = w * m * s.left[from];
        out.right[(size_t) k] = w * m * s.right[from];
    }

    // Over the region only the wet part (the swell holds the dry source too), with a 10 ms fade
    // to zero at its end.
    const int fade = std::min (std::max (1, (int) std::lround (0.01 * sampleRate)), n);
    for (int k = 0; k < n; ++k)
    {
        const float e = k >= n - fade ? m * float (n - 1 - k) / float (fade) : m;
        const size_t from = (size_t) (s.offset + k);
        const size_t track = (size_t) (start + k);
        out.left[(size_t) (lead + k)] = (s.left[from] - trackLeft[track]) * e;
        out.right[(size_t) (lead + k)] = (s.right[from] - trackRight[track]) * e;
    }

    return out;
}

} // namespace pk::drop
