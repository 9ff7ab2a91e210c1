/*
 * Applies five edits in place to a span of a two-channel track. Each clamps the span and its
 * parameters, returns true without a change when there is nothing to do, and returns false when
 * the cancel flag stopped it. The track is both source and target, so the audio to be read is
 * copied before the first write. Stutter, rewind and scratch build their result in separate
 * buffers and mix it in at the end, so a cancel before that leaves the track as it was; a cancel
 * while the track is being written leaves part of the span edited.
 */
#include "offline/TimeEdits.h"

#include "kernels/CancelSlices.h"
#include "kernels/DspBasics.h"
#include "kernels/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pk::drop
{
namespace
{

/** An amount or mix: 0..1, a non-finite value counting as 0. */
float editAmount (float amount) noexcept
{
    // std::clamp would let NaN through, hence the test. Infinity also counts as 0 and not as 1,
    // which turns the edit off.
    return std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f;
}

/** A parameter clamped to its range, with its own value for a non-finite input. */
float editParameter (float value, float lo, float hi, float whenNotFinite) noexcept
{
    // An infinite value takes the fallback and not the nearer limit: an infinite rewind speed
    // becomes 3, not 8.
    return std::isfinite (value) ? std::clamp (value, lo, hi) : whenNotFinite;
}

int roundToInt (double x) noexcept { return static_cast<int> (std::lround (x)); }

/** The part of the track an edit works on, after clamping start and end to it. */
struct EditSpan
{
    int start = 0;
    int n = 0; // end - start, never negative
    int length = 0;
};

EditSpan clampSpan (const std::vector<float>& left, const std::vector<float>& right, int start, int end) noexcept
{
    EditSpan span;
    // The shorter channel sets the length, so an index inside the span is valid in both.
    span.length = static_cast<int> (std::min (left.size(), right.size()));
    const int s = std::clamp (start, 0, span.length);
    const int e = std::clamp (end, 0, span.length);
    span.start = s;
    // An end before the start gives an empty span, which the edits then leave alone.
    span.n = std::max (0, e - s);
    return span;
}

bool spanIsEditable (const EditSpan& span, double sampleRate) noexcept
{
    // The edits divide by the rate and turn products with it into sample counts, so it must be
    // positive and finite. NaN fails the first comparison.
    return span.n > 1 && sampleRate > 0.0 && std::isfinite (sampleRate);
}

/** The samples of one channel from `from` (inclusive) to `to` (exclusive), clamped to the track. */
std::vector<float> copyRange (const std::vector<float>& channel, std::int64_t from, std::int64_t to)
{
    const auto size = static_cast<std::int64_t> (channel.size());
    from = std::clamp<std::int64_t> (from, 0, size);
    // Limited from below by the clamped start, so a reversed range gives an empty copy instead of
    // an invalid pair of iterators.
    to = std::clamp<std::int64_t> (to, from, size);
    return { channel.begin() + from, channel.begin() + to };
}

/** The Catmull-Rom value of a copied stretch of track at the fractional track position x; the
    copy's first sample sits at track position copyStart, points outside the copy count as 0. */
float catmullRomAt (const std::vector<float>& copy, std::int64_t copyStart, double x) noexcept
{
    // Converting a non-finite position to an integer would be undefined.
    if (! std::isfinite (x))
        return 0.0f;

    const double base = std::floor (x);
    const double f = x - base;
    // Track positions become copy indices here: with copyStart = 100, x = 102.25 gives i = 2 and f
    // = 0.25. Points i - 1 to i + 2 are read, so a copy should reach one sample before and two
    // after the positions it serves.
    const auto i = static_cast<std::int64_t> (base) - copyStart;
    const auto size = static_cast<std::int64_t> (copy.size());

    auto at = [&] (std::int64_t k) -> double { return k >= 0 && k < size ? copy[static_cast<std::size_t> (k)] : 0.0; };

    const double p0 = at (i - 1), p1 = at (i), p2 = at (i + 1), p3 = at (i + 2);
    // The curve passes through the samples: f = 0 gives p1, and f near 1 approaches p2.
    return static_cast<float> (p1 + 0.5 * f * (p2 - p0 + f * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + f * (3.0 * (p1 - p2) + p3 - p0))));
}

/** Runs body(i) for i = 0 .. count - 1 in order, in slices between looks at the cancel flag.
    False when the flag stopped it. */
template <typename Body>
bool forEachIndex (int count, const std::atomic<bool>* cancel, Body&& body)
{
    return forEachSlice (count, cancel, [&] (std::int64_t from, std::int64_t to) {
        for (auto i = static_cast<int> (from); i < static_cast<int> (to); ++i)
            body (i);
    });
}

/** Writes a processed buffer into the track at `start` with raised-cosine edges of 5 ms
    (at most half the buffer) and the given mix. */
bool blendRegion (std::vector<float>& left, std::vector<float>& right, int start,
                  const std::vector<float>& bufferLeft, const std::vector<float>& bufferRight,
                  float mix, double sampleRate, const std::atomic<bool>* cancel)
{
    const int m = static_cast<int> (bufferLeft.size());
    // 240 samples at 48 kHz. Half the buffer is the limit so that the two edges do not overlap,
    // and 1 is the minimum because e is a divisor.
    const int e = std::max (1, std::min (roundToInt (0.005 * sampleRate), m / 2));

    return forEachIndex (m, cancel, [&] (int i) {
        const int d = std::min (i, m - 1 - i);
        // d is the distance to the nearer end. It is 0 at the first and last sample, which
        // therefore keep the track's own value and join their neighbours without a step; with e =
        // 240, d = 120 gives a weight of 0.5.
        const double w = d < e ? 0.5 - 0.5 * std::cos (pi<double> * d / e) : 1.0;
        const auto weight = static_cast<float> (w * mix);
        const auto t = static_cast<std::size_t> (start + i);
        left[t] = sanitiseSample (left[t] + (bufferLeft[static_cast<std::size_t> (i)] - left[t]) * weight);
        right[t] = sanitiseSample (right[t] + (bufferRight[static_cast<std::size_t> (i)] - right[t]) * weight);
    });
}

/** Length in samples of a beat-based slice, limited to maxSlice and at least minSlice. */
int sliceSamples (double beats, double tempo, double sampleRate, int maxSlice, int minSlice) noexcept
{
    // Half a beat at 120 BPM and 48 kHz is 0.25 s or 12000 samples. The upper limit is applied in
    // double, before the conversion to int, so long slices cannot overflow; the minimum comes last
    // and wins if the two limits conflict.
    const double samples = std::min (std::trunc (beats * 60.0 / tempo * sampleRate), static_cast<double> (maxSlice));
    return std::max (static_cast<int> (samples), minSlice);
}

} // namespace

