#pragma once

#include "kernels/DspBasics.h"

#include <vector>

namespace pk::drop
{

/** Stereo peak limiter with a short lookahead. The audio is delayed by `getLookahead()`
    samples; the gain is the minimum of the instant-attack, 120 ms-release gain over the
    lookahead window, smoothed by a moving average of the same length, so it is already down
    when a peak leaves the delay. Both channels share one gain. */
class LookaheadLimiter
{
public:
    /** The sample counter restarts once it would pass this value; the queue's timestamps are
        shifted with it, so their order is kept. */
    static constexpr int counterRebaseLimit = 1 << 30;

    /** Usable at once with a lookahead of 64 samples and a release coefficient of 0.999. */
    LookaheadLimiter();

    /** Sets the lookahead to 1.5 ms (at least 4 samples), sizes every buffer for it
        (allocates), sets the 120 ms release and resets. */
    void prepare (double sampleRate);

    /** Unity gain, silent delay lines, empty minimum queue. */
    void reset() noexcept;

    /** Limits `numSamples` samples in place to `ceiling`; the output lags the input by the
        lookahead. */
    void process (float* left, float* right, int numSamples, float ceiling) noexcept;

    /** Latency of the output in samples. */
    int getLookahead() const noexcept { return lookahead; }

    /** The timestamp the next sample will get. */
    int getSampleCounter() const noexcept { return sampleCounter; }

    /** Moves the sample counter and every queued timestamp forward by the same number of
        samples, which leaves the limiting unchanged. Lets tests reach the counter's rebase
        without running 2^30 samples. `samples` must keep the counter at or below
        `counterRebaseLimit`. */
    void advanceSampleCounter (int samples) noexcept;

private:
    void allocate (int newLookahead);

    /** When the limiter is at rest and stays so over this block (no sample above the ceiling,
        the held gain 1 in float throughout), moves its gain state on as the per-sample steps
        would and returns true: the block then only needs delaying. Otherwise changes nothing. */
    bool passesAsDelay (const float* left, const float* right, int numSamples, float ceiling) noexcept;

    int lookahead = 64;
    DelayLine delayLeft;
    DelayLine delayRight;

    // Sliding minimum: a monotonic queue of (gain, timestamp) in two rings of lookahead + 2.
    std::vector<float> queueGain;
    std::vector<int> queueTime;
    int queueHead = 0;
    int queueTail = 0;

    // Moving average of the window minimum over the lookahead.
    std::vector<float> averageRing;
    int averageIndex = 0;
    double averageSum = 64.0;

    int sampleCounter = 0;
    float release = 0.999f;
    double heldGain = 1.0; // instant attack, 120 ms recovery; double so it reaches 1 again
};

} // namespace pk::drop
