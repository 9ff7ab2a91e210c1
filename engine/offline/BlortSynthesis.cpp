/*
 * Renders a built-in sound offline into two channels of equal length. synthesiseWith checks the
 * cancel flag, sizes and zeroes the buffers and runs one recipe for the kind; finish then brings
 * the result to its level and fades its end. Recipe and finish share a Canvas that refers to the
 * caller's vectors, so samples are written straight into them, and its cancelled member tells
 * synthesiseWith how the work ended. The recipes are templates over a struct of maths functions,
 * so the quick and the reference render run the same steps. Phases, filter states and noise carry
 * over between samples, so a recipe must make its samples in order from 0.
 */
#include "offline/BlortSynthesis.h"

#include "kernels/CancelSlices.h"
#include "kernels/DspBasics.h"
#include "kernels/FastMath.h"
#include "kernels/FloatLanes.h"
#include "kernels/Filters.h"
#include "kernels/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{
namespace
{

/** The synthesis' transcendental functions from the C library: the reference. */
struct LibraryMath
{
    static double sin (double x) noexcept { return std::sin (x); }
    static double cos (double x) noexcept { return std::cos (x); }
    static double tan (double x) noexcept { return std::tan (x); }
    static double exp (double x) noexcept { return std::exp (x); }
    static double pow (double x, double y) noexcept { return std::pow (x, y); }

    /** e^(f(j)) for a straight line f in j. */
    template <typename Exponent>
    struct ExpSeries
    {
        // Held by value, but whatever the function object itself refers to must outlive the
        // series, as the locals of sweep do.
        Exponent exponent;
        explicit ExpSeries (Exponent f) noexcept : exponent (f) {}
        // Works from j alone, although the recipes ask for j = 0, 1, 2 and so on, once per sample.
        double at (int j) noexcept { return std::exp (exponent (j)); }
    };
};

/** The same functions in the quicker inline forms the renders use. */
struct QuickMath
{
    static double sin (double x) noexcept { return fastmath::sin (x); }
    static double cos (double x) noexcept { return fastmath::cos (x); }
    static double tan (double x) noexcept { return fastmath::tan (x); }
    static double exp (double x) noexcept { return fastmath::exp (x); }
    static double pow (double x, double y) noexcept { return fastmath::pow (x, y); }

    // An alias template, so that a recipe can write M::template ExpSeries for either maths struct.
    // A function added to one struct is needed in the other too.
    template <typename Exponent>
    using ExpSeries = fastmath::ExpSeries<Exponent>;
};

/** A state-variable filter whose g and k this synthesis sets itself, sample by sample where the
    cutoff moves: g = tan(pi·min(0.45·sr, max(f, 10))/sr). */
struct SynthFilter
{
    // Holds the running state beside the coefficients, so each channel needs a filter of its own
    // even where both share a cutoff.
    StateVariableFilter filter;