float timeEditTempo (float tempoBpm) noexcept
{
    // The lower limit also keeps later divisions by the tempo away from 0. A tempo of 0 becomes
    // 20, NaN becomes 120.
    return std::isfinite (tempoBpm) ? std::clamp (tempoBpm, 20.0f, 999.0f) : 120.0f;
}

// Patterns 1 to 3 loop the opening of one or three segments. With other values the span is cut
// into pairs of slices: the first plays as it is, the second repeats it, cut short by a random
// amount. Either way the result goes to outL and outR and is mixed into the track last.
bool stutterEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                  float amount, float tempoBpm, float beats, std::uint32_t seed,
                  double sampleRate, float gate, int pattern, const std::atomic<bool>* cancel)
{
    const auto span = clampSpan (left, right, start, end);
    amount = editAmount (amount);
    if (! spanIsEditable (span, sampleRate) || amount <= 0.0f)
        return true;
    if (cancelRaised (cancel))
        return false;

    const double sr = sampleRate;
    const double tempo = timeEditTempo (tempoBpm);
    const double g = std::isfinite (gate) ? std::clamp (gate, 0.0f, 1.0f) : 0.5f;
    const double sliceBeats = std::isfinite (beats) ? std::max (beats, 0.01f) : 0.5f;
    // The length of the ramps around each slice, about 3 ms and at least 8 samples.
    const int w = std::max (8, static_cast<int> (0.003 * sr));
    const int maxSlice = static_cast<int> (1.5 * sr);
    // At least four ramps long, so that a fade-in and a fade-out fit into a slice with room
    // between them.
    const int S = sliceSamples (sliceBeats, tempo, sr, maxSlice, 4 * w);
    const int n = span.n;

    // Repeats reach back to earlier samples, and the final mix needs the untouched signal, so both
    // work from this copy.
    const auto dryL = copyRange (left, span.start, span.start + n);
    const auto dryR = copyRange (right, span.start, span.start + n);
    std::vector<float> outL (static_cast<std::size_t> (n), 0.0f);
    std::vector<float> outR (static_cast<std::size_t> (n), 0.0f);

    // Both positions count from the start of the span, not of the track.
    auto write = [&] (std::int64_t to, std::int64_t from, double gain) {
        const auto t = static_cast<std::size_t> (to);
        const auto f = static_cast<std::size_t> (from);
        outL[t] = static_cast<float> (dryL[f] * gain);
        outR[t] = static_cast<float> (dryR[f] * gain);
    };

    if (pattern >= 1 && pattern <= 3)
    {
        struct Segment
        {
            int start;
            double beats;
        };
        // Pattern 3 halves the loop at each third of the span, so the repeats speed up: at 120 BPM
        // and 48 kHz the loops are 12000, 6000 and 3000 samples long.
        std::vector<Segment> segments;
        if (pattern == 1)
            segments = { { 0, 0.5 } };
        else if (pattern == 2)
            segments = { { 0, 0.25 } };
        else
            segments = { { 0, 0.5 }, { n / 3, 0.25 }, { 2 * n / 3, 0.125 } };

        for (std::size_t s = 0; s < segments.size(); ++s)
        {
            const int segStart = segments[s].start;
            const int segEnd = s + 1 < segments.size() ? segments[s + 1].start : n;
            const int R = sliceSamples (segments[s].beats, tempo, sr, maxSlice, 4 * w);
            // The sounding part of each loop; the rest is silent. A gate of 0 keeps the whole
            // loop, 1 keeps a quarter, and R = 12000 with g = 0.5 gives 7500. Two ramps are the
            // minimum, so the fades always fit.
            const int I = std::max (std::min (static_cast<int> (R * (1.0 - 0.75 * g)), R), 2 * w);

            const bool written = forEachIndex (segEnd - segStart, cancel, [&] (int q) {
                // The position within the loop. It returns to 0 every R samples, which replays the
                // segment's opening.
                const int m = q % R;
                // A trapezoid: up over w samples from 0, level at 1, down over the last w samples
                // before I. Starting and ending near 0 avoids a click where the loop restarts.
                const double gain = m < I ? std::min ({ 1.0, static_cast<double> (m) / w, static_cast<double> (I - m) / w })
                                          : 0.0;
                write (segStart + q, segStart + m, gain);
            });
            if (! written)
                return false;
        }
    }
    else
    {
        // One draw per pair from the given seed, so the same seed and settings repeat the same
        // pattern.
        NoiseGenerator noise;
        noise.seed (seed);

        // Counted in 64 bits because the step past the last pair could exceed an int.
        for (std::int64_t pairStart = 0; pairStart < n; pairStart += 2 * static_cast<std::int64_t> (S))
        {
            // A pair is at most 3 s of samples: the flag is read once for each.
            if (cancelRaised (cancel))
                return false;

            const double u = noise.uniform();
            // The sounding length of the repeat. A gate of 0 keeps all of S whatever the draw; a
            // gate of 1 keeps half of S for a draw of 0 and less for higher draws, down to two
            // ramps.
            const int J = std::max (std::min (static_cast<int> ((1.0 - (0.5 * u + 0.5) * g) * S), S), 2 * w);

            // The dry slice, faded in (except at the very start of the span) and out.
            for (int k = 0; k < S && pairStart + k < n; ++k)
            {
                double gain = std::min (1.0, static_cast<double> (S - k) / w);
                if (pairStart > 0)
                    gain = std::min (gain, static_cast<double> (k) / w);
                write (pairStart + k, pairStart + k, gain);
            }

            // Its repeat: the same audio from the slice's start, gated to J samples.
            const std::int64_t repeatStart = pairStart + S;
            // The last pair may be cut off by the end of the span, within either slice.
            for (int k = 0; k < S && repeatStart + k < n; ++k)
            {
                const double gain = k < J ? std::min ({ 1.0, static_cast<double> (k) / w, static_cast<double> (J - k) / w })
                                          : 0.0;
                write (repeatStart + k, pairStart + k, gain);
            }
        }
    }

    // Mix back with 10 ms fades at both ends of the span; the amount is the mix.
    const int c = std::max (1, roundToInt (0.01 * sr));
    return forEachIndex (n, cancel, [&] (int k) {
        // The mix rises from 0 at the first sample; with c = 480, k = 240 gives half the amount. A
        // span shorter than two fades never reaches the full amount.
        const auto x = static_cast<float> (std::min (static_cast<double> (std::min (n - k, k)) / c, 1.0) * amount);
        const auto t = static_cast<std::size_t> (span.start + k);
        const auto i = static_cast<std::size_t> (k);
        left[t] = sanitiseSample (dryL[i] + (outL[i] - dryL[i]) * x);
        right[t] = sanitiseSample (dryR[i] + (outR[i] - dryR[i]) * x);
    });
}

