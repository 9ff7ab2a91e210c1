/*
 * Designs the coefficients of the two filter kinds and runs the EQ chain over stereo blocks.
 * EqChain::set designs each section once and gives both channels the same coefficients;
 * EqChain::process then loads the two channels' states into vector lanes, runs the block and
 * stores the states back. The design uses the rate that EqChain::prepare stored, so prepare comes
 * first and set has to follow again after a rate change. The lane structs spread the left
 * channel's coefficients over both lanes and so rely on the channels being set alike.
 */
#include "kernels/Filters.h"

#include "kernels/FloatLanes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pk::drop
{

void StateVariableFilter::init (double newSampleRate) noexcept
{
    sampleRate = static_cast<float> (newSampleRate);
    setup (1000.0f, 0.707f);
    reset();
}

void StateVariableFilter::setup (float cutoffHz, float q) noexcept
{
    // Lower bounds written so that a NaN takes the bound.
    float fc = cutoffHz > 10.0f ? cutoffHz : 10.0f;
    // Keeps the argument of tan at or below 0.45π, short of the pole at π/2 where g would blow up.
    // At 44100 Hz the ceiling is 19845 Hz, and a cutoff of 1000 Hz gives a g of about 0.071.
    fc = std::min (fc, 0.45f * sampleRate);
    const float newG = std::tan (std::numbers::pi_v<float> * fc / sampleRate);
    // k is 1/Q, so the floor of 0.1, which a NaN also takes, caps it at 10.
    const float newK = 1.0f / (q > 0.1f ? q : 0.1f);
    setCoefficients (newG, newK);
}

void Biquad::set (BiquadType type, double sampleRate, double freq, double q, double gainDb) noexcept
{
    // A is the square root of the linear gain, so a peak reaches A² at its centre: +12 dB gives A
    // ≈ 1.995 and a gain of about 3.98. At 0 dB A is 1, numerator and denominator coincide in all
    // three shapes and the response is flat.
    const double A = std::pow (10.0, gainDb / 40.0);
    // std::min returns its first argument when the comparison fails, so a NaN frequency takes the
    // 0.45·sr limit.
    const double w0 = 2.0 * std::numbers::pi * std::min (0.45 * sampleRate, freq) / sampleRate;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * std::max (q, 0.1));

    double nb0, nb1, nb2, na0, na1, na2;

    switch (type)
    {
        case BiquadType::lowShelf:
        {
            const double s = 2.0 * std::sqrt (A) * alpha;
            nb0 = A * ((A + 1.0) - (A - 1.0) * cw + s);
            nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
            nb2 = A * ((A + 1.0) - (A - 1.0) * cw - s);
            na0 = (A + 1.0) + (A - 1.0) * cw + s;
            na1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
            na2 = (A + 1.0) + (A - 1.0) * cw - s;
            break;
        }
        case BiquadType::highShelf:
        {
            const double s = 2.0 * std::sqrt (A) * alpha;
            nb0 = A * ((A + 1.0) + (A - 1.0) * cw + s);
            nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
            nb2 = A * ((A + 1.0) + (A - 1.0) * cw - s);
            na0 = (A + 1.0) - (A - 1.0) * cw + s;
            na1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
            na2 = (A + 1.0) - (A - 1.0) * cw - s;
            break;
        }
        // Sharing the default label gives all six numbers a value whatever the type, so the
        // divisions below never read an unset one.
        case BiquadType::peaking:
        default:
            nb0 = 1.0 + alpha * A;
            nb1 = -2.0 * cw;
            nb2 = 1.0 - alpha * A;
            na0 = 1.0 + alpha / A;
            na1 = -2.0 * cw;
            na2 = 1.0 - alpha / A;
            break;
    }

    // Dividing by na0 makes the leading denominator coefficient 1, which is why process has no
    // term for it.
    b0 = static_cast<float> (nb0 / na0);
    b1 = static_cast<float> (nb1 / na0);
    b2 = static_cast<float> (nb2 / na0);
    a1 = static_cast<float> (na1 / na0);
    a2 = static_cast<float> (na2 / na0);
}