    void set (float g, float k) noexcept { filter.setCoefficients (g, k); }
    // Takes over the coefficients only and leaves this filter's state alone, which lets the right
    // channel follow the left one's cutoff without mixing their signals.
    void setAs (const SynthFilter& other) noexcept { filter.copyCoefficients (other.filter); }
    float low (float x) noexcept { return filter.tickLow (x); }
    float band (float x) noexcept { return filter.tickBand (x); }
};

/** exp(−t/τ) at t = j/sr, sample by sample. */
template <typename M>
auto decay (double tau, double sr) noexcept
{
    // Captured by value because the lambda leaves this function inside the series. tau must be
    // above 0, otherwise j = 0 would give 0/0. At j = tau·sr the value has fallen to 1/e, about
    // 0.37.
    const auto exponent = [tau, sr] (int j) noexcept { return -(j / sr) / tau; };
    return typename M::template ExpSeries<decltype (exponent)> (exponent);
}

template <typename M>
float filterG (double hz, double sr) noexcept
{
    // The cap keeps the tangent's argument at 0.45·pi or less, short of its pole at pi/2. At 48
    // kHz a request for 30000 Hz becomes 21600 Hz and g is about 6.31.
    return static_cast<float> (M::tan (pi<double> * std::min (0.45 * sr, std::max (hz, 10.0)) / sr));
}

double smoothstep (double x) noexcept
{
    // The clamp lets callers pass time divided by attack length for the whole sound: past the
    // attack the result stays at 1. Both ends have slope 0, so the attack starts and stops without
    // a corner; x = 0.25 gives 2.5·0.0625, about 0.156.
    x = std::clamp (x, 0.0, 1.0);
    return (3.0 - 2.0 * x) * x * x;
}

/** Advances a phase in cycles and keeps it within 0..1: phase − floor(phase), which for a
    phase in 0..2 (any increment below one cycle) is one subtraction of 1 or none. */
void advance (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= 1.0)
    {
        phase -= 1.0;
        // Still 1 or more only when the increment took the phase to 2 or beyond: 0.5 + 2.25 = 2.75
        // becomes 1.75 above and 0.75 here.
        if (phase >= 1.0)
            phase -= std::floor (phase);
    }
    else if (phase < 0.0)
    {
        // The floor of a negative phase is at most -1, so subtracting it moves the phase up: -0.25
        // becomes 0.75.
        phase -= std::floor (phase);
    }
}

/** The noise of one channel: seeded from the kind and the channel, warmed by eight steps. */
NoiseGenerator channelNoise (BlortKind kind, int channel) noexcept
{
    // Returned by value with its state, so each render starts the same sequence afresh and repeats
    // it, while the two channels run on independent generators.
    NoiseGenerator noise;
    noise.seed (blortNoiseSeed (kind, channel));
    for (int i = 0; i < 8; ++i)
        noise.next();
    return noise;
}

/** What every recipe needs: the sample count, the rate, the two channels and the cancel flag. */
struct Canvas
{
    // At least 1, as sampleCount ensures, and the size of both vectors.
    int N;
    double sr;
    std::vector<float>& left;
    std::vector<float>& right;
    const std::atomic<bool>* cancel = nullptr;
    // The recipes return nothing, so this is how synthesiseWith learns that one of them stopped
    // early.
    bool cancelled = false;

    /** Reads the cancel flag at the start of every slice; once it is seen, stays true. */
    bool stopsAt (int j) noexcept
    {
        // The remainder is tested first, so the atomic is read once per slice and not once per
        // sample. j = 0 passes the test, so a flag raised beforehand stops a loop before its first
        // sample.
        if (j % cancelSliceSamples == 0 && cancelRaised (cancel))
            cancelled = true;
        return cancelled;
    }

    double time (int j) const noexcept { return j / sr; }
    // Dividing by N - 1 makes the last sample land exactly on 1. With a single sample the divisor
    // is held at 1 and the position is 0.
    double position (int j) const noexcept { return static_cast<double> (j) / std::max (N - 1, 1); }
    // Computation stays in double until here. j is not checked and must lie within 0..N - 1.
    void put (int j, double l, double r) noexcept
    {
        left[static_cast<std::size_t> (j)] = static_cast<float> (l);
        right[static_cast<std::size_t> (j)] = static_cast<float> (r);
    }
};