// Writes the slowed sound straight into the track, then silences the end of the span and fades in
// what follows. A cancel during the first step leaves the span partly slowed and without these
// fades.
bool tapeStopEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                   float endSpeed, double sampleRate, const std::atomic<bool>* cancel)
{
    const auto span = clampSpan (left, right, start, end);
    if (! spanIsEditable (span, sampleRate))
        return true;
    if (cancelRaised (cancel))
        return false;

    const double sr = sampleRate;
    // An end speed of 1, also the fallback, leaves the pitch alone, but the fades at the end of
    // the span still apply.
    const double c = editParameter (endSpeed, 0.01f, 1.0f, 1.0f);
    const int n = span.n;
    const int spanEnd = span.start + n;

    // One sample before the span and two after it are the cubic's outer points. The speed is never
    // above 1, so the reading stays within the span and needs no more.
    const std::int64_t copyStart = std::max (span.start - 1, 0);
    const std::int64_t copyEnd = std::min (spanEnd + 2, span.length);
    const auto copyL = copyRange (left, copyStart, copyEnd);
    const auto copyR = copyRange (right, copyStart, copyEnd);

    // The speed falls linearly from 1 to c over the span, so the read position lags behind.
    double g = span.start;
    const bool slowed = forEachIndex (n, cancel, [&] (int i) {
        const auto t = static_cast<std::size_t> (span.start + i);
        left[t] = sanitiseSample (catmullRomAt (copyL, copyStart, g));
        right[t] = sanitiseSample (catmullRomAt (copyR, copyStart, g));
        // The speed is summed into the position after the sample is read. With n = 4 and c = 0.5
        // the steps are 1, 0.875 and 0.75, so the reads fall at 0, 1, 1.875 and 2.625 from the
        // start.
        g += 1.0 - (static_cast<double> (i) / n) * (1.0 - c);
    });
    if (! slowed)
        return false;

    // The end of the span goes silent over half of its last 10 ms.
    const int h = std::min (std::max (2, roundToInt (0.01 * sr)), n);
    // With h = 480 the gain falls over the first 240 samples and is 0 for the other 240.
    const int hh = std::max (1, h / 2);
    for (int j = 0; j < h; ++j)
    {
        const auto gain = static_cast<float> (j < hh ? 0.5 * std::cos (pi<double> * j / hh) + 0.5 : 0.0);
        const auto t = static_cast<std::size_t> (spanEnd - h + j);
        left[t] *= gain;
        right[t] *= gain;
    }

    // The audio after the span fades back in over 5 ms.
    const int fadeIn = std::min (std::max (1, roundToInt (0.005 * sr)), span.length - spanEnd);
    // fadeIn is 0 when the span ends with the track; the loop then does not run and the division
    // by it is never reached.
    for (int k = 0; k < fadeIn; ++k)
    {
        const auto gain = static_cast<float> (0.5 - 0.5 * std::cos (pi<double> * k / fadeIn));
        const auto t = static_cast<std::size_t> (spanEnd + k);
        left[t] = sanitiseSample (left[t] * gain);
        right[t] = sanitiseSample (right[t] * gain);
    }
    return true;
}