// init puts the cut filters back at 1000 Hz, whereas the biquads keep their coefficients and the
// two on flags stay as they were, until the next set.
void EqChain::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& c : channels)
    {
        for (auto& f : c.lowCut)
            f.init (newSampleRate);
        for (auto& f : c.highCut)
            f.init (newSampleRate);
        c.lowShelf.reset();
        c.mid.reset();
        c.presence.reset();
        c.air.reset();
    }
}

void EqChain::reset() noexcept
{
    for (auto& c : channels)
    {
        for (auto& f : c.lowCut)
            f.reset();
        for (auto& f : c.highCut)
            f.reset();
        c.lowShelf.reset();
        c.mid.reset();
        c.presence.reset();
        c.air.reset();
    }
}

void EqChain::set (const Settings& s) noexcept
{
    const float lowCutHz = s[0], highCutHz = s[1], lowShelfHz = s[2], lowShelfDb = s[3];
    const float midHz = s[4], midDb = s[5], presenceHz = s[6], presenceDb = s[7], airDb = s[8];

    // Both comparisons are strict: exactly 25 Hz or 18000 Hz leaves that cut off, as does a NaN.
    lowCutOn = lowCutHz > 25.0f;
    highCutOn = highCutHz < 18000.0f;

    const float sr = static_cast<float> (sampleRate);
    // Applies the limits of StateVariableFilter::setup, but one tan per cut serves the four
    // filters that share it.
    const auto cutG = [sr] (float hz) {
        const float f = std::min (0.45f * sr, hz > 10.0f ? hz : 10.0f);
        return std::tan (std::numbers::pi_v<float> * f / sr);
    };
    const float lowG = cutG (lowCutHz);
    const float highG = cutG (highCutHz);

    Biquad lowShelf, mid, presence, air;
    lowShelf.set (BiquadType::lowShelf, sampleRate, std::min (0.45 * sampleRate, (double) lowShelfHz), 0.707, lowShelfDb);
    mid.set (BiquadType::peaking, sampleRate, midHz, 0.8, midDb);
    presence.set (BiquadType::peaking, sampleRate, presenceHz, 0.8, presenceDb);
    // The corner is fixed at 9000 Hz and drops only at rates under 20000 Hz, for example to 7200
    // Hz at 16000 Hz.
    air.set (BiquadType::highShelf, sampleRate, std::min (0.45 * sampleRate, 9000.0), 0.707, airDb);

    // Copy the coefficients only, so that the running states are kept across a change.
    const auto copyCoefficients = [] (Biquad& to, const Biquad& from) {
        to.b0 = from.b0;
        to.b1 = from.b1;
        to.b2 = from.b2;
        to.a1 = from.a1;
        to.a2 = from.a2;
    };

    for (auto& c : channels)
    {
        // Set even while a cut is off, so that it has current coefficients once it switches on.
        // Each stage is 3 dB down at the cutoff, the pair 6 dB.
        for (auto& f : c.lowCut)
            f.setCoefficients (lowG, StateVariableFilter::butterworthK);
        for (auto& f : c.highCut)
            f.setCoefficients (highG, StateVariableFilter::butterworthK);
        copyCoefficients (c.lowShelf, lowShelf);
        copyCoefficients (c.mid, mid);
        copyCoefficients (c.presence, presence);
        copyCoefficients (c.air, air);
    }
}

namespace
{
/** A state-variable filter for both channels at once: lane 0 left, lane 1 right. */
struct StereoSvf
{
    Float4 a1, a2, a3, k, ic1, ic2;

    // Adding a scalar to a zero vector spreads it over all four lanes.
    StereoSvf (const StateVariableFilter& l, const StateVariableFilter& r) noexcept
        : a1 (Float4 {} + l.getA1()), a2 (Float4 {} + l.getA2()), a3 (Float4 {} + l.getA3()), k (Float4 {} + l.getK())
    {
        // getState gives ic1 first, then ic2. Lanes 2 and 3 carry no channel: they start at zero
        // and are fed zeros.
        const auto sl = l.getState(), sr = r.getState();
        ic1 = Float4 { sl[0], sr[0], 0.0f, 0.0f };
        ic2 = Float4 { sl[1], sr[1], 0.0f, 0.0f };
    }

