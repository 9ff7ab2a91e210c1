#pragma once

#include "kernels/DspBasics.h"

#include <cstdint>

namespace pk::drop
{

/** A braking tape machine: after each phrase onset (`restart`) the playback slows from normal
    speed towards `endSpeed` over `brakeSeconds`; once the input has ended the slowed playback
    runs on until it has caught up with the silence and then snaps back to real time. The
    inputs are always written into the lines, so the history is complete when it engages. */
class TapeStopKernel
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    /** A phrase onset: starts the brake; a lagging read point crossfades back to live over 10 ms. */
    void restart() noexcept;
    void process (float* left, float* right, int n, float endSpeed, float brakeSeconds, bool inputEnded) noexcept;

    double getLag() const noexcept { return lag; }
    double getMaxLag() const noexcept { return maxLag; }
    float getSpeed() const noexcept { return speed; }
    bool isBraking() const noexcept { return braking; }

private:
    double sampleRate = 44100.0;
    double maxLag = 6.5 * 44100.0;
    DelayLine lineLeft, lineRight;
    double lag = 0.0;
    double brakeCounter = 0.0;
    bool braking = false;
    bool released = false;
    double releaseCounter = 0.0;
    double recoveryLag = 0.0;
    int recoveryCount = 0;
    float speed = 1.0f;
    float outLeft = 0.0f, outRight = 0.0f;
};

/** Cuts the voice into beat-length slices and at random repeats the previous slice or mutes
    the slice; each slice is faded in and out over 3 ms. */
class StutterKernel
{
public:
    enum Mode : int
    {
        pass = 0,
        repeat = 1,
        mute = 2
    };

    void prepare (double sampleRate);
    /** Clears the lines and restarts the slicing. */
    void reset() noexcept;
    /** A phrase onset: reseeds the random draws and restarts the slicing; the lines keep their content. */
    void restart() noexcept;
    void process (float* left, float* right, int n, float amount, float tempoBpm, float sliceBeats) noexcept;

    /** The slice length in samples for these settings: a non-finite or non-positive tempo is
        taken as 120 BPM; the length stays between four fade lengths and 1.5 s. */
    int sliceLengthFor (float tempoBpm, float sliceBeats) const noexcept;

    int getFadeLength() const noexcept { return fadeLength; }
    int getCurrentMode() const noexcept { return currentMode; }
    int getSlicesPassed() const noexcept { return slicesPassed; }

private:
    double sampleRate = 44100.0;
    int fadeLength = 132;
    DelayLine lineLeft, lineRight;
    NoiseGenerator noise;
    int count = 0;
    int slicesPassed = 0;
    int sliceLength = 0;
    int repeatCounter = 0;
    int currentMode = pass;
    int nextMode = pass;
};

/** Mixes two overlapping grains of the recent past, played backwards, into the voice. */
class ReverseGrains
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int n, float grainMs, float mix) noexcept;

    /** The grain length in samples for a grain time: at most 1.25 s, at least one sample. */
    float grainLengthFor (float grainMs) const noexcept;

private:
    float sampleRate = 44100.0f;
    DelayLine lineLeft, lineRight;
    float phase = 0.0f;
    float smoothedMix = 0.0f;
    float mixCoefficient = 0.0f;
};

} // namespace pk::drop