bool reverseEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                  float amount, double sampleRate, const std::atomic<bool>* cancel)
{
    const auto span = clampSpan (left, right, start, end);
    amount = editAmount (amount);
    if (! spanIsEditable (span, sampleRate) || amount <= 0.0f)
        return true;
    if (cancelRaised (cancel))
        return false;

    const int n = span.n;
    // The crossfade at each end, 5 ms or half the span if that is shorter.
    const int e = std::max (1, std::min (roundToInt (0.005 * sampleRate), n / 2));
    const auto dryL = copyRange (left, span.start, span.start + n);
    const auto dryR = copyRange (right, span.start, span.start + n);

    return forEachIndex (n, cancel, [&] (int i) {
        const int d = std::min (i, n - 1 - i);
        // At both ends the weight is 0 and the forward sound remains, so the span still joins its
        // surroundings. Inside, an amount of 1 leaves only the reversed sound, and smaller amounts
        // keep both.
        const auto w = static_cast<float> ((d < e ? 0.5 - 0.5 * std::cos (pi<double> * d / e) : 1.0) * amount);
        const auto t = static_cast<std::size_t> (span.start + i);
        const auto forward = static_cast<std::size_t> (i);
        const auto backward = static_cast<std::size_t> (n - 1 - i);
        left[t] = sanitiseSample ((1.0f - w) * dryL[forward] + w * dryL[backward]);
        right[t] = sanitiseSample ((1.0f - w) * dryR[forward] + w * dryR[backward]);
    });
}

