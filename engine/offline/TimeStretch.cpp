/*
 * Changes the length or the pitch of a stereo sound with two tools: overlapping windowed frames,
 * which keep the pitch, and resampling, which moves pitch and length together. The frame stretch
 * picks each input position by comparing waveforms, first on a coarse summed copy and then on the
 * signal itself. The length fit chooses between the tools from the ratio of target to source
 * length, and the pitch shift resamples first and then uses the length fit to get its old length
 * back. No state outlives a call; a raised cancel flag travels up the calls as a false result.
 */
#include "offline/TimeStretch.h"

#include "kernels/CancelSlices.h"
#include "offline/Resampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pk::drop
{
namespace
{

// Upper limits that only keep absurd window or search times from overflowing the sizes.
constexpr double maxQuarter = 1 << 20;
constexpr double maxSearch = 1 << 26;

/** A channel read that gives 0 outside the channel. */
inline double sampleAt (const std::vector<float>& channel, std::int64_t index) noexcept
{
    return index >= 0 && index < static_cast<std::int64_t> (channel.size())
        ? static_cast<double> (channel[static_cast<std::size_t> (index)])
        : 0.0;
}

/** How well the stereo stretch at `candidate` matches the one at `reference`, over every second
    sample below `length`: their correlation over the candidate's energy. */
double similarity (const std::vector<float>& left, const std::vector<float>& right,
                   std::int64_t candidate, std::int64_t reference, int length) noexcept
{
    // The reference's energy is left out because it is the same for every candidate of one search
    // and cannot change their ranking. Dividing by the root of the candidate's energy stops a loud
    // stretch from winning by level alone.
    double correlation = 0.0, energy = 0.0;
    const auto size = static_cast<std::int64_t> (std::min (left.size(), right.size()));
    // The shorter channel sets the limit, since the raw pointers below read both channels at the
    // same indices.
    if (candidate >= 0 && reference >= 0 && candidate + length <= size && reference + length <= size)
    {
        // Everything lies inside the signal: read it without the bounds checks.
        const float* cl = left.data() + candidate;
        const float* cr = right.data() + candidate;
        const float* rl = left.data() + reference;
        const float* rr = right.data() + reference;
        for (int k = 0; k < length; k += 2)
        {
            correlation += static_cast<double> (cl[k]) * rl[k] + static_cast<double> (cr[k]) * rr[k];
            energy += static_cast<double> (cl[k]) * cl[k] + static_cast<double> (cr[k]) * cr[k];
        }
        // The small constant avoids dividing by zero: a silent candidate scores 0.
        return correlation / std::sqrt (energy + 1e-9);
    }

    // Near the ends the same sums are formed with zeros for the samples outside, so scores from
    // both branches can be compared.
    for (int k = 0; k < length; k += 2)
    {
        const double cl = sampleAt (left, candidate + k), cr = sampleAt (right, candidate + k);
        const double rl = sampleAt (left, reference + k), rr = sampleAt (right, reference + k);
        correlation += cl * rl + cr * rr;
        energy += cl * cl + cr * cr;
    }
    return correlation / std::sqrt (energy + 1e-9);
}

/** Sums of four consecutive samples: the coarse search runs on these. */
std::vector<float> guideSignal (const std::vector<float>& channel, std::size_t sourceLength)
{
    // Rounded up so that a partial last group counts: 10 samples give 3 sums, the last made of
    // samples 8 and 9 and two zeros.
    std::vector<float> guide ((sourceLength + 3) / 4);
    for (std::size_t m = 0; m < guide.size(); ++m)
    {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            sum += sampleAt (channel, static_cast<std::int64_t> (4 * m) + k);
        guide[m] = static_cast<float> (sum);
    }
    return guide;
}

// Negative and non-finite values become 0, and clamping comes before rounding so that the cast to
// int cannot overflow.
int roundedSize (double value, double limit) noexcept
{
    return std::isfinite (value) ? static_cast<int> (std::lround (std::clamp (value, 0.0, limit))) : 0;
}

} // namespace

// The hop is built as four quarters so that it divides exactly by the step of the guide signal. At
// 48000 Hz with a 0.04 s window and a 0.01 s search, the quarter is 240, the hop 960, the frame
// 1920 and the radius 480. The lower limits keep the hop at 8 or more even for a zero or
// non-finite rate.
WsolaSizes wsolaSizes (double sampleRate, double windowSeconds, double searchSeconds) noexcept
{
    WsolaSizes sizes;
    sizes.quarter = roundedSize (sampleRate * windowSeconds * 0.5 * 0.25, maxQuarter);
    if (sizes.quarter < 3)
        sizes.quarter = 2;
    sizes.hop = 4 * sizes.quarter;
    sizes.frame = 2 * sizes.hop;
    sizes.searchRadius = roundedSize (sampleRate * searchSeconds, maxSearch);
    if (sizes.searchRadius < 5)
        sizes.searchRadius = 4;
    return sizes;
}

bool wsolaStretch (const std::vector<float>& inLeft, const std::vector<float>& inRight, int targetLength,
                   double sampleRate, double windowSeconds, double searchSeconds,
                   const std::atomic<bool>* cancel,
                   std::vector<float>& outLeft, std::vector<float>& outRight)
{
    if (cancelRaised (cancel))
        return false;

    // A negative target counts as 0 and gives empty outputs.
    const int M = std::max (0, targetLength);
    outLeft.assign (static_cast<std::size_t> (M), 0.0f);
    outRight.assign (static_cast<std::size_t> (M), 0.0f);

    const auto N = static_cast<std::int64_t> (inLeft.size());
    if (M == 0 || N == 0)
        return true; // nothing to make, or nothing to make it from: silence

    const auto sizes = wsolaSizes (sampleRate, windowSeconds, searchSeconds);
    const int H = sizes.hop;
    const int F = sizes.frame;
    const int S = sizes.searchRadius;

    // A periodic Hann window: with a hop of half a frame the windows sum to exactly 1.
    std::vector<float> window (static_cast<std::size_t> (F));
    for (int k = 0; k < F; ++k)
        window[static_cast<std::size_t> (k)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * k / F));

    const auto guideLeft = guideSignal (inLeft, static_cast<std::size_t> (N));
    const auto guideRight = guideSignal (inRight, static_cast<std::size_t> (N));

    // The last start at which a whole frame fits in the input; 0 when the input is shorter than a
    // frame.
    const std::int64_t last = std::max<std::int64_t> (0, N - F);
    const double ratio = static_cast<double> (M) / static_cast<double> (N);

    // Frame 0 starts one hop before the sound, in input and output alike, so only its falling half
    // is heard. Frame 1 then has input position 0 as its natural continuation, and the two
    // together rebuild the opening at full gain.
    std::int64_t previous = -H;
    for (std::int64_t u = 0;; ++u)
    {
        if (u % 16 == 0 && cancelRaised (cancel))
            return false;

        const std::int64_t t = H * (u - 1);
        std::int64_t p = -H;

        if (u > 0)
        {
            // The nominal place follows the length ratio, while the natural one is where the input
            // would simply run on from the previous frame. Searching around the nominal place
            // keeps timing errors from adding up; comparing with the natural one keeps the
            // waveform continuous.
            const std::int64_t nominal = std::clamp<std::int64_t> (std::llround (static_cast<double> (t) / ratio), 0, last);
            const std::int64_t natural = previous + H;
            const std::int64_t lo = std::max<std::int64_t> (0, nominal - S);
            const std::int64_t hi = std::min<std::int64_t> (nominal + S, last);

            // Coarse search on the 4-sample sums, every second candidate of theirs.
            std::int64_t best = nominal;
            // Only a strictly better score replaces the nominal place, so in silence, where all
            // scores are 0, the frame stays on time.
            double bestScore = similarity (guideLeft, guideRight, nominal / 4, natural / 4, H / 4);
            // Rounding down to a multiple of 4 can start below lo, hence the clamp on the winner.
            // A radius of 480 takes about 121 steps of 8 samples.
            for (std::int64_t i = 4 * (lo / 4); i <= hi; i += 8)
            {
                const double score = similarity (guideLeft, guideRight, i / 4, natural / 4, H / 4);
                if (score > bestScore)
                {
                    bestScore = score;
                    best = std::clamp (i, lo, hi);
                }
            }

            // Fine search on the signal around the coarse winner.
            const std::int64_t coarse = best;
            bestScore = similarity (inLeft, inRight, coarse, natural, H);
            // Eight samples either way cover the gap to the neighbouring coarse candidates.
            for (std::int64_t j = std::max (lo, coarse - 8); j <= std::min (coarse + 8, hi); ++j)
            {
                const double score = similarity (inLeft, inRight, j, natural, H);
                if (score > bestScore)
                {
                    bestScore = score;
                    best = j;
                }
            }
            p = best;
        }

        // Limits the writes to the output: frame 0 has t = -H and starts at k = H, and the last
        // frames stop at M.
        const int kFrom = static_cast<int> (std::clamp<std::int64_t> (-t, 0, F));
        const int kTo = static_cast<int> (std::clamp<std::int64_t> (M - t, 0, F));
        for (int k = kFrom; k < kTo; ++k)
        {
            const auto o = static_cast<std::size_t> (t + k);
            const float w = window[static_cast<std::size_t> (k)];
            outLeft[o] += static_cast<float> (w * sampleAt (inLeft, p + k));
            outRight[o] += static_cast<float> (w * sampleAt (inRight, p + k));
        }

        previous = p;
        // Output below H * u has now received both of its overlapping frames. With H = 960 and M =
        // 2000, the loop ends after u = 3.
        if (H * u >= M)
            return true;
    }
}