// Noise through a band-pass and then a low-pass, with both cutoffs and the loudness driven by the
// same half sine over the length, so the sound is brightest where it is loudest, in the middle.
template <typename M>
void whoosh (Canvas& c)
{
    NoiseGenerator noise[2] = { channelNoise (BlortKind::whoosh, 0), channelNoise (BlortKind::whoosh, 1) };
    SynthFilter bandPass[2], lowPass[2];
    const double log18 = std::log (18.0), log6 = std::log (6.0);

    for (int j = 0; j < c.N; ++j)
    {
        if (c.stopsAt (j))
            return;
        const double p = c.position (j);
        // The lower bound matters for the power below: a sine rounded to just under 0 would be a
        // negative base with a fractional exponent, which is NaN.
        const double s = std::max (0.0, M::sin (pi<double> * p)); // both filters open and close once
        // Exponential in s, so equal steps of s are equal musical intervals: 250 Hz at s = 0,
        // about 1061 Hz at 0.5 and 4500 Hz at 1. The low-pass runs from 1500 to 9000 Hz in the
        // same way.
        const float gBand = filterG<M> (250.0 * M::exp (log18 * s), c.sr);
        const float gLow = filterG<M> (1500.0 * M::exp (log6 * s), c.sr);
        const double amplitude = M::pow (s, 1.6) * 1.4;
        // The angle runs from 18 to 72 degrees, so neither side falls silent: the gains start near
        // 0.95 left and 0.31 right and end swapped. As cosine and sine of one angle, their squares
        // sum to 1 and the power stays even during the sweep.
        const double angle = ((2.0 * p - 1.0) * 0.3 + 0.5) * pi<double> / 2.0; // a sweep from left to right
        const double gain[2] = { M::cos (angle), M::sin (angle) };

        bandPass[0].set (gBand, 0.7692308f);
        lowPass[0].set (gLow, 1.4144272f);
        bandPass[1].setAs (bandPass[0]);
        lowPass[1].setAs (lowPass[0]);

        double out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = noise[ch].bipolar();
            out[ch] = lowPass[ch].low (bandPass[ch].band (x)) * amplitude * gain[ch];
        }
        c.put (j, out[0], out[1]);
    }
}

// The sawtooths sit at 50 Hz and just beside it, so they drift slowly against each other: 50.16 Hz
// beats with 50 Hz about once in 6 seconds. The detuning differs between the channels, while the
// 25 Hz sine is computed once and is the same in both.
template <typename M>
void reese (Canvas& c)
{
    // Three detuned sawtooths per channel through a slowly sweeping low-pass, over a sub sine.
    const double detune2[2] = { 0.0032, -0.0041 };
    const double detune3[2] = { -0.005, 0.0027 };
    double saw1[2] = { 0.0, 0.0 };
    // Start phases are spread over the cycle, so the three sawtooths of a channel do not jump
    // together at the start.
    double saw2[2] = { 0.31, 0.51 };
    double saw3[2] = { 0.67, 0.47 };
    double sub = 0.0;
    SynthFilter first[2], second[2];
    const double log30769 = std::log (3.0769231);

    // The phases stay within 0..1 (see advance), where floor(phase) is 0.
    auto saw = [] (double phase) { return 2.0 * phase - 1.0; };

    for (int j = 0; j < c.N; ++j)
    {
        if (c.stopsAt (j))
            return;
        const double t = c.time (j);
        advance (sub, 25.0 / c.sr);
        const double subSine = M::sin (twoPi<double> * sub);
        const double envelope = smoothstep (t / 0.018);

        double out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // Read before the phases advance, so sample 0 uses the start phases above. Three waves
            // within -1..1 times 0.33 stay within 0.99.
            const double sum = (saw (saw1[ch]) + saw (saw2[ch]) + saw (saw3[ch])) * 0.33;
            advance (saw1[ch], 50.0 / c.sr);
            advance (saw2[ch], 50.0 * (1.0 + detune2[ch]) / c.sr);
            advance (saw3[ch], 50.0 * (1.0 + detune3[ch]) / c.sr);

            // Runs between 0 and 1 at 0.45 Hz, one round in about 2.2 s, with the right channel
            // 1.7 radians ahead. The cutoff therefore moves between 260 and 800 Hz at different
            // times on each side, and g has to be computed per channel.
            const double sweep = 0.5 * M::sin (twoPi<double> * 0.45 * t + 1.7 * ch) + 0.5;
            const float g = filterG<M> (260.0 * M::exp (log30769 * sweep), c.sr);
            first[ch].set (g, 0.71428573f);
            second[ch].set (g, 1.25f);
            const float filtered = second[ch].low (first[ch].low (static_cast<float> (sum)));
            out[ch] = (0.6 * subSine + 1.1 * filtered) * envelope;
        }
        c.put (j, out[0], out[1]);
    }
}

