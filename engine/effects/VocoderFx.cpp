// "vocoder": a 20-band channel vocoder. The voice's band envelopes shape a built-in carrier
// (three detuned band-limited sawtooths and a square an octave below them, at a fixed note);
// a little high-passed voice is added back for the sibilants. All filtering is done in double
// precision; the output is mono, the same sample on both channels.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/FloatLanes.h"
#include "kernels/MathConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <numbers>

namespace pk::drop
{
namespace
{

constexpr int numBands = 20;
constexpr double denormalFloor = 1e-30;

/** RBJ cookbook coefficients, normalised by a0. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

enum class BiquadShape
{
    bandPass, // constant 0 dB peak gain
    lowPass,
    highPass
};

BiquadCoefficients designBiquad (BiquadShape shape, double sampleRate, double frequency, double q) noexcept
{
    const double w0 = twoPi<double> * frequency / sampleRate;
    const double cosW = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;

    BiquadCoefficients c;
    switch (shape)
    {
        case BiquadShape::bandPass:
            c.b0 = alpha / a0;
            c.b1 = 0.0;
            c.b2 = -alpha / a0;
            break;
        case BiquadShape::lowPass:
            c.b0 = 0.5 * (1.0 - cosW) / a0;
            c.b1 = (1.0 - cosW) / a0;
            c.b2 = c.b0;
            break;
        case BiquadShape::highPass:
            c.b0 = 0.5 * (1.0 + cosW) / a0;
            c.b1 = -(1.0 + cosW) / a0;
            c.b2 = c.b0;
            break;
    }
    c.a1 = -2.0 * cosW / a0;
    c.a2 = (1.0 - alpha) / a0;
    return c;
}

inline double flushTiny (double z) noexcept { return std::abs (z) < denormalFloor ? 0.0 : z; }

/** One transposed direct form II section in double precision; states that fall below
    1e-30 in magnitude are set to 0 after each sample. */
struct DoubleBiquad
{
    BiquadCoefficients c;
    double z1 = 0.0, z2 = 0.0;

    double process (double x) noexcept
    {
        const double y = c.b0 * x + z1;
        z1 = flushTiny (c.b1 * x - c.a1 * y + z2);
        z2 = flushTiny (c.b2 * x - c.a2 * y);
        return y;
    }

    void reset() noexcept { z1 = z2 = 0.0; }
};

// The bands run two at a time in SSE lanes (kernels/FloatLanes.h), each lane doing exactly the
// arithmetic of the one-band form, so the results are bit for bit the same.

/** flushTiny in both lanes: a magnitude below 1e-30 becomes 0 (a NaN stays). */
inline Double2 flushTiny2 (Double2 z) noexcept { return (Double2) ((Int64x2) z & ~(absDouble2 (z) < denormalFloor)); }

/** The same band-pass design for all bands, laid out band by band so the four filter
    stages of the 20 bands run as loops over plain arrays, two bands at a time. */
struct BandStage
{
    static_assert (numBands % 2 == 0);

    std::array<double, numBands> b0 {}, b2 {}, a1 {}, a2 {}; // a band-pass has b1 = 0
    std::array<double, numBands> z1 {}, z2 {};

    void set (int band, const BiquadCoefficients& c) noexcept
    {
        b0[(size_t) band] = c.b0;
        b2[(size_t) band] = c.b2;
        a1[(size_t) band] = c.a1;
        a2[(size_t) band] = c.a2;
    }

    void reset() noexcept
    {
        z1.fill (0.0);
        z2.fill (0.0);
    }

    /** Bands b and b + 1 of this stage, held in registers while they run over a stretch of samples. */
    struct Pair
    {
        Double2 b0, b2, a1, a2, z1, z2;

        Double2 step (Double2 x) noexcept
        {
            const Double2 y = b0 * x + z1;
            // b1 is 0 for a band-pass: the term b1 x is left out, which changes nothing.
            z1 = flushTiny2 (-a1 * y + z2);
            z2 = flushTiny2 (b2 * x - a2 * y);
            return y;
        }
    };

    Pair pair (size_t b) const noexcept
    {
        return { loadDouble2 (&b0[b]), loadDouble2 (&b2[b]), loadDouble2 (&a1[b]), loadDouble2 (&a2[b]), loadDouble2 (&z1[b]), loadDouble2 (&z2[b]) };
    }

    void keep (size_t b, const Pair& p) noexcept
    {
        storeDouble2 (&z1[b], p.z1);
        storeDouble2 (&z2[b], p.z2);
    }
};

double polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const double u = t / dt;
        return 2.0 * u - u * u - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double v = (t - 1.0) / dt;
        return v * v + 2.0 * v + 1.0;
    }
    return 0.0;
}