// Four half windows, so about two frames: 3840 samples at 48000 Hz and 0.04 s, and never below 32.
int fitMinimumLength (double sampleRate, double windowSeconds) noexcept
{
    return 4 * std::max (8, roundedSize (sampleRate * windowSeconds * 0.5, maxQuarter));
}

bool fitToLength (const std::vector<float>& sourceLeft, const std::vector<float>& sourceRight, int targetLength,
                  double sampleRate, std::vector<float>& outLeft, std::vector<float>& outRight,
                  const std::atomic<bool>* cancel, double windowSeconds, double searchSeconds)
{
    if (cancelRaised (cancel))
        return false;

    // The outputs may be the sources themselves: work from copies then.
    std::vector<float> heldLeft, heldRight;
    const std::vector<float>* srcL = &sourceLeft;
    const std::vector<float>* srcR = &sourceRight;
    // wsolaStretch clears its outputs before it reads its inputs, so a shared vector would be
    // lost. Both channels are copied because left and right may also be crossed over.
    if (&outLeft == &sourceLeft || &outLeft == &sourceRight || &outRight == &sourceLeft || &outRight == &sourceRight)
    {
        heldLeft = sourceLeft;
        heldRight = sourceRight;
        srcL = &heldLeft;
        srcR = &heldRight;
    }

    const int M = targetLength;
    const auto N = static_cast<std::int64_t> (srcL->size());
    const int minimum = fitMinimumLength (sampleRate, windowSeconds);

    auto finish = [&] {
        // Sources of unequal length could otherwise leave one output off the target length.
        outLeft.resize (static_cast<std::size_t> (std::max (0, M)), 0.0f);
        outRight.resize (static_cast<std::size_t> (std::max (0, M)), 0.0f);
        return true;
    };

    // A resampling stopped by the flag leaves its result unfinished: the fit is cancelled then.
    auto resampleBoth = [&] (const std::vector<float>& fromLeft, const std::vector<float>& fromRight, int length,
                             std::vector<float>& toLeft, std::vector<float>& toRight) {
        toLeft = resampleToLength (fromLeft, length, sampleRate, cancel);
        toRight = resampleToLength (fromRight, length, sampleRate, cancel);
        return ! cancelRaised (cancel);
    };

    if (N < minimum)
    {
        if (! resampleBoth (*srcL, *srcR, M, outLeft, outRight))
            return false;
        return finish();
    }

    const double g = static_cast<double> (M) / static_cast<double> (N);
    // N is at least 32 here, so the ratio is finite. For N = 48000 and M = 6000 it is 0.125:
    // resampling to 24000 raises the pitch an octave, and the stretch then shortens that to 6000.
    if (g < 0.25)
    {
        // Squeezed harder than 4:1: resample to four times the target (raising the pitch),
        // then time-stretch the last factor of 4.
        const int h = std::max (1, static_cast<int> (std::lround (4.0 * M)));
        std::vector<float> midLeft, midRight;
        if (! resampleBoth (*srcL, *srcR, h, midLeft, midRight))
            return false;
        // The intermediate sound is itself too short to stretch, so resampling covers the
        // remaining factor too. A target of 0 or less also ends here, with h = 1.
        if (h < minimum)
        {
            if (! resampleBoth (midLeft, midRight, M, outLeft, outRight))
                return false;
            return finish();
        }
        if (! wsolaStretch (midLeft, midRight, M, sampleRate, windowSeconds, searchSeconds, cancel, outLeft, outRight))
            return false;
        return finish();
    }

    // Time-stretch up to a factor of 4, resample the rest (lowering the pitch).
    const auto h = std::max<std::int64_t> (1, std::llround (std::min (4.0, g) * static_cast<double> (N)));
    if (h == N)
    {
        outLeft = *srcL;
        outRight = *srcR;
    }
    else if (! wsolaStretch (*srcL, *srcR, static_cast<int> (h), sampleRate, windowSeconds, searchSeconds, cancel, outLeft, outRight))
        return false;

    if (h != M && ! resampleBoth (outLeft, outRight, M, outLeft, outRight))
        return false;
    return finish();
}