// Moves a read position through the track: forward at first, through a smooth turn, back at full
// speed, then slowing to a stop. It mostly plays audio from before the span; where it passes the
// start of the track it reads silence.
bool rewindEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                 float mix, float speed, float slow, double sampleRate, const std::atomic<bool>* cancel)
{
    const auto span = clampSpan (left, right, start, end);
    mix = editAmount (mix);
    if (! spanIsEditable (span, sampleRate) || mix <= 0.0f)
        return true;
    if (cancelRaised (cancel))
        return false;

    const double sr = sampleRate;
    const double backSpeed = editParameter (speed, 1.0f, 8.0f, 3.0f);
    const double slowShare = editParameter (slow, 0.0f, 1.0f, 0.6f);
    const int n = span.n;

    // The position never moves back faster than backSpeed per sample, so n·backSpeed bounds how
    // far it gets; the 4 samples leave room for the cubic's points. Forward it moves less than the
    // turn's length, at most about 0.04 s, which the 0.05 s below covers.
    const std::int64_t copyStart = std::max<std::int64_t> (0, span.start - static_cast<std::int64_t> (n * backSpeed) - 4);
    const std::int64_t copyEnd = std::min<std::int64_t> (span.start + static_cast<std::int64_t> (0.05 * sr) + 4, span.length);
    const auto copyL = copyRange (left, copyStart, copyEnd);
    const auto copyR = copyRange (right, copyStart, copyEnd);

    const int v = std::max (1, std::min (static_cast<int> (0.04 * sr), n / 4)); // the turn
    // A higher slow share leaves less time at full speed: 0 gives 90 percent of what follows the
    // turn, 1 gives none. For n = 48000 at 48 kHz and a share of 0.6, v is 1920, A is 16588 and D
    // is 29492.
    const int A = static_cast<int> ((1.0 - (0.9 * slowShare + 0.1)) * (n - v)); // full speed back
    // At least 1 because the slowing phase divides by it.
    const int D = std::max (1, n - v - A);                                      // slowing to a stop
    const int u = std::min (std::max (2, roundToInt (0.01 * sr)), n);           // fade-out

    std::vector<float> outL (static_cast<std::size_t> (n));
    std::vector<float> outR (static_cast<std::size_t> (n));

    double p = span.start;
    const bool wound = forEachIndex (n, cancel, [&] (int i) {
        double rate;
        // The rate glides from +1 to -backSpeed on a half cosine. At speed 3 it passes 0 after a
        // third of the turn and is -1 halfway.
        if (i < v)
            rate = 1.0 - (0.5 - 0.5 * std::cos (pi<double> * i / v)) * (backSpeed + 1.0);
        else if (i >= v + A)
        {
            // Falls from 1 towards 0 over the last phase. Squared, it brakes hard first and gently
            // at the end: halfway, speed 3 has dropped to 0.75.
            const double left01 = 1.0 - static_cast<double> (i - v - A) / D;
            rate = -backSpeed * left01 * left01;
        }
        else
            rate = -backSpeed;

        // Reaches exactly 0 at the last sample, since the slowing position would otherwise end on
        // a held value.
        const double gain = i >= n - u ? static_cast<double> (n - 1 - i) / u : 1.0;
        const auto k = static_cast<std::size_t> (i);
        outL[k] = static_cast<float> (catmullRomAt (copyL, copyStart, p) * gain);
        outR[k] = static_cast<float> (catmullRomAt (copyR, copyStart, p) * gain);
        // Moved after reading, so the first sample is the track's own at the span start.
        p += rate;
    });

    // If the loop was stopped, the blend is skipped and the track stays untouched.
    return wound && blendRegion (left, right, span.start, outL, outR, mix, sr, cancel);
}

