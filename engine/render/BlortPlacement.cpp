#include "render/BlortPlacement.h"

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
    left = resampleToLength (sample.left, n, sr);
    right = resampleToLength (sample.right, n, sr);
    return true;
}

/** A built-in Blort's sound for a block of n samples. */
void synthesisedSource (const SoundBlock& blort, double blockSeconds, int n, double sr,
                        std::vector<float>& left, std::vector<float>& right)
{
    // The Reese bass has no natural length of its own: it always fills its block.
    const double natural = blort.kind == BlortKind::reese ? 0.0 : std::min (60.0, blort.naturalSeconds);

    if (blort.stretch == StretchMode::tape && natural > 0.0)
    {
        synthesiseBlort (blort.kind, natural, sr, left, right);
        if (static_cast<int> (left.size()) != n)
        {
            left = resampleToLength (left, n, sr);
            right = resampleToLength (right, n, sr);
        }
        return;
    }

    synthesiseBlort (blort.kind, blockSeconds, sr, left, right);
}

void applyLowPass (std::vector<float>& channel, float cutoffHz, double sr)
{
    StateVariableFilter filter;
    filter.init (sr);
    filter.setup (std::max (cutoffHz, 10.0f), 0.707f);
    for (auto& x : channel)
        x = filter.tickLow (x);
}

/** Quarter-sine fades in and out; together they never cover more than the sound. */
void applyFades (std::vector<float>& left, std::vector<float>& right, float fadeInSeconds, float fadeOutSeconds, double sr)
{
    const int n = static_cast<int> (left.size());
    double a = std::max (0.0, static_cast<double> (fadeInSeconds) * sr);
    double b = std::max (0.0, static_cast<double> (fadeOutSeconds) * sr);
    if (! (a > 0.0 || b > 0.0))
        return;

    if (a + b > n)
    {
        const double scale = n / (a + b);
        a *= scale;
        b *= scale;
    }

    const int nIn = static_cast<int> (std::min<long> (std::lround (a), n));
    const int nOut = static_cast<int> (std::min<long> (std::lround (b), n - nIn));

    for (int j = 0; j < nIn; ++j)
    {
        const auto gain = static_cast<float> (std::sin (j * halfPi<double> / nIn));
        left[static_cast<std::size_t> (j)] *= gain;
        right[static_cast<std::size_t> (j)] *= gain;
    }
    for (int j = 0; j < nOut; ++j)
    {
        const auto gain = static_cast<float> (std::sin (j * halfPi<double> / nOut));
        const auto t = static_cast<std::size_t> (n - 1 - j);
        left[t] *= gain;
        right[t] *= gain;
    }
}

void applyWidth (std::vector<float>& left, std::vector<float>& right, float width, double sr)
{
    if (width < 1.0f)
    {
        for (std::size_t j = 0; j < left.size(); ++j)
        {
            const float mid = (left[j] + right[j]) * 0.5f;
            const float side = (left[j] - right[j]) * 0.5f * width;
            left[j] = mid + side;
            right[j] = mid - side;
        }
    }
    else if (width > 1.0f)
    {
        StereoWidener widener;
        widener.prepare (sr);
        widener.process (left.data(), right.data(), static_cast<int> (left.size()), width - 1.0f);
    }
}

/** Equal-power pan with unity in the centre, swept straight from `pan` to `panEnd`. */
void applyPan (std::vector<float>& left, std::vector<float>& right, float pan, float panEnd)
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
        for (int j = 0; j < n; ++j)
        {
            left[static_cast<std::size_t> (j)] *= gl;
            right[static_cast<std::size_t> (j)] *= gr;
        }
        return;
    }

    const double denominator = std::max (n - 1, 1);
    for (int j = 0; j < n; ++j)
    {
        const double p = pan + std::min (1.0, j / denominator) * (static_cast<double> (panEnd) - pan);
        float gl = 1.0f, gr = 1.0f;
        gains (p, gl, gr);
        left[static_cast<std::size_t> (j)] *= gl;
        right[static_cast<std::size_t> (j)] *= gr;
    }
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
    else
    {
        synthesisedSource (blort, scheduled.end - scheduled.start, n, sr, left, right);
    }

    // Both channels keep one length from here on.
    const std::size_t length = std::min (left.size(), right.size());
    left.resize (length);
    right.resize (length);

    if (blort.pitchSemitones != 0.0f)
        shiftPitch (left, right, blort.pitchSemitones, sr);

    for (std::size_t j = 0; j < length; ++j)
    {
        left[j] = sanitiseSample (left[j]);
        right[j] = sanitiseSample (right[j]);
    }

    // From 19999 Hz up the low-pass is off.
    if (blort.filterHz < 19999.0f)
    {
        applyLowPass (left, blort.filterHz, sr);
        applyLowPass (right, blort.filterHz, sr);
    }

    const float gain = dbToGain (blort.levelDb);
    for (std::size_t j = 0; j < length; ++j)
    {
        left[j] *= gain;
        right[j] *= gain;
    }

    applyFades (left, right, blort.fadeInSeconds, blort.fadeOutSeconds, sr);
    applyWidth (left, right, blort.width, sr);
    applyPan (left, right, blort.pan, blort.panEnd);
    return true;
}

bool placeBlorts (const std::vector<ScheduledBlort>& blorts,
                  int preRoll,
                  int trackLength,
                  double sr,
                  const RenderInput& input,
                  BlortBus& bus)
{
    const auto length = static_cast<std::size_t> (std::max (0, trackLength));
    bus.left.assign (length, 0.0f);
    bus.right.assign (length, 0.0f);
    bus.reverbUsed = std::any_of (blorts.begin(), blorts.end(), [] (const ScheduledBlort& b) { return b.blort->reverbSend > 0.0f; });
    bus.echoUsed = std::any_of (blorts.begin(), blorts.end(), [] (const ScheduledBlort& b) { return b.blort->echoSend > 0.0f; });
    if (bus.reverbUsed)
    {
        bus.reverbLeft.assign (length, 0.0f);
        bus.reverbRight.assign (length, 0.0f);
    }
    if (bus.echoUsed)
    {
        bus.echoLeft.assign (length, 0.0f);
        bus.echoRight.assign (length, 0.0f);
    }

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
        auto& targetLeft = scheduled.track != nullptr ? scheduled.track->left : bus.left;
        auto& targetRight = scheduled.track != nullptr ? scheduled.track->right : bus.right;
        const float reverbSend = blort.reverbSend;
        const float echoSend = blort.echoSend;

        // Only the part of the sound that lands inside the track is written.
        const auto n = static_cast<std::int64_t> (left.size());
        const std::int64_t from = std::max<std::int64_t> (0, -first);
        const std::int64_t to = std::min<std::int64_t> (n, static_cast<std::int64_t> (length) - first);
        for (std::int64_t j = from; j < to; ++j)
        {
            const auto t = static_cast<std::size_t> (first + j);
            const float l = sanitiseSample (left[static_cast<std::size_t> (j)]);
            const float r = sanitiseSample (right[static_cast<std::size_t> (j)]);
            targetLeft[t] += l;
            targetRight[t] += r;
            if (reverbSend > 0.0f)
            {
                bus.reverbLeft[t] += reverbSend * l;
                bus.reverbRight[t] += reverbSend * r;
            }
            if (echoSend > 0.0f)
            {
                bus.echoLeft[t] += echoSend * l;
                bus.echoRight[t] += echoSend * r;
            }
        }
    }

    return true;
}

} // namespace pk::drop
