#pragma once

// The shared filters: the topology-preserving state-variable filter, RBJ cookbook biquad
// sections and the five-band EQ chain built from them. The per-sample paths are inline;
// coefficient set-up lives in Filters.cpp.

#include "kernels/DspBasics.h"

#include <array>

namespace pk::drop
{

/** Simper's topology-preserving-transform state-variable filter, with low, band and high
    outputs from one pair of integrators. All arithmetic is single precision. */
class StateVariableFilter
{
public:
    /** k for a Q of 0.707, the value several kernels set directly. */
    static constexpr float butterworthK = 1.4144272f;

    struct Outputs
    {
        float low = 0.0f;
        float band = 0.0f;
        float high = 0.0f;
    };

    StateVariableFilter() noexcept { init (44100.0); }

    /** Stores the rate, sets a cutoff of 1000 Hz and Q 0.707 and zeroes the states. */
    void init (double sampleRate) noexcept;

    /** Cutoff limited to 10 Hz .. 0.45·sr (a NaN cutoff takes 10 Hz), Q raised to at least 0.1. */
    void setup (float cutoffHz, float q) noexcept;

    /** Sets g and k directly, for kernels that compute their own frequency limits. */
    void setCoefficients (float newG, float newK) noexcept
    {
        g = newG;
        k = newK;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    /** Takes another filter's g, k and coefficients (not its states): the same as setting them
        from the same g and k, without the division. */
    void copyCoefficients (const StateVariableFilter& other) noexcept
    {
        g = other.g;
        k = other.k;
        a1 = other.a1;
        a2 = other.a2;
        a3 = other.a3;
    }

    void reset() noexcept { ic1 = ic2 = 0.0f; }

    /** The two integrator states, for kernels that run several filters side by side. */
    std::array<float, 2> getState() const noexcept { return { ic1, ic2 }; }
    void setState (const std::array<float, 2>& state) noexcept
    {
        ic1 = state[0];
        ic2 = state[1];
    }
    float getA1() const noexcept { return a1; }
    float getA2() const noexcept { return a2; }
    float getA3() const noexcept { return a3; }

    Outputs tick (float x) noexcept
    {
        const float d = x - ic2;
        const float band = a1 * ic1 + a2 * d;
        const float low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return { low, band, x - k * band - low };
    }

    float tickLow (float x) noexcept { return tick (x).low; }
    float tickBand (float x) noexcept { return tick (x).band; }
    float tickHigh (float x) noexcept { return tick (x).high; }

    // The same three entry points under the names some synthesis code uses.
    float processLow (float x) noexcept { return tickLow (x); }
    float processBand (float x) noexcept { return tickBand (x); }
    float processHigh (float x) noexcept { return tickHigh (x); }

    float getSampleRate() const noexcept { return sampleRate; }
    float getG() const noexcept { return g; }
    float getK() const noexcept { return k; }

private:
    float sampleRate = 44100.0f;
    float g = 0.0f, k = 1.0f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
};

/** The RBJ cookbook filter shapes a Biquad can take, with their stored numbers. */
enum class BiquadType
{
    lowShelf = 0,
    highShelf = 1,
    peaking = 2
};

/** One RBJ cookbook section in transposed direct form II. Coefficients are designed in double
    precision and stored as float, normalised by a0. A new section passes audio unchanged. */
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    /** Designs the section: A = 10^(gainDb/40), w0 = 2π·min(0.45·sr, freq)/sr,
        alpha = sin(w0)/(2·max(Q, 0.1)); the shelves use 2·sqrt(A)·alpha. Keeps the states. */
    void set (BiquadType type, double sampleRate, double freq, double q, double gainDb) noexcept;

    float process (float x) noexcept
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void reset() noexcept { z1 = z2 = 0.0f; }
};

/** The five-band voice EQ: a two-stage high-pass low cut, a two-stage low-pass high cut, then a
    low shelf, a mid peak, a presence peak and an air shelf. Both channels share the settings
    and keep their own states. */
class EqChain
{
public:
    /** Low cut Hz, high cut Hz, low shelf Hz, low shelf dB, mid Hz, mid dB, presence Hz,
        presence dB, air dB. */
    using Settings = std::array<float, 9>;

    EqChain() noexcept { prepare (44100.0); }

    /** Inits the eight state-variable filters at the rate and zeroes the biquad states. */
    void prepare (double sampleRate) noexcept;

    /** Zeroes every filter state. */
    void reset() noexcept;

    /** The low cut runs when its frequency is above 25 Hz, the high cut when its frequency is
        below 18000 Hz; the four sections are designed for both channels alike. */
    void set (const Settings& settings) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

    bool isLowCutOn() const noexcept { return lowCutOn; }
    bool isHighCutOn() const noexcept { return highCutOn; }

private:
    struct Channel
    {
        StateVariableFilter lowCut[2];
        StateVariableFilter highCut[2];
        Biquad lowShelf, mid, presence, air;

        float process (float x, bool runLowCut, bool runHighCut) noexcept
        {
            if (runLowCut)
                x = lowCut[1].tickHigh (lowCut[0].tickHigh (x));
            if (runHighCut)
                x = highCut[1].tickLow (highCut[0].tickLow (x));
            x = lowShelf.process (x);
            x = mid.process (x);
            x = presence.process (x);
            return air.process (x);
        }
    };

    double sampleRate = 44100.0;
    Channel channels[2];
    bool lowCutOn = false;
    bool highCutOn = false;
};

} // namespace pk::drop