template <typename M>
void laserShot (Canvas& c)
{
    const double seconds = c.N / c.sr;
    // Both time constants follow the length within limits: 1 s gives A = 0.3 and B = 0.07, while
    // 0.2 s gives A = 0.1, from the lower limit, and B = 0.036.
    const double A = std::max (std::min (0.3 * seconds, 0.6), 0.1); // amplitude time constant
    const double B = std::min (0.18 * seconds, 0.07);               // pitch time constant
    // Both carriers advance by the same amount, so the right one stays 0.04 of a cycle ahead
    // throughout.
    double carrier[2] = { 0.0, 0.04 };
    double modulator = 0.0;
    auto pitchDecay = decay<M> (B, c.sr), modulationDecay = decay<M> (2.0 * B, c.sr), amplitudeDecay = decay<M> (A, c.sr);

    for (int j = 0; j < c.N; ++j)
    {
        if (c.stopsAt (j))
            return;
        const double t = c.time (j);
        const double f = 4800.0 * pitchDecay.at (j) + 200.0;
        const double modulation = 0.8 * modulationDecay.at (j) * M::sin (twoPi<double> * modulator);
        const double envelope = amplitudeDecay.at (j) * smoothstep (t / 0.0008);

        double out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // The envelope multiplies after tanh. Inside it, the drive would fall with the level
            // and the flattened waveform would soften as the sound fades.
            out[ch] = std::tanh (3.0 * M::sin (twoPi<double> * carrier[ch] + modulation)) * envelope;
            advance (carrier[ch], f / c.sr);
        }
        // Advanced once per sample, outside the channel loop, because both carriers share one
        // modulator.
        advance (modulator, 2.01 * f / c.sr);
        c.put (j, out[0], out[1]);
    }
}

// Four layers under one short attack: a noise click of a few milliseconds, noise through a closing
// low-pass, noise below a fixed low cutoff, and a falling sine. The noise layers are separate per
// channel; the sine is common to both.
template <typename M>
void explosion (Canvas& c)
{
    // The base time constant, a fifth of the length within 0.1 to 0.9 s. A sound of 2 s has a =
    // 0.4, so the thump decays with 0.32 s, the body with 0.4 s and the rumble with 0.52 s.
    const double a = std::min (std::max (0.2 * c.N / c.sr, 0.1), 0.9);
    NoiseGenerator noise[2] = { channelNoise (BlortKind::explosion, 0), channelNoise (BlortKind::explosion, 1) };
    SynthFilter body[2], rumble[2];
    const float gRumble = filterG<M> (110.0, c.sr);
    for (auto& f : rumble)
        f.set (gRumble, 1.4285715f);
    double thump = 0.0;
    auto bodySweep = decay<M> (0.5 * a, c.sr), thumpSweep = decay<M> (0.12, c.sr), thumpDecay = decay<M> (0.8 * a, c.sr),
         crackDecay = decay<M> (0.006, c.sr), bodyDecay = decay<M> (a, c.sr), rumbleDecay = decay<M> (1.3 * a, c.sr);

    for (int j = 0; j < c.N; ++j)
    {
        if (c.stopsAt (j))
            return;
        const double t = c.time (j);
        const float gBody = filterG<M> (9000.0 * bodySweep.at (j) + 200.0, c.sr);
        // The moving frequency, 88 Hz falling to 38 Hz, is summed into a phase. Multiplying it by
        // the time instead would bend the pitch away from that curve.
        advance (thump, (50.0 * thumpSweep.at (j) + 38.0) / c.sr);
        const double thumpOut = M::sin (twoPi<double> * thump) * thumpDecay.at (j) * 0.8;
        const double crackEnvelope = crackDecay.at (j) * 0.8;
        const double bodyEnvelope = bodyDecay.at (j) * 1.5;
        const double rumbleEnvelope = rumbleDecay.at (j) * 1.2;
        const double attack = smoothstep (t / 0.0005);

        body[0].set (gBody, 1.25f);
        body[1].setAs (body[0]);

        double out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // One draw per layer keeps the layers unrelated. The order belongs to the sound:
            // adding, dropping or swapping a draw changes what the later layers and samples
            // receive.
            const float r1 = noise[ch].bipolar();
            const float r2 = noise[ch].bipolar();
            const float r3 = noise[ch].bipolar();
            const double crack = r1 * crackEnvelope;
            const double bodyOut = body[ch].low (r2) * bodyEnvelope;
            const double rumbleOut = rumble[ch].low (3.0f * r3) * rumbleEnvelope;
            out[ch] = (crack + bodyOut + rumbleOut + thumpOut) * attack;
        }
        c.put (j, out[0], out[1]);
    }
}