inline double advancePhase (double t, double dt) noexcept
{
    t += dt;
    if (t >= 1.0)
        t -= 1.0;
    return t;
}

class VocoderBank
{
public:
    void prepare (double newSampleRate) noexcept
    {
        sr = newSampleRate;

        for (int i = 0; i < numBands; ++i)
        {
            const double c = std::min (0.45 * sr, 90.0 * std::pow (7500.0 / 90.0, (double) i / 19.0));
            centre[(size_t) i] = c;
            const double t = fxrules::bounded (0.5 / c, 0.0004, 0.004);
            follow[(size_t) i] = 1.0 - std::exp (-1.0 / (t * sr));
            peakDecay[(size_t) i] = std::exp (-1.0 / (std::max (2.0 / c, 0.01) * sr));
        }

        attack = 1.0 - std::exp (-1.0 / (0.0013028834457097555 * sr));

        const auto sibilance = designBiquad (BiquadShape::highPass, sr, std::min (0.45 * sr, 5000.0), 0.7071);
        sibilance1.c = sibilance;
        sibilance2.c = sibilance;

        voiceSet = false;
        setVoice (note, tone, clarity);

        for (auto* stage : { &analysis1, &analysis2, &synthesis1, &synthesis2 })
            stage->reset();
        sibilance1.reset();
        sibilance2.reset();
        toneFilter.reset();
        rectified.fill (0.0);
        envelope.fill (0.0);
        carrierPeak.fill (0.0);
        carrierLevel.fill (0.0);

        saw1 = 0.0;
        saw2 = 0.37;
        saw3 = 0.71;
        square = 0.0;
    }

    void setVoice (float newNote, float newTone, float newClarity) noexcept
    {
        newNote = fxrules::bounded (newNote, 0.0f, 127.0f);
        newTone = fxrules::bounded (newTone, 0.0f, 1.0f);
        newClarity = fxrules::bounded (newClarity, 0.0f, 1.0f);

        if (voiceSet && newNote == note && newTone == tone && newClarity == clarity)
            return;

        note = newNote;
        tone = newTone;
        clarity = newClarity;
        voiceSet = true;

        const double carrier = std::min (0.2 * sr, 440.0 * std::pow (2.0, ((double) note - 69.0) / 12.0));
        inc1 = carrier / sr;
        inc2 = std::pow (2.0, 0.0075) * carrier / sr;
        inc3 = std::pow (2.0, -0.0075) * carrier / sr;
        incSub = 0.5 * carrier / sr;

        sawGain = (0.6 * (double) tone + 0.7) / 3.0;

        const double q = 3.2 + 3.3 * (double) clarity;
        for (int i = 0; i < numBands; ++i)
        {
            const auto c = designBiquad (BiquadShape::bandPass, sr, centre[(size_t) i], q);
            analysis1.set (i, c);
            analysis2.set (i, c);
            synthesis1.set (i, c);
            synthesis2.set (i, c);
        }

        release = 1.0 - std::exp (-1.0 / ((0.06 - 0.04 * (double) clarity) / std::numbers::ln10 * sr));
        toneFilter.c = designBiquad (BiquadShape::lowPass, sr, std::min (0.45 * sr, 1500.0 * std::pow (8.0, (double) tone)), 0.7071);
        sibilanceGain = 0.35 * (double) clarity;
    }

    double nextCarrier() noexcept
    {
        const double s1 = 2.0 * saw1 - 1.0 - polyBlep (saw1, inc1);
        saw1 = advancePhase (saw1, inc1);
        const double s2 = 2.0 * saw2 - 1.0 - polyBlep (saw2, inc2);
        saw2 = advancePhase (saw2, inc2);
        const double s3 = 2.0 * saw3 - 1.0 - polyBlep (saw3, inc3);
        saw3 = advancePhase (saw3, inc3);

        const double s = square < 0.5 ? 1.0 : -1.0;
        double half = square + 0.5;
        if (half >= 1.0)
            half = square - 0.5;
        const double sq = s + polyBlep (square, incSub) - polyBlep (half, incSub);
        square = advancePhase (square, incSub);

        return sawGain * (s1 + s2 + s3) + 0.3 * sq;
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += chunkSize)
            processChunk (left + start, right + start, std::min (chunkSize, numSamples - start));
    }

