#include "kernels/StereoReverb.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <immintrin.h>

namespace pk::drop
{

namespace
{
// Comb and allpass delay times in seconds; mutually prime-ish so the echoes do not pile up.
constexpr std::array<double, StereoReverb::numCombs> combSeconds { 0.0297, 0.0371, 0.0411, 0.0437,
                                                                   0.053, 0.0593, 0.067, 0.0731 };
constexpr std::array<double, StereoReverb::numAllpasses> allpassSeconds { 0.00477, 0.00359, 0.0127, 0.0093 };

constexpr int maxChunk = 256; // samples per pass of the block path
constexpr int preDelayMargin = 8;
constexpr int minCombLength = 8;
constexpr int minAllpassLength = 4;
constexpr float allpassGain = 0.6f;
constexpr float lnOneThousandth = -6.9077554f;
constexpr float outputGain = 0.35f;

// A sample count truncated to int; a non-finite or negative count gives 0 and a huge one
// saturates instead of overflowing.
template <typename T>
int truncToInt (T samples) noexcept
{
    if (! (samples > T (0)))
        return 0;
    return samples >= T (INT_MAX) ? INT_MAX : int (samples);
}

int truncSamples (double seconds, double sampleRate) noexcept
{
    return truncToInt (seconds * sampleRate);
}

// The block path runs over four samples at a time. Every lane does the same operations in
// the same order as a single sample does, so the results are the same bits.
using Vec = float __attribute__ ((vector_size (16)));
using IntVec = std::int32_t __attribute__ ((vector_size (16)));
constexpr int lanes = 4;

template <typename V>
V get (const float* p) noexcept
{
    if constexpr (std::is_same_v<V, float>)
    {
        return *p;
    }
    else
    {
        V v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }
}

template <typename V>
void put (float* p, V v) noexcept
{
    if constexpr (std::is_same_v<V, float>)
        *p = v;
    else
        std::memcpy (p, &v, sizeof v);
}

// The lane form of sanitiseSample: x where |x| < 16, otherwise +0.
inline Vec sanitise (Vec x) noexcept
{
    const Vec magnitude = (Vec) ((IntVec) x & 0x7fffffff);
    return (Vec) ((IntVec) x & (magnitude < 16.0f));
}
inline float sanitise (float x) noexcept { return sanitiseSample (x); }

// x where it is finite, otherwise +0.
inline Vec finiteOrZero (Vec x) noexcept
{
    const Vec magnitude = (Vec) ((IntVec) x & 0x7fffffff);
    return (Vec) ((IntVec) x & (magnitude < std::numeric_limits<float>::infinity()));
}
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

// Calls body.operator()<Vec> (i) for each whole group of four samples of [0, n), then
// body.operator()<float> (i) for the rest.
template <typename Body>
inline void lanewise (int n, Body&& body) noexcept
{
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        body.template operator()<Vec> (i);
    for (; i < n; ++i)
        body.template operator()<float> (i);
}

inline void copySamples (float* to, const float* from, int n) noexcept
{
    lanewise (n, [&]<typename V> (int i) { put<V> (to + i, get<V> (from + i)); });
}

// Copies n slots of a line from `pos` on into `to`, wrapping at `length`; n <= length.
inline void readSlots (const float* slots, int length, int pos, float* to, int n) noexcept
{
    const int first = std::min (n, length - pos);
    copySamples (to, slots + pos, first);
    copySamples (to + first, slots, n - first);
}

// Copies n samples into a line from `pos` on, wrapping at `length`; n <= length.
inline void writeSlots (float* slots, int length, int pos, const float* from, int n) noexcept
{
    const int first = std::min (n, length - pos);
    copySamples (slots + pos, from, first);
    copySamples (slots, from + first, n - first);
}

// Four vectors of four lanes transposed in place: lane j of vector k becomes lane k of vector j.
inline void transpose (Vec& a, Vec& b, Vec& c, Vec& d) noexcept
{
    __m128 r0 = a, r1 = b, r2 = c, r3 = d;
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    a = r0;
    b = r1;
    c = r2;
    d = r3;
}

// True when a step towards the target leaves the smoother's value bit for bit as it is, so
// that every further step does too.
bool isFixedPoint (const OnePoleSmoother& smoother, float target) noexcept
{
    OnePoleSmoother next = smoother;
    const float stepped = next.step (target);
    return std::memcmp (&stepped, &smoother.value, sizeof stepped) == 0;
}

} // namespace

float reverbDecaySeconds (float amount) noexcept
{
    const float a = clampUnit (amount);
    return 7.5f * a * a + 0.25f;
}

int reverbTailSamples (double sampleRate, float amount) noexcept
{
    if (! (sampleRate > 0.0))
        return 0;
    if (! std::isfinite (sampleRate))
        return INT_MAX;

    // trunc(min(6, decay·0.65 + 0.6)·sr) worked out exactly from the float decay: in floating
    // point the sum and the product land a sample short wherever the exact count is a whole
    // number (at 48 kHz and 0.75, 168224 for 168225). The decay is a float of at least 0.25, so
    // decay·2^25 is a whole number D and the seconds are (65·D + 60·2^25) / (100·2^25); the
    // rate is M·2^(e − 53) with a whole M of 53 bits. Their product fits 128 bits.
    using Wide = unsigned __int128;
    constexpr std::uint64_t unit = std::uint64_t { 1 } << 25;
    const auto decay = static_cast<std::uint64_t> (std::ldexp (static_cast<double> (reverbDecaySeconds (amount)), 25));
    const std::uint64_t hundredthsOfSeconds = std::min (65 * decay + 60 * unit, 600 * unit); // in units of 2^-25

    int exponent = 0;
    const double mantissa = std::frexp (sampleRate, &exponent);
    const auto rate = static_cast<std::uint64_t> (std::ldexp (mantissa, 53));
    const int shift = 53 + 25 - exponent; // samples = hundredths · rate / (100 · 2^shift)

    const Wide product = static_cast<Wide> (hundredthsOfSeconds) * rate;
    if (shift <= 0)
        return INT_MAX; // rates of 2^78 Hz and more
    if (shift >= 128)
        return 0;

    const Wide samples = (product >> shift) / 100;
    return samples >= static_cast<Wide> (INT_MAX) ? INT_MAX : static_cast<int> (samples);
}

void StereoReverb::Line::prepare (int length)
{
    slots.assign ((size_t) length, 0.0f);
    pos = 0;
}

void StereoReverb::Line::clear() noexcept
{
    std::fill (slots.begin(), slots.end(), 0.0f);
    pos = 0;
}

void StereoReverb::PreDelayRing::prepare (int maxDelay, int margin)
{
    // The sizing rule of DelayLine: from 16 slots, doubled while below maxDelay + margin.
    const std::int64_t wanted = static_cast<std::int64_t> (maxDelay) + margin;
    std::int64_t slots = 16;
    while (slots < wanted && slots < (std::int64_t { 1 } << 30))
        slots *= 2;
    buffer.assign ((size_t) slots, 0.0f);
    mask = int (slots - 1);
    writeIndex = 0;
}

void StereoReverb::PreDelayRing::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

StereoReverb::StereoReverb()
{
    prepare (44100.0);
}

void StereoReverb::prepare (double newSampleRate)
{
    sampleRate = float (newSampleRate);

    for (int k = 0; k < numCombs; ++k)
    {
        combLength[(size_t) k] = std::max (minCombLength, truncSamples (combSeconds[(size_t) k], newSampleRate));
        combs[(size_t) k].prepare (combLength[(size_t) k]);
    }
    chunkLimit = std::min (maxChunk, *std::min_element (combLength.begin(), combLength.end()));

    for (int k = 0; k < numAllpasses; ++k)
    {
        allpassLength[(size_t) k] = std::max (minAllpassLength, truncSamples (allpassSeconds[(size_t) k], newSampleRate));
        allpasses[(size_t) k].prepare (allpassLength[(size_t) k]);
    }

    preDelay.prepare (truncSamples (0.2, newSampleRate), preDelayMargin);
    gainDecay = std::numeric_limits<float>::quiet_NaN(); // the lengths changed: recompute the gains

    amountSmoother.setTime (12.0f, newSampleRate);
    gateSmoother.setTime (60.0f, newSampleRate);

    reset();
}

void StereoReverb::reset() noexcept
{
    for (auto& line : combs)
        line.clear();
    for (auto& line : allpasses)
        line.clear();
    preDelay.clear();
    dampState.fill (0.0f);

    amountSmoother.reset (0.0f);
    gateSmoother.reset (1.0f);
    holdCounter = 0;
    idle = true;
}

void StereoReverb::updateGains (float decaySeconds) noexcept
{
    // The gains follow the decay argument of every sample; they are only recomputed when it
    // changes, which gives the same values as computing them each time.
    if (decaySeconds == gainDecay)
        return;
    const float perSample = lnOneThousandth / (decaySeconds * sampleRate);
    for (int k = 0; k < numCombs; ++k)
        combGain[(size_t) k] = std::exp (float (combLength[(size_t) k]) * perSample);
    gainDecay = decaySeconds;
}

StereoReverb::Output StereoReverb::tick (float x, float decaySeconds, float damping, int preDelaySamples) noexcept
{
    Output out;
    tickBlock (&x, &out.left, &out.right, 1, decaySeconds, damping, preDelaySamples);
    return out;
}

void StereoReverb::tickBlock (const float* input, float* wetLeft, float* wetRight, int numSamples,
                              float decaySeconds, float damping, int preDelaySamples) noexcept
{
    // Per sample: pre-delay, four Schroeder allpasses in series (each tap is the sample written
    // one line length ago), then the comb network. Every tap of a line is at least one line
    // length old, so a run no longer than the shortest line reads all its taps before it writes:
    // each stage goes over the whole run before the next one, and all but the damping filters
    // (which depend on their own previous output) run four samples at a time.
    updateGains (decaySeconds);
    const float dampCoefficient = 1.0f - 0.85f * damping;
    const std::array<float, numCombs> gain = combGain;
    std::array<float, numCombs> state = dampState;

    alignas (16) float x[maxChunk];
    alignas (16) float net[numCombs][maxChunk];
    alignas (16) float filter[maxChunk][numCombs];

    for (int offset = 0; offset < numSamples;)
    {
        const int n = std::min (chunkLimit, numSamples - offset);

        // The allpasses feed back without sanitising, so one non-finite input would stay in
        // them for good and silence the reverb until a reset: such a sample enters as 0.
        const float* in = input + offset;
        lanewise (n, [&]<typename V> (int i) { put<V> (x + i, finiteOrZero (get<V> (in + i))); });

        {
            float* ring = preDelay.buffer.data();
            const int mask = preDelay.mask;
            int w = preDelay.writeIndex;
            if (preDelaySamples >= n && preDelaySamples <= mask + 1 - n)
            {
                // Every delayed sample of the run was written before it, and none of their
                // slots is overwritten by the run: read them all, then write the run.
                alignas (16) float delayed[maxChunk];
                for (int done = 0, from = (w - preDelaySamples) & mask; done < n;)
                {
                    const int span = std::min (n - done, mask + 1 - from);
                    copySamples (delayed + done, ring + from, span);
                    from = (from + span) & mask;
                    done += span;
                }
                for (int done = 0; done < n;)
                {
                    const int span = std::min (n - done, mask + 1 - w);
                    copySamples (ring + w, x + done, span);
                    w = (w + span) & mask;
                    done += span;
                }
                copySamples (x, delayed, n);
            }
            else if (preDelaySamples > 0)
            {
                for (int i = 0; i < n; ++i)
                {
                    ring[w] = x[i];
                    x[i] = ring[(w - preDelaySamples) & mask];
                    w = (w + 1) & mask;
                }
            }
            else
            {
                // Without a pre-delay the line is only kept up to date, which is a plain copy.
                for (int done = 0; done < n;)
                {
                    const int span = std::min (n - done, mask + 1 - w);
                    copySamples (ring + w, x + done, span);
                    w = (w + span) & mask;
                    done += span;
                }
            }
            preDelay.writeIndex = w;
        }

        for (auto& line : allpasses)
        {
            const int length = line.length();
            for (int done = 0; done < n;)
            {
                // Each slot is read and then rewritten once per span.
                const int span = std::min (n - done, length - line.pos);
                float* slot = line.slots.data() + line.pos;
                float* xs = x + done;
                lanewise (span, [&]<typename V> (int i) {
                    const V d = get<V> (slot + i);
                    const V v = get<V> (xs + i) + allpassGain * d;
                    put<V> (slot + i, v);
                    put<V> (xs + i, d - allpassGain * v);
                });
                line.pos += span;
                if (line.pos == length)
                    line.pos = 0;
                done += span;
            }
        }

        // Each line's run of slots: in place unless it wraps, else gathered into a scratch run
        // (and scattered back after the new samples went into it).
        float* run[numCombs];
        for (int k = 0; k < numCombs; ++k)
        {
            auto& line = combs[(size_t) k];
            if (line.pos + n <= combLength[(size_t) k])
            {
                run[k] = line.slots.data() + line.pos;
            }
            else
            {
                run[k] = net[k];
                readSlots (line.slots.data(), combLength[(size_t) k], line.pos, net[k], n);
            }
        }

        // Householder feedback matrix for eight lines: each line gets its tap minus 2/8 of the
        // sum, times its gain: the target of its damping filter. The targets are stored sample
        // by sample (eight lines per sample) for the filters.
        float* outLeft = wetLeft + offset;
        float* outRight = wetRight + offset;
        lanewise (n, [&]<typename V> (int i) {
            V t[numCombs];
            V sum {};
            for (int k = 0; k < numCombs; ++k)
            {
                t[k] = get<V> (run[k] + i);
                sum += t[k];
            }
            const V mean = sum * 0.25f;
            put<V> (outLeft + i, outputGain * (t[0] - t[1] + t[2] + t[3] - t[4] + t[5] - t[6] + t[7]));
            put<V> (outRight + i, outputGain * (t[0] + t[1] - t[2] + t[3] + t[4] - t[5] - t[6] - t[7]));
            for (int k = 0; k < numCombs; ++k)
                t[k] = gain[(size_t) k] * (t[k] - mean);

            if constexpr (std::is_same_v<V, float>)
            {
                for (int k = 0; k < numCombs; ++k)
                    filter[i][k] = t[k];
            }
            else
            {
                transpose (t[0], t[1], t[2], t[3]);
                transpose (t[4], t[5], t[6], t[7]);
                for (int j = 0; j < lanes; ++j)
                {
                    put<Vec> (filter[i + j], t[j]);
                    put<Vec> (filter[i + j] + 4, t[4 + j]);
                }
            }
        });

        // The damping filters: lines 0-3 and 4-7 in two groups, sample after sample.
        {
            Vec low = get<Vec> (state.data()), high = get<Vec> (state.data() + 4);
            for (int i = 0; i < n; ++i)
            {
                low += (get<Vec> (filter[i]) - low) * dampCoefficient;
                high += (get<Vec> (filter[i] + 4) - high) * dampCoefficient;
                put<Vec> (filter[i], low);
                put<Vec> (filter[i] + 4, high);
            }
            put<Vec> (state.data(), low);
            put<Vec> (state.data() + 4, high);
        }

        // What goes back into each line: half the diffused input plus the filter, sanitised.
        lanewise (n, [&]<typename V> (int i) {
            const V u = get<V> (x + i) * 0.5f;
            if constexpr (std::is_same_v<V, float>)
            {
                for (int k = 0; k < numCombs; ++k)
                    run[k][i] = sanitise (u + filter[i][k]);
            }
            else
            {
                Vec f[numCombs];
                for (int j = 0; j < lanes; ++j)
                {
                    f[j] = get<Vec> (filter[i + j]);
                    f[4 + j] = get<Vec> (filter[i + j] + 4);
                }
                transpose (f[0], f[1], f[2], f[3]);
                transpose (f[4], f[5], f[6], f[7]);
                for (int k = 0; k < numCombs; ++k)
                    put<Vec> (run[k] + i, sanitise (u + f[k]));
            }
        });

        for (int k = 0; k < numCombs; ++k)
        {
            auto& line = combs[(size_t) k];
            const int length = combLength[(size_t) k];
            if (run[k] == net[k])
                writeSlots (line.slots.data(), length, line.pos, net[k], n);
            line.pos += n;
            if (line.pos >= length)
                line.pos -= length;
        }

        offset += n;
    }

    dampState = state;
}

void StereoReverb::processGated (float* left,
                                 float* right,
                                 int numSamples,
                                 float amount,
                                 float decaySeconds,
                                 float damping,
                                 float preDelayMs,
                                 float gateHoldSeconds,
                                 bool inputActive) noexcept
{
    // A NaN amount would stick in the smoother for good; it counts as no reverb.
    if (! std::isfinite (amount))
        amount = 0.0f;

    if (amount <= 0.0f && amountSmoother.value < 1.0e-4f && idle)
        return;
    idle = false;

    const float decay = std::isfinite (decaySeconds) ? std::max (decaySeconds, 0.05f) : 0.05f;
    damping = clampUnit (damping);
    const int preDelaySamples = std::min (truncToInt (preDelayMs * 0.001f * sampleRate),
                                          preDelay.size() - preDelayMargin);
    const bool gateAlwaysOpen = ! (gateHoldSeconds > 0.0f);
    if (inputActive)
        holdCounter = truncToInt (sampleRate * gateHoldSeconds);

    constexpr int chunk = 128;
    std::array<float, chunk> mid, wetLeft, wetRight;
    for (int offset = 0; offset < numSamples; offset += chunk)
    {
        const int n = std::min (chunk, numSamples - offset);
        float* l = left + offset;
        float* r = right + offset;

        for (int i = 0; i < n; ++i)
            mid[(size_t) i] = (l[i] + r[i]) * 0.5f;
        tickBlock (mid.data(), wetLeft.data(), wetRight.data(), n, decay, damping, preDelaySamples);

        // Once both smoothers sit still (a step leaves the same bits) and the gate's target
        // cannot change within the run, amount and gate are constants.
        const float runGateTarget = (gateAlwaysOpen || inputActive || holdCounter > 0) ? 1.0f : 0.0f;
        const bool targetHolds = gateAlwaysOpen || inputActive || holdCounter == 0 || holdCounter >= n;
        if (targetHolds && isFixedPoint (amountSmoother, amount) && isFixedPoint (gateSmoother, runGateTarget))
        {
            const float a = amountSmoother.value;
            const float gate = gateSmoother.value;
            const float* wl = wetLeft.data();
            const float* wr = wetRight.data();
            lanewise (n, [&]<typename V> (int i) {
                put<V> (l + i, get<V> (l + i) + a * get<V> (wl + i) * gate);
                put<V> (r + i, get<V> (r + i) + a * get<V> (wr + i) * gate);
            });
            if (! inputActive)
                holdCounter = std::max (0, holdCounter - n);
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            const float a = amountSmoother.step (amount);
            const float gateTarget = (gateAlwaysOpen || inputActive || holdCounter > 0) ? 1.0f : 0.0f;
            const float gate = gateSmoother.step (gateTarget);
            if (holdCounter > 0 && ! inputActive)
                --holdCounter;

            l[i] += a * wetLeft[(size_t) i] * gate;
            r[i] += a * wetRight[(size_t) i] * gate;
        }
    }
}

} // namespace pk::drop