template <typename M>
void impact (Canvas& c)
{
    const double a = std::min (std::max (0.25 * c.N / c.sr, 0.08), 0.4);
    NoiseGenerator noise[2] = { channelNoise (BlortKind::impact, 0), channelNoise (BlortKind::impact, 1) };
    SynthFilter click[2], thud[2];
    // Neither cutoff moves, so both filters are set once before the loop.
    const float gClick = filterG<M> (1800.0, c.sr), gThud = filterG<M> (140.0, c.sr);
    for (int ch = 0; ch < 2; ++ch)
    {
        click[ch].set (gClick, 1.4285715f);
        thud[ch].set (gThud, 1.25f);
    }
    double phase = 0.0;
    auto pitchDecay = decay<M> (0.045, c.sr), sineDecay = decay<M> (a, c.sr), clickDecay = decay<M> (0.012, c.sr), thudDecay = decay<M> (1.2 * a, c.sr);

    for (int j = 0; j < c.N; ++j)
    {
        if (c.stopsAt (j))
            return;
        const double t = c.time (j);
        advance (phase, (80.0 * pitchDecay.at (j) + 45.0) / c.sr); // 125 Hz falling to 45 Hz
        const double sine = M::sin (twoPi<double> * phase) * sineDecay.at (j);
        const double clickEnvelope = clickDecay.at (j) * 0.12;
        const double thudEnvelope = thudDecay.at (j) * 0.5;
        const double attack = smoothstep (t / 0.0004);

        double out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            // This draw and the next stay in separate statements. Within one sum their order would
            // be unspecified, and the result could differ between compilers.
            const double clickOut = click[ch].low (noise[ch].bipolar()) * clickEnvelope;
            const double thudOut = thud[ch].low (3.0f * noise[ch].bipolar()) * thudEnvelope;
            out[ch] = (sine + clickOut + thudOut) * attack;
        }
        c.put (j, out[0], out[1]);
    }
}