bool shiftPitch (std::vector<float>& left, std::vector<float>& right, float semitones, double sampleRate,
                 const std::atomic<bool>* cancel)
{
    // Tested before the clamp, which would let a NaN through; infinities do clamp to 12 semitones.
    if (std::isnan (semitones))
        return true; // no interval to shift by
    const double st = std::clamp (static_cast<double> (semitones), -12.0, 12.0);
    if (st == 0.0 || left.size() < 2 || left.size() != right.size())
        return true;

    const auto N = static_cast<int> (left.size());
    const double factor = std::pow (2.0, st / 12.0);
    // Twelve semitones up give a factor of 2: 48000 samples shrink to 24000, sounding an octave
    // higher, and are then stretched back to 48000.
    const int g = std::max (2, static_cast<int> (std::lround (N / factor)));

    // Resampling moves pitch and length together; the stretch then restores the length.
    const auto movedLeft = resampleToLength (left, g, sampleRate, cancel);
    const auto movedRight = resampleToLength (right, g, sampleRate, cancel);
    if (cancelRaised (cancel))
        return false;

    const double down = std::max (0.0, -st); // downward shifts use longer windows
    // The result is built apart and moved in only at the end, so a cancelled shift leaves the
    // caller's channels intact.
    std::vector<float> outLeft, outRight;
    // At 12 semitones down the window grows to 0.136 s and the search to 0.058 s.
    if (! fitToLength (movedLeft, movedRight, N, sampleRate, outLeft, outRight, cancel,
                       0.04 + 0.008 * down, 0.01 + 0.004 * down))
        return false;

    outLeft.resize (static_cast<std::size_t> (N), 0.0f);
    outRight.resize (static_cast<std::size_t> (N), 0.0f);
    left = std::move (outLeft);
    right = std::move (outRight);
    return true;
}

} // namespace pk::drop
