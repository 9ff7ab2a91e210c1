#pragma once

// The dynamics kernels: a stereo-linked soft-knee compressor and a de-esser that turns down
// only the band above 5 kHz.

#include "kernels/Filters.h"

namespace pk::drop
{

/** A feed-forward compressor with a 6 dB soft knee and one gain for both channels. Its
    envelope is the gain reduction in dB. Settings arrive with every process call. */
class Compressor
{
public:
    Compressor() noexcept = default;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept { envelope = 0.0f; }

    /** Does nothing while the ratio is 1.001 or less (or not a number). Attack and release
        times of 0 ms or less follow the detector at once. */
    void process (float* left, float* right, int numSamples,
                  float thresholdDb, float ratio, float attackMs, float releaseMs, float makeupDb) noexcept;

    /** The gain reduction the envelope holds now, in dB. */
    float gainReductionDb() const noexcept { return envelope; }

    /** The static curve: gain reduction in dB for a detector level in dB above the threshold,
        with slope s = 1 - 1/ratio. */
    static float staticReductionDb (float levelAboveThresholdDb, float slope) noexcept;

private:
    float sampleRate = 44100.0f;
    float envelope = 0.0f;
};

/** Turns the band above 5 kHz down, by up to (threshold/envelope)^(0.75·amount), while its
    envelope is above -30 dB. Each channel has its own high-pass; the envelope is shared. */
class DeEsser
{
public:
    DeEsser() noexcept { prepare (44100.0); }

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Does nothing, and advances no state, while the amount is 0 or less (or not a number). */
    void process (float* left, float* right, int numSamples, float amount) noexcept;

    float getEnvelope() const noexcept { return envelope; }

private:
    float sampleRate = 44100.0f;
    StateVariableFilter highPass[2];
    float envelope = 0.0f;
};

} // namespace pk::drop