/** The riser sweep, or played downwards with its own envelope, the downlifter. */
template <typename M>
void sweep (Canvas& c, BlortKind kind)
{
    const bool rising = kind == BlortKind::riser_sweep;
    NoiseGenerator noise[2] = { channelNoise (kind, 0), channelNoise (kind, 1) };
    SynthFilter band[2];
    const double spread[2] = { -1.0, 1.0 };
    // The upper oscillator starts a quarter cycle ahead of the lower one, alike in both channels;
    // the channels drift apart only through the detuning below.
    double osc1[2] = { 0.25, 0.25 };
    double osc2[2] = { 0.0, 0.0 };
    const double logBase = std::log (17.272728), logBand = std::log (40.909092);
    // Both sweeps are exponentials of the position q, a straight line in j.
    const auto q = [&c, rising] (int j) noexcept {
        const double p = c.position (j);
        return rising ? p : 1.0 - p;
    };
    // Refers to q, and through it to c and rising, so this function and the series built on it are
    // valid only inside sweep.
    const auto baseExponent = [&q, logBase] (int j) noexcept { return logBase * q (j); };
    const auto bandExponent = [&q, logBand] (int j) noexcept { return logBand * q (j); };
    typename M::template ExpSeries<decltype (baseExponent)> baseSweep (baseExponent);
    typename M::template ExpSeries<decltype (bandExponent)> bandSweep (bandExponent);

    for (int j = 0; j < c.N; ++j)
    {
        if (c.stopsAt (j))
            return;
        const double t = c.time (j);
        const double p = c.position (j);
        const double m = 110.0 * baseSweep.at (j); // 110 to 1900 Hz
        // From 220 Hz at q = 0 to 9000 Hz at q = 1.
        const float gBand = filterG<M> (220.0 * bandSweep.at (j), c.sr);
        // The riser grows towards its end and the downlifter fades from its start: at p = 0.5 they
        // stand at 0.25 and about 0.38. p does not exceed 1, so the base of the power is never
        // negative.
        const double amplitude = rising ? p * p : M::pow (1.0 - p, 1.4);
        const double attack = smoothstep (t / 0.005);
        band[0].set (gBand, 0.5f);
        band[1].setAs (band[0]);

        double out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const double d = spread[ch];
            // The two oscillators, an octave apart, are detuned in opposite directions, and the
            // channels mirror each other. At m = 110 the left one plays 220.66 and 109.56 Hz, the
            // right one 219.34 and 110.44 Hz.
            advance (osc1[ch], 2.0 * m * (1.0 - 0.003 * d) / c.sr);
            advance (osc2[ch], m * (1.0 + 0.004 * d) / c.sr);
            const double bandOut = band[ch].band (noise[ch].bipolar());
            out[ch] = amplitude * (0.25 * M::sin (twoPi<double> * osc1[ch]) + 0.5 * M::sin (twoPi<double> * osc2[ch]) + 2.2 * bandOut) * attack;
        }
        c.put (j, out[0], out[1]);
    }
}

/** Normalises to a peak of 0.85, fades the last 5 ms to 0 and sanitises. */
void finish (Canvas& c)
{
    // The largest magnitude, four samples at a time (a NaN is passed over, as by std::max).
    Float4 peaks {};
    const auto keep = [&peaks] (Float4 x) noexcept {
        // Clearing the sign bit of each lane gives the absolute value without a branch.
        const Float4 magnitude = (Float4) ((Int4) x & 0x7fffffff);
        peaks = magnitude > peaks ? magnitude : peaks;
    };
    int j = 0;
    for (; j + 4 <= c.N; j += 4)
    {
        if (c.stopsAt (j)) // every 4096th sample, a multiple of 4
            return;
        keep (loadFloat4 (c.left.data() + j));
        keep (loadFloat4 (c.right.data() + j));
    }
    float peak = 0.0f;
    for (int lane = 0; lane < 4; ++lane)
        peak = std::max (peak, peaks[lane]);
    // Carries on from the same j for the last N mod 4 samples.
    for (; j < c.N; ++j)
    {
        const auto i = static_cast<std::size_t> (j);
        peak = std::max ({ peak, std::abs (c.left[i]), std::abs (c.right[i]) });
    }
    // One scale for both channels keeps their balance; a peak of 1.7 gives 0.5. The threshold also
    // prevents a division by 0.
    const double scale = peak > 1e-9f ? 0.85 / peak : 0.0; // a silent result stays silent

    // 240 samples at 48 kHz. At least 1 because it is a divisor below, at most N so that the fade
    // fits a very short sound.
    const int F = std::clamp (static_cast<int> (std::lround (c.sr * 0.005)), 1, c.N);
    for (j = 0; j < c.N; ++j)
    {
        if (c.stopsAt (j))
            return;
        // Starts at (F - 1)/F of the level, 239/240 for F = 240, and reaches exactly 0 at j = N -
        // 1. A sound of one sample becomes 0.
        const double gain = j >= c.N - F ? scale * (c.N - 1 - j) / F : scale;
        const auto i = static_cast<std::size_t> (j);
        c.left[i] = sanitiseSample (static_cast<float> (c.left[i] * gain));
        c.right[i] = sanitiseSample (static_cast<float> (c.right[i] * gain));
    }
}