private:
    static constexpr int chunkSize = 64;

    /** The bands run two at a time over the whole chunk, their filter and envelope states in
        registers; each lane does exactly the one-band steps, and the bands' terms are summed
        in band order afterwards, sample by sample, so the output is bit for bit that of the
        one-sample, one-band form. */
    void processChunk (float* left, float* right, int n) noexcept
    {
        std::array<double, chunkSize> mid, carrier;
        for (int k = 0; k < n; ++k)
        {
            mid[(size_t) k] = ((double) left[k] + (double) right[k]) / 2.0;
            carrier[(size_t) k] = nextCarrier();
        }

        double terms[chunkSize][numBands];
        const Double2 attacks { attack, attack }, releases { release, release };
        const Double2 zero {}, tiny { 1e-15, 1e-15 }, floor { 1e-6, 1e-6 }, low { -2.0, -2.0 }, high { 2.0, 2.0 };

        for (size_t b = 0; b < (size_t) numBands; b += 2)
        {
            auto a1 = analysis1.pair (b), a2 = analysis2.pair (b);
            auto s1 = synthesis1.pair (b), s2 = synthesis2.pair (b);
            const Double2 follows = loadDouble2 (&follow[b]), decay = loadDouble2 (&peakDecay[b]);
            Double2 rect = loadDouble2 (&rectified[b]), env = loadDouble2 (&envelope[b]);
            Double2 peak = loadDouble2 (&carrierPeak[b]), level = loadDouble2 (&carrierLevel[b]);

            for (int k = 0; k < n; ++k)
            {
                const double m = mid[(size_t) k], c = carrier[(size_t) k];
                const Double2 a = a2.step (a1.step (Double2 { m, m }));
                const Double2 s = s2.step (s1.step (Double2 { c, c }));

                // r = rectified + follow·(|a| − rectified); e += (r > e ? attack : release)·(r − e);
                // both set to 0 below 1e-15.
                const Double2 r = rect + follows * (absDouble2 (a) - rect);
                Double2 e = env;
                e += (r > e ? attacks : releases) * (r - e);
                rect = r < tiny ? zero : r;
                env = e < tiny ? zero : e;

                // The carrier's peak: max(decay·peak, |s|); its level follows the peak.
                const Double2 decayed = decay * peak;
                const Double2 magnitude = absDouble2 (s);
                peak = decayed < magnitude ? magnitude : decayed;
                level = level + follows * (peak - level);

                // The band's term: e · clamp(s / max(1e-6, level), −2, 2).
                const Double2 ratio = s / (floor < level ? level : floor);
                const Double2 aboveLow = ratio > low ? ratio : low;
                storeDouble2 (&terms[k][b], env * (aboveLow < high ? aboveLow : high));
            }

            analysis1.keep (b, a1);
            analysis2.keep (b, a2);
            synthesis1.keep (b, s1);
            synthesis2.keep (b, s2);
            storeDouble2 (&rectified[b], rect);
            storeDouble2 (&envelope[b], env);
            storeDouble2 (&carrierPeak[b], peak);
            storeDouble2 (&carrierLevel[b], level);
        }

        for (int k = 0; k < n; ++k)
        {
            double sum = 0.0;
            for (size_t b = 0; b < (size_t) numBands; ++b)
                sum += terms[k][b];

            const double m = mid[(size_t) k];
            const double sibilance = sibilance2.process (sibilance1.process (m));
            const float out = (float) (sibilanceGain * sibilance + 2.0 * toneFilter.process (sum));
            const float safe = sanitiseSample (out);

            left[k] = safe;
            right[k] = safe;
        }
    }

    double sr = 44100.0;
    float note = 45.0f, tone = 0.5f, clarity = 0.5f;
    bool voiceSet = false;

    double attack = 0.0, release = 0.0, sibilanceGain = 0.0, sawGain = 1.0 / 3.0;

    std::array<double, numBands> centre {}, follow {}, peakDecay {};
    BandStage analysis1, analysis2, synthesis1, synthesis2;
    std::array<double, numBands> rectified {}, envelope {}, carrierPeak {}, carrierLevel {};

    DoubleBiquad sibilance1, sibilance2, toneFilter;

    double saw1 = 0.0, saw2 = 0.37, saw3 = 0.71, square = 0.0;
    double inc1 = 0.0, inc2 = 0.0, inc3 = 0.0, incSub = 0.0;
};

/** The parameters of "vocoder", in the order of its catalogue row. */
namespace param
{
enum Vocoder : std::size_t
{
    amount,
    carrierNote,
    tone,
    clarity,
};
} // namespace param

class VocoderFx final : public BlockEffect
{
public:
    explicit VocoderFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        bank.prepare (args.sampleRate);
        bank.setVoice (p[param::carrierNote], p[param::tone], p[param::clarity]);
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        // A non-finite input would leave the recursive band filters NaN for good.
        fxrules::sanitiseBlock (left, right, numSamples);
        bank.process (left, right, numSamples);
    }

private:
    VocoderBank bank;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeVocoderFx (const EffectArgs& args)
{
    return std::make_unique<VocoderFx> (args);
}

} // namespace pk::drop
