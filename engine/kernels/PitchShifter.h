#pragma once

#include "kernels/DspBasics.h"

namespace pk::drop
{

/** Two-grain delay-line pitch shifter: two taps 0.07 s apart in phase sweep through a delay
    window at the speed the ratio asks for, crossfaded by sin² windows that sum to 1. The wet
    signal fades in and out over 25 ms as the shift leaves and enters the dead band of ±0.03
    semitones; inside it, once faded out, the input passes untouched. */
class PitchShifter
{
public:
    /** Shifts at or within this many semitones count as no shift. */
    static constexpr float activeThresholdSemitones = 0.03f;

    PitchShifter();

    /** Sizes each channel's line for the 0.07 s window and resets. */
    void prepare (double sampleRate);

    /** Silences the lines, grain phase 0, on level 0. */
    void reset() noexcept;

    void process (float* left, float* right, int numSamples, float semitones) noexcept;

    /** Window length W in samples. */
    float getWindowSamples() const noexcept { return window; }

    /** The smoothed on level, 0..1. */
    float getOnLevel() const noexcept { return onSmoother.value; }

private:
    float sampleRate = 44100.0f;
    float window = 3087.0f;
    float phase = 0.0f;
    DelayLine lineLeft;
    DelayLine lineRight;
    OnePoleSmoother onSmoother;
};

} // namespace pk::drop
