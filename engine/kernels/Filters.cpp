#include "kernels/Filters.h"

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
    fc = std::min (fc, 0.45f * sampleRate);
    const float newG = std::tan (std::numbers::pi_v<float> * fc / sampleRate);
    const float newK = 1.0f / (q > 0.1f ? q : 0.1f);
    setCoefficients (newG, newK);
}

void Biquad::set (BiquadType type, double sampleRate, double freq, double q, double gainDb) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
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

    b0 = static_cast<float> (nb0 / na0);
    b1 = static_cast<float> (nb1 / na0);
    b2 = static_cast<float> (nb2 / na0);
    a1 = static_cast<float> (na1 / na0);
    a2 = static_cast<float> (na2 / na0);
}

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

    lowCutOn = lowCutHz > 25.0f;
    highCutOn = highCutHz < 18000.0f;

    const float sr = static_cast<float> (sampleRate);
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

void EqChain::process (float* left, float* right, int numSamples) noexcept
{
    const bool lc = lowCutOn, hc = highCutOn;
    float* const data[2] = { left, right };
    for (int ch = 0; ch < 2; ++ch)
    {
        // A local copy of the channel's filters lets the compiler keep their states in
        // registers: it cannot know that the sample array does not alias them.
        Channel c = channels[ch];
        float* const x = data[ch];
        for (int i = 0; i < numSamples; ++i)
            x[i] = c.process (x[i], lc, hc);
        channels[ch] = c;
    }
}

} // namespace pk::drop