bool scratchEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                  float mix, float tempoBpm, float perBeat, float reachSeconds, float cuts,
                  double sampleRate, const std::atomic<bool>* cancel)
{
    const auto span = clampSpan (left, right, start, end);
    mix = editAmount (mix);
    if (! spanIsEditable (span, sampleRate) || mix <= 0.0f)
        return true;
    if (cancelRaised (cancel))
        return false;

    const double sr = sampleRate;
    const double tempo = timeEditTempo (tempoBpm);
    const double strokes = editParameter (perBeat, 0.5f, 4.0f, 2.0f);
    // In samples from here on: 0.15 s at 48 kHz is 7200.
    const double reach = editParameter (reachSeconds, 0.03f, 0.5f, 0.15f) * sr;
    const double cutDepth = editParameter (cuts, 0.0f, 1.0f, 0.5f);
    const int n = span.n;

    const std::int64_t copyStart = span.start;
    // The reach does not depend on the span's length, so a short span can play audio from beyond
    // its end. The extra 4 samples hold the cubic's points at the far turn.
    const std::int64_t copyEnd = std::min<std::int64_t> (span.start + static_cast<std::int64_t> (reach) + 4, span.length);
    const auto copyL = copyRange (left, copyStart, copyEnd);
    const auto copyR = copyRange (right, copyStart, copyEnd);

    // One movement forth and back. Two per beat at 120 BPM and 48 kHz take 12000 samples; four per
    // beat at 999 BPM would take 15 ms and are held at 40 ms.
    const double period = std::max (60.0 / tempo / strokes * sr, 0.04 * sr);
    // A one-pole smoother with a time constant of 2 ms, about 0.0104 per sample at 48 kHz. It
    // turns the fader's jumps into short slopes that do not click.
    const double faderCoefficient = 1.0 - std::exp (-1.0 / (0.002 * sr));
    double fader = 1.0;

    std::vector<float> outL (static_cast<std::size_t> (n));
    std::vector<float> outR (static_cast<std::size_t> (n));

    const bool scratched = forEachIndex (n, cancel, [&] (int i) {
        const double phase = std::fmod (static_cast<double> (i), period) / period;
        // The fader is open on the way out and lowered by the cut depth on the way back; a depth
        // of 1 silences the return.
        const double target = phase < 0.5 ? 1.0 : 1.0 - cutDepth;
        // At the span start for phase 0, at the full reach for 0.5 and back again at 1. The cosine
        // slows the movement to a standstill at both turns, so the direction changes without a
        // jump in speed.
        const double x = span.start + reach * (0.5 - 0.5 * std::cos (twoPi<double> * phase));
        fader += (target - fader) * faderCoefficient;
        const auto k = static_cast<std::size_t> (i);
        outL[k] = static_cast<float> (catmullRomAt (copyL, copyStart, x) * fader);
        outR[k] = static_cast<float> (catmullRomAt (copyR, copyStart, x) * fader);
    });

    return scratched && blendRegion (left, right, span.start, outL, outR, mix, sr, cancel);
}

} // namespace pk::drop
