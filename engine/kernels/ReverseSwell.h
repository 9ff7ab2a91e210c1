#pragma once

#include <atomic>
#include <vector>

namespace pk::drop
{

/** A rendered swell: two channels of equal length and where its first sample belongs.
    For `renderReverseSwell` the offset is the length of the lead-in before the source's first
    sample; for `renderRegionSwell` it is the track sample of the first sample (may be negative). */
struct ReverseSwellBuffer
{
    std::vector<float> left;
    std::vector<float> right;
    int offset = 0;

    int size() const noexcept { return (int) left.size(); }
    bool empty() const noexcept { return left.empty(); }
};

/** How many samples a swell may rise before its source: the reverb tail for the amount, cut to
    lround(sr · maxLeadSeconds) when that is positive. */
int swellLeadSamples (float amount, double sampleRate, float maxLeadSeconds) noexcept;

/** Renders a reverb of the source played backwards, itself reversed, so that it rises into the
    source's start: leadIn = reverbTailSamples(sr, amount) samples of swell, then the source with
    the swell (at 0.35) under it. The swell peaks at 0.8 of the source's peak; the first 20 ms fade
    in. Allocates; offline use only. The reverb reads the cancel flag (which may be null) in
    slices; once it is raised the result is empty. */
ReverseSwellBuffer renderReverseSwell (const float* left, const float* right, int numSamples, double sampleRate, float amount, float damping,
                                       const std::atomic<bool>* cancel = nullptr);

/** The wet part of a reverse swell of track samples [start, end), mixed by `mix`: the last lead
    samples of the rise (faded in over their first half) followed by the swell's wet signal over
    the region (faded out over its last 10 ms). The result's offset is start − lead. Empty for an
    empty region, a mix of 0 or NaN, or a non-positive sample rate, and once the cancel flag
    (which may be null) is raised. Allocates; offline use only. */
ReverseSwellBuffer renderRegionSwell (const std::vector<float>& trackLeft,
                                      const std::vector<float>& trackRight,
                                      int start,
                                      int end,
                                      float amount,
                                      double sampleRate,
                                      float mix,
                                      float maxLeadSeconds,
                                      float damping,
                                      const std::atomic<bool>* cancel = nullptr);

} // namespace pk::drop
