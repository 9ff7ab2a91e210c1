#pragma once

#include "kernels/DspBasics.h"
#include "kernels/Filters.h"

namespace pk::drop
{

/** Stereo echo: each channel's line is fed back with the mid of both taps, band-limited to
    220 Hz .. 5200 Hz; the right tap sits 3 % later than the left. Delay, level and feedback
    are smoothed (90, 10 and 30 ms). `process` adds the echoes to the block in place. */
class EchoDelay
{
public:
    EchoDelay();

    /** Sizes the lines for 2.6 s at this rate (allocates), sets up the filters and resets. */
    void prepare (double sampleRate);

    /** Silences the lines and filters; the next call starts at its delay at once. */
    void reset() noexcept;

    /** Echo time is clamped to 8 samples .. 2.5 s. While the smoothed level is 0 the dry
        signal is not fed into the lines. */
    void process (float* left, float* right, int numSamples, float timeSeconds, float feedback, float level) noexcept;

    /** The smoothed delay in samples, once a call has set it. */
    float currentDelaySamples() const noexcept { return delaySmoother.value; }

private:
    /** A silent block while both lines hold only zeros as far as the taps reach and the
        feedback filters rest: run without reading the lines or the filters (see the .cpp);
        returns true. Otherwise touches nothing and returns false. */
    bool processSilence (float* left, float* right, int numSamples, float target, float feedback, float level) noexcept;

    float sampleRate = 44100.0f;
    int lineSize = 16; // slots per line
    int zeroRun = 16;  // how many of the latest writes to both lines were zero, up to lineSize

    DelayLine lineLeft;
    DelayLine lineRight;

    StateVariableFilter highPassLeft;
    StateVariableFilter lowPassLeft;
    StateVariableFilter highPassRight;
    StateVariableFilter lowPassRight;

    OnePoleSmoother delaySmoother;
    OnePoleSmoother levelSmoother;
    OnePoleSmoother feedbackSmoother;
    bool delaySet = false;
};

} // namespace pk::drop
