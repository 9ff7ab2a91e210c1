#include "render/BlortPlacement.h"

#include "kernels/CancelSlices.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"
#include "kernels/MathConstants.h"
#include "kernels/StereoWideners.h"
#include "offline/BlortSynthesis.h"
#include "offline/Resampling.h"
#include "offline/TimeStretch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace pk::drop
{
namespace
{

/** The sample's sound for a block of n samples, by the Blort's stretch mode. */
bool sampleSource (const SoundBlock& blort, const StereoBuffer& given, int n, double sr,
                   const std::atomic<bool>* cancel, std::vector<float>& left, std::vector<float>& right)
{
    // The stretches read both channels over one length: a provider that hands out channels of
    // different lengths has its sample cut to the shorter one.
    StereoBuffer trimmed;
    const StereoBuffer* source = &given;
    if (given.left.size() != given.right.size())
    {
        const auto common = std::min (given.left.size(), given.right.size());
        trimmed.left.assign (given.left.begin(), given.left.begin() + static_cast<std::ptrdiff_t> (common));
        trimmed.right.assign (given.right.begin(), given.right.begin() + static_cast<std::ptrdiff_t> (common));
        source = &trimmed;
    }
    const StereoBuffer& sample = *source;
    const int sampleLength = static_cast<int> (sample.left.size());

    if (blort.stretch == StretchMode::cut || ! (blort.naturalSeconds > 0.0))
    {
        const int used = std::min (sampleLength, n);
        left.assign (sample.left.begin(), sample.left.begin() + used);
        right.assign (sample.right.begin(), sample.right.begin() + used);

        // A sample cut short by its block ends in a short linear fade, its last sample at 0.
        if (sampleLength > n)
        {
            const int m = std::min (n, std::max (1, static_cast<int> (secondsToSamples (0.005, sr))));
            const float denominator = static_cast<float> (std::max (m - 1, 1));
            for (int k = 0; k < m; ++k)
            {
                const float gain = static_cast<float> (m - 1 - k) / denominator;
                const auto t = static_cast<std::size_t> (used - m + k);
                left[t] *= gain;
                right[t] *= gain;
            }
        }
        return true;
    }

    if (blort.stretch == StretchMode::keep_pitch)
        return fitToLength (sample.left, sample.right, n, sr, left, right, cancel, 0.04, 0.01);

    // Tape: length and pitch change together.
    left = resampleToLength (sample.left, n, sr, cancel);
    right = resampleToLength (sample.right, n, sr, cancel);
    return ! cancelRaised (cancel);
}

/** A built-in Blort's sound for a block of n samples. */
bool synthesisedSource (const SoundBlock& blort, double blockSeconds, int n, double sr, const std::atomic<bool>* cancel,
                        std::vector<float>& left, std::vector<float>& right)
{
    // The Reese bass has no natural length of its own: it always fills its block.
    const double natural = blort.kind == BlortKind::reese ? 0.0 : std::min (60.0, blort.naturalSeconds);

    if (blort.stretch == StretchMode::tape && natural > 0.0)
    {
        if (! synthesiseBlort (blort.kind, natural, sr, left, right, cancel))
            return false;
        if (static_cast<int> (left.size()) != n)
        {
            left = resampleToLength (left, n, sr, cancel);
            right = resampleToLength (right, n, sr, cancel);
        }
        return ! cancelRaised (cancel);
    }

    return synthesiseBlort (blort.kind, blockSeconds, sr, left, right, cancel);
}

/** Runs body(j) for every sample index of a Blort's sound, in slices between looks at the
    cancel flag. False when the flag stopped it. */
template <typename Body>
bool forEachSample (std::size_t length, const std::atomic<bool>* cancel, Body&& body)
{
    return forEachSlice (static_cast<std::int64_t> (length), cancel, [&] (std::int64_t from, std::int64_t to) {
        for (auto j = static_cast<std::size_t> (from); j < static_cast<std::size_t> (to); ++j)
            body (j);
    });
}

bool applyLowPass (std::vector<float>& channel, float cutoffHz, double sr, const std::atomic<bool>* cancel)
{
    StateVariableFilter filter;
    filter.init (sr);
    filter.setup (std::max (cutoffHz, 10.0f), 0.707f);
    return forEachSample (channel.size(), cancel, [&] (std::size_t j) { channel[j] = filter.tickLow (channel[j]); });
}

/** Quarter-sine fades in and out; together they never cover more than the sound. */
bool applyFades (std::vector<float>& left, std::vector<float>& right, float fadeInSeconds, float fadeOutSeconds, double sr,
                 const std::atomic<bool>* cancel)
{
    const int n = static_cast<int> (left.size());
    double a = std::max (0.0, static_cast<double> (fadeInSeconds) * sr);
    double b = std::max (0.0, static_cast<double> (fadeOutSeconds) * sr);
    if (! (a > 0.0 || b > 0.0))
        return true;

    if (a + b > n)
    {
        const double scale = n / (a + b);
        a *= scale;
        b *= scale;
    }

    const int nIn = static_cast<int> (std::min<long> (std::lround (a), n));
    const int nOut = static_cast<int> (std::min<long> (std::lround (b), n - nIn));

    const bool fadedIn = forEachSample (static_cast<std::size_t> (nIn), cancel, [&] (std::size_t j) {
        const auto gain = static_cast<float> (std::sin (static_cast<double> (j) * halfPi<double> / nIn));
        left[j] *= gain;
        right[j] *= gain;
    });
    return fadedIn && forEachSample (static_cast<std::size_t> (nOut), cancel, [&] (std::size_t j) {
               const auto gain = static_cast<float> (std::sin (static_cast<double> (j) * halfPi<double> / nOut));
               const auto t = static_cast<std::size_t> (n - 1) - j;
               left[t] *= gain;
               right[t] *= gain;
           });
}

bool applyWidth (std::vector<float>& left, std::vector<float>& right, float width, double sr, const std::atomic<bool>* cancel)
{
    if (width < 1.0f)
    {
        return forEachSample (left.size(), cancel, [&] (std::size_t j) {
            const float mid = (left[j] + right[j]) * 0.5f;
            const float side = (left[j] - right[j]) * 0.5f * width;
            left[j] = mid + side;
            right[j] = mid - side;
        });
    }
    if (width > 1.0f)
    {
        // The widener runs on in slices exactly as over the whole sound at once.
        StereoWidener widener;
        widener.prepare (sr);
        return forEachSlice (static_cast<std::int64_t> (left.size()), cancel, [&] (std::int64_t from, std::int64_t to) {
            widener.process (left.data() + from, right.data() + from, static_cast<int> (to - from), width - 1.0f);
        });
    }
    return true;
}

/** Equal-power pan with unity in the centre, swept straight from `pan` to `panEnd`. */
bool applyPan (std::vector<float>& left, std::vector<float>& right, float pan, float panEnd, const std::atomic<bool>* cancel)
{
    auto gains = [] (double p, float& gl, float& gr) {
        const double theta = (p + 1.0) * pi<double> / 4.0;
        gl = static_cast<float> (std::numbers::sqrt2 * std::cos (theta));
        gr = static_cast<float> (std::numbers::sqrt2 * std::sin (theta));
    };

    const int n = static_cast<int> (left.size());
    if (pan == panEnd)
    {
        float gl = 1.0f, gr = 1.0f;
        gains (pan, gl, gr);
        return forEachSample (left.size(), cancel, [&] (std::size_t j) {
            left[j] *= gl;
            right[j] *= gr;
        });
    }

    const double denominator = std::max (n - 1, 1);
    return forEachSample (left.size(), cancel, [&] (std::size_t j) {
        const double p = pan + std::min (1.0, static_cast<double> (j) / denominator) * (static_cast<double> (panEnd) - pan);
        float gl = 1.0f, gr = 1.0f;
        gains (p, gl, gr);
        left[j] *= gl;
        right[j] *= gr;
    });
}

} // namespace

bool renderPlacedBlort (const ScheduledBlort& scheduled,
                        double sr,
                        const std::atomic<bool>* cancel,
                        std::vector<float>& left,
                        std::vector<float>& right)
{
    const SoundBlock& blort = *scheduled.blort;
    const int n = static_cast<int> (std::max<std::int64_t> (1, secondsToSamples (scheduled.end - scheduled.start, sr)));

    if (scheduled.sample != nullptr)
    {
        if (! sampleSource (blort, *scheduled.sample, n, sr, cancel, left, right))
            return false;
    }
    else if (! synthesisedSource (blort, scheduled.end - scheduled.start, n, sr, cancel, left, right))
    {
        return false;
    }

    // Both channels keep one length from here on.
    const std::size_t length = std::min (left.size(), right.size());
    left.resize (length);
    right.resize (length);

    if (blort.pitchSemitones != 0.0f && ! shiftPitch (left, right, blort.pitchSemitones, sr, cancel))
        return false;

    const bool sanitised = forEachSample (length, cancel, [&] (std::size_t j) {
        left[j] = sanitiseSample (left[j]);
        right[j] = sanitiseSample (right[j]);
    });
    if (! sanitised)
        return false;

    // From 19999 Hz up the low-pass is off.
    if (blort.filterHz < 19999.0f
        && ! (applyLowPass (left, blort.filterHz, sr, cancel) && applyLowPass (right, blort.filterHz, sr, cancel)))
        return false;

    const float gain = dbToGain (blort.levelDb);
    const bool levelled = forEachSample (length, cancel, [&] (std::size_t j) {
        left[j] *= gain;
        right[j] *= gain;
    });

    return levelled && applyFades (left, right, blort.fadeInSeconds, blort.fadeOutSeconds, sr, cancel)
        && applyWidth (left, right, blort.width, sr, cancel) && applyPan (left, right, blort.pan, blort.panEnd, cancel);
}

namespace
{
/** The track samples a scheduled Blort can reach: from its first sample for as many samples as
    its block holds (its placed sound is never longer), within 0 .. trackLength. */
std::pair<std::int64_t, std::int64_t> reach (const ScheduledBlort& scheduled, int preRoll, std::int64_t trackLength, double sr) noexcept
{
    const std::int64_t first = preRoll + secondsToSamples (scheduled.start, sr);
    const std::int64_t n = std::max<std::int64_t> (1, secondsToSamples (scheduled.end - scheduled.start, sr));
    return { std::clamp<std::int64_t> (first, 0, trackLength), std::clamp<std::int64_t> (first + n, 0, trackLength) };
}

/** Makes a send window span the reach of every Blort that feeds it (zeros). */
bool sizeSend (TrackWindow& send, const std::vector<ScheduledBlort>& blorts, bool (*feeds) (const SoundBlock&), int preRoll,
               std::int64_t trackLength, double sr, const std::atomic<bool>* cancel)
{
    std::int64_t from = trackLength, to = 0;
    for (const auto& b : blorts)
    {
        if (! feeds (*b.blort))
            continue;
        const auto [lo, hi] = reach (b, preRoll, trackLength, sr);
        if (lo < hi)
        {
            from = std::min (from, lo);
            to = std::max (to, hi);
        }
    }
    send.offset = std::min (from, to);
    return sizeTrack (send.left, to - send.offset, cancel) && sizeTrack (send.right, to - send.offset, cancel);
}

/** Widens a window to hold the track samples from .. to - 1 (new samples 0). */
void cover (TrackWindow& window, std::int64_t from, std::int64_t to)
{
    if (from >= to || (from >= window.offset && to <= window.end()))
        return;
    const std::int64_t newFrom = window.empty() ? from : std::min (from, window.offset);
    const std::int64_t newTo = window.empty() ? to : std::max (to, window.end());
    for (auto* channel : { &window.left, &window.right })
    {
        std::vector<float> wider (static_cast<std::size_t> (newTo - newFrom), 0.0f);
        std::copy (channel->begin(), channel->end(), wider.begin() + (window.offset - newFrom));
        channel->swap (wider);
    }
    window.offset = newFrom;
}

bool feedsReverb (const SoundBlock& b) { return b.reverbSend > 0.0f; }
bool feedsEcho (const SoundBlock& b) { return b.echoSend > 0.0f; }
} // namespace

bool placeBlorts (const std::vector<ScheduledBlort>& blorts,
                  int preRoll,
                  int trackLength,
                  double sr,
                  const RenderInput& input,
                  BlortBus& bus,
                  std::int64_t busCapacity)
{
    const auto length = static_cast<std::size_t> (std::max (0, trackLength));
    const auto samples = static_cast<std::int64_t> (length);
    bus.reverbUsed = std::any_of (blorts.begin(), blorts.end(), [] (const ScheduledBlort& b) { return feedsReverb (*b.blort); });
    bus.echoUsed = std::any_of (blorts.begin(), blorts.end(), [] (const ScheduledBlort& b) { return feedsEcho (*b.blort); });
    const auto* cancel = input.cancel;
    // The sends are allocated before the bus. In this order the heap a cancelled render frees on
    // its way out is not handed back to the system in one large piece, which held up the return
    // of a cancelled heavy render by some 20 ms (the render-cancel timing test).
    if (bus.reverbUsed && ! sizeSend (bus.reverb, blorts, feedsReverb, preRoll, samples, sr, cancel))
        return false;
    if (bus.echoUsed && ! sizeSend (bus.echo, blorts, feedsEcho, preRoll, samples, sr, cancel))
        return false;
    if (! (sizeTrack (bus.left, samples, cancel, busCapacity) && sizeTrack (bus.right, samples, cancel, busCapacity)))
        return false;

    const RenderControl control { input.cancel, nullptr };
    std::vector<float> left, right;

    for (const auto& scheduled : blorts)
    {
        if (control.cancelRequested())
            return false;

        left.clear();
        right.clear();
        if (! renderPlacedBlort (scheduled, sr, input.cancel, left, right))
            return false;

        const SoundBlock& blort = *scheduled.blort;
        const std::int64_t first = preRoll + secondsToSamples (scheduled.start, sr);
        const float reverbSend = blort.reverbSend;
        const float echoSend = blort.echoSend;

        // Only the part of the sound that lands inside the track is written.
        const auto n = static_cast<std::int64_t> (left.size());
        const std::int64_t from = std::max<std::int64_t> (0, -first);
        const std::int64_t to = std::min<std::int64_t> (n, static_cast<std::int64_t> (length) - first);
        if (to <= from)
            continue;

        // A Blort with a track of its own keeps its placed sound until the track is sized.
        TrackWindow* placed = scheduled.track != nullptr ? &scheduled.track->placed : nullptr;
        if (placed != nullptr)
        {
            placed->offset = first + from;
            if (! (sizeTrack (placed->left, to - from, cancel) && sizeTrack (placed->right, to - from, cancel)))
                return false;
        }
        if (reverbSend > 0.0f)
            cover (bus.reverb, first + from, first + to);
        if (echoSend > 0.0f)
            cover (bus.echo, first + from, first + to);

        const bool mixed = forEachSlice (to - from, input.cancel, [&] (std::int64_t sliceFrom, std::int64_t sliceTo) {
            for (std::int64_t j = from + sliceFrom; j < from + sliceTo; ++j)
            {
                const std::int64_t t = first + j;
                const float l = sanitiseSample (left[static_cast<std::size_t> (j)]);
                const float r = sanitiseSample (right[static_cast<std::size_t> (j)]);
                if (placed != nullptr)
                {
                    placed->left[static_cast<std::size_t> (j - from)] = l;
                    placed->right[static_cast<std::size_t> (j - from)] = r;
                }
                else
                {
                    bus.left[static_cast<std::size_t> (t)] += l;
                    bus.right[static_cast<std::size_t> (t)] += r;
                }
                if (reverbSend > 0.0f)
                {
                    bus.reverb.left[static_cast<std::size_t> (t - bus.reverb.offset)] += reverbSend * l;
                    bus.reverb.right[static_cast<std::size_t> (t - bus.reverb.offset)] += reverbSend * r;
                }
                if (echoSend > 0.0f)
                {
                    bus.echo.left[static_cast<std::size_t> (t - bus.echo.offset)] += echoSend * l;
                    bus.echo.right[static_cast<std::size_t> (t - bus.echo.offset)] += echoSend * r;
                }
            }
        });
        if (! mixed)
            return false;
    }

    return true;
}

bool sizeBlortTrack (BlortTrack& track, int trackLength, const std::atomic<bool>* cancel)
{
    if (! (sizeTrack (track.left, trackLength, cancel) && sizeTrack (track.right, trackLength, cancel)))
        return false;

    // Added onto the zeros, as placement adds onto a track: 0 + x, so a -0 becomes +0 alike.
    const auto& placed = track.placed;
    const std::int64_t from = std::clamp<std::int64_t> (placed.offset, 0, trackLength);
    const std::int64_t to = std::clamp<std::int64_t> (placed.end(), from, trackLength);
    const bool added = forEachSlice (to - from, cancel, [&] (std::int64_t sliceFrom, std::int64_t sliceTo) {
        for (std::int64_t t = from + sliceFrom; t < from + sliceTo; ++t)
        {
            const auto i = static_cast<std::size_t> (t - placed.offset);
            track.left[static_cast<std::size_t> (t)] += placed.left[i];
            track.right[static_cast<std::size_t> (t)] += placed.right[i];
        }
    });
    track.placed = {};
    return added;
}

} // namespace pk::drop