int sampleCount (double seconds, double sampleRate) noexcept
{
    const double samples = sampleRate * seconds;
    // NaN, infinite, zero and negative products end here, so N is never below 1.
    if (! std::isfinite (samples) || samples < 0.5)
        return 1;
    // The limit is applied in double, before rounding, so the conversion to int cannot overflow.
    return static_cast<int> (std::max<long long> (1, std::llround (std::min (samples, 2147483647.0))));
}

} // namespace

std::uint32_t blortNoiseSeed (BlortKind kind, int channel) noexcept
{
    const auto k = static_cast<std::uint32_t> (kind);
    const auto c = static_cast<std::uint32_t> (channel);
    // Unsigned arithmetic wraps modulo 2^32, so the subtractions are well defined when they pass
    // below 0.
    const std::uint32_t s = 606290972u - k * 1640531535u - c * 2048144789u;
    // Keeps 0 from ever being used as a seed.
    return s == 0 ? 0x1234567u : s;
}

namespace
{
template <typename M>
bool synthesiseWith (BlortKind kind, double seconds, double sampleRate, std::vector<float>& left,
                     std::vector<float>& right, const std::atomic<bool>* cancel)
{
    // Checked before the buffers are touched, so in this case the caller's vectors keep their
    // contents.
    if (cancelRaised (cancel))
        return false;

    const int N = sampleCount (seconds, sampleRate);
    left.assign (static_cast<std::size_t> (N), 0.0f);
    right.assign (static_cast<std::size_t> (N), 0.0f);

    // The zeroed buffers are already the finished result here, hence true. The rate test is
    // written as a negation so that NaN fails it as well; the recipes divide by the rate and rely
    // on this.
    if (kind == BlortKind::sample || static_cast<int> (kind) > static_cast<int> (BlortKind::sample)
        || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return true;

    Canvas canvas { N, sampleRate, left, right, cancel };
    switch (kind)
    {
        case BlortKind::whoosh: whoosh<M> (canvas); break;
        case BlortKind::reese: reese<M> (canvas); break;
        case BlortKind::laser_shot: laserShot<M> (canvas); break;
        case BlortKind::explosion: explosion<M> (canvas); break;
        case BlortKind::impact: impact<M> (canvas); break;
        case BlortKind::riser_sweep:
        case BlortKind::downlifter: sweep<M> (canvas, kind); break;
        case BlortKind::sample: return true;
    }
    // finish would scale a half-made sound, so it is skipped and the vectors are left partly
    // filled.
    if (canvas.cancelled)
        return false;
    finish (canvas);
    // finish can be stopped too, with part of the samples scaled and the rest not, so the flag is
    // read again.
    return ! canvas.cancelled;
}
} // namespace

bool synthesiseBlort (BlortKind kind, double seconds, double sampleRate,
                      std::vector<float>& left, std::vector<float>& right,
                      const std::atomic<bool>* cancel)
{
    return synthesiseWith<QuickMath> (kind, seconds, sampleRate, left, right, cancel);
}

bool synthesiseBlortWithLibraryMath (BlortKind kind, double seconds, double sampleRate,
                                     std::vector<float>& left, std::vector<float>& right)
{
    // No cancel flag is passed, so the reference render runs to its end.
    return synthesiseWith<LibraryMath> (kind, seconds, sampleRate, left, right, nullptr);
}

} // namespace pk::drop