    void storeTo (StateVariableFilter& l, StateVariableFilter& r) const noexcept
    {
        l.setState ({ ic1[0], ic2[0] });
        r.setState ({ ic1[1], ic2[1] });
    }

    // The arithmetic of StateVariableFilter::tick, in the same order; returns the low output
    // and leaves the band output in `band`.
    Float4 tick (Float4 x, Float4& band) noexcept
    {
        const Float4 d = x - ic2;
        band = a1 * ic1 + a2 * d;
        const Float4 lowOut = ic2 + a2 * ic1 + a3 * d;
        // Both outputs have to be computed before this point, since they read the old integrator
        // states.
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * lowOut - ic2;
        return lowOut;
    }

    Float4 low (Float4 x) noexcept
    {
        Float4 band;
        return tick (x, band);
    }

    Float4 high (Float4 x) noexcept
    {
        Float4 band;
        const Float4 lowOut = tick (x, band);
        return x - k * band - lowOut;
    }
};

/** A biquad section for both channels at once: lane 0 left, lane 1 right. */
struct StereoBiquad
{
    Float4 b0, b1, b2, a1, a2, z1, z2;

    StereoBiquad (const Biquad& l, const Biquad& r) noexcept
        : b0 (Float4 {} + l.b0), b1 (Float4 {} + l.b1), b2 (Float4 {} + l.b2), a1 (Float4 {} + l.a1), a2 (Float4 {} + l.a2),
          z1 (Float4 { l.z1, r.z1, 0.0f, 0.0f }), z2 (Float4 { l.z2, r.z2, 0.0f, 0.0f })
    {
    }

    void storeTo (Biquad& l, Biquad& r) const noexcept
    {
        l.z1 = z1[0];
        l.z2 = z2[0];
        r.z1 = z1[1];
        r.z2 = z2[1];
    }

    // The arithmetic of Biquad::process, in the same order.
    Float4 process (Float4 x) noexcept
    {
        const Float4 y = b0 * x + z1;
        // Needs the old z2, so it has to run before z2 is overwritten.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace

void EqChain::process (float* left, float* right, int numSamples) noexcept
{
    // Both channels share every coefficient, so they run side by side in two lanes; each lane
    // computes exactly what the channel's own filters would.
    auto& l = channels[0];
    auto& r = channels[1];
    StereoSvf lowCut0 (l.lowCut[0], r.lowCut[0]), lowCut1 (l.lowCut[1], r.lowCut[1]);
    StereoSvf highCut0 (l.highCut[0], r.highCut[0]), highCut1 (l.highCut[1], r.highCut[1]);
    StereoBiquad lowShelf (l.lowShelf, r.lowShelf), mid (l.mid, r.mid), presence (l.presence, r.presence), air (l.air, r.air);
    const bool lc = lowCutOn, hc = highCutOn;

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 x { left[i], right[i], 0.0f, 0.0f };
        // A cut that is off is skipped, so its integrator states stand still and are stored back
        // unchanged.
        if (lc)
            x = lowCut1.high (lowCut0.high (x));
        if (hc)
            x = highCut1.low (highCut0.low (x));
        x = lowShelf.process (x);
        x = mid.process (x);
        x = presence.process (x);
        x = air.process (x);
        left[i] = x[0];
        right[i] = x[1];
    }

    // The lanes worked on copies; without storing them the next block would start from stale
    // states and break the waveform at the seam.
    lowCut0.storeTo (l.lowCut[0], r.lowCut[0]);
    lowCut1.storeTo (l.lowCut[1], r.lowCut[1]);
    highCut0.storeTo (l.highCut[0], r.highCut[0]);
    highCut1.storeTo (l.highCut[1], r.highCut[1]);
    lowShelf.storeTo (l.lowShelf, r.lowShelf);
    mid.storeTo (l.mid, r.mid);
    presence.storeTo (l.presence, r.presence);
    air.storeTo (l.air, r.air);
}

} // namespace pk::drop
