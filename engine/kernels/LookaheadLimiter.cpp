#include "kernels/LookaheadLimiter.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{

namespace
{
// The delay lines keep 12 slots beyond the lookahead.
constexpr int delayMargin = 12;
} // namespace

LookaheadLimiter::LookaheadLimiter()
{
    allocate (lookahead);
    reset();
}

void LookaheadLimiter::allocate (int newLookahead)
{
    lookahead = newLookahead;
    delayLeft.prepare (lookahead, delayMargin);
    delayRight.prepare (lookahead, delayMargin);
    queueGain.assign ((size_t) lookahead + 2, 1.0f);
    queueTime.assign ((size_t) lookahead + 2, 0);
    averageRing.assign ((size_t) lookahead, 1.0f);
}

void LookaheadLimiter::prepare (double sampleRate)
{
    allocate (std::max (4, (int) std::lround (0.0015 * sampleRate)));
    release = (float) std::exp (-1.0 / (0.12 * sampleRate));
    reset();
}

void LookaheadLimiter::reset() noexcept
{
    delayLeft.clear();
    delayRight.clear();
    std::fill (queueGain.begin(), queueGain.end(), 1.0f);
    std::fill (queueTime.begin(), queueTime.end(), 0);
    std::fill (averageRing.begin(), averageRing.end(), 1.0f);
    queueHead = 0;
    queueTail = 0;
    averageIndex = 0;
    sampleCounter = 0;
    averageSum = (double) lookahead;
    heldGain = 1.0;
}

void LookaheadLimiter::advanceSampleCounter (int samples) noexcept
{
    const int capacity = lookahead + 2;
    for (int q = queueHead; q != queueTail; q = (q + 1) % capacity)
        queueTime[(size_t) q] += samples;
    sampleCounter += samples;
}

bool LookaheadLimiter::passesAsDelay (const float* left, const float* right, int numSamples, float ceiling) noexcept
{
    // At rest: the minimum queue holds one gain of 1, the moving average is full of ones and
    // sums to exactly its length, and the counter cannot reach its rebase in this block.
    const int capacity = lookahead + 2;
    if (queueTail != (queueHead + 1) % capacity || queueGain[(size_t) queueHead] != 1.0f)
        return false;
    if (averageSum != (double) lookahead || sampleCounter > counterRebaseLimit - numSamples)
        return false;
    if (std::any_of (averageRing.begin(), averageRing.end(), [] (float g) { return g != 1.0f; }))
        return false;

    // No sample's peak (taken as the per-sample steps take it) above the ceiling, so every
    // target gain is 1.
    float loudest = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        loudest = std::max (loudest, std::max (std::abs (left[i]), std::abs (right[i])));
    if (loudest > ceiling)
        return false;

    // The held gain recovers towards 1 as ever; while it reads 1 in float, every window
    // minimum and every average is 1 and the limiter is a plain delay.
    const double releaseD = (double) release;
    double held = heldGain;
    for (int i = 0; i < numSamples; ++i)
    {
        held = std::min (releaseD * held + (1.0 - releaseD), 1.0);
        if ((float) held != 1.0f)
            return false;
    }
    heldGain = held;

    // The state the per-sample steps leave: the one queued gain carries the last sample's time.
    sampleCounter += numSamples;
    queueTime[(size_t) queueHead] = sampleCounter - 1;
    averageIndex = (averageIndex + numSamples) % lookahead;
    return true;
}

void LookaheadLimiter::process (float* left, float* right, int numSamples, float ceiling) noexcept
{
    if (numSamples > 0 && passesAsDelay (left, right, numSamples, ceiling))
    {
        // The gain is exactly 1: the output is the input delayed by the lookahead.
        for (int i = 0; i < numSamples; ++i)
        {
            delayLeft.write (left[i]);
            delayRight.write (right[i]);
            left[i] = delayLeft.read (lookahead);
            right[i] = delayRight.read (lookahead);
        }
        return;
    }

    const int capacity = lookahead + 2;
    const double length = (double) lookahead;
    const double releaseD = (double) release;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        const float peak = std::max (std::abs (inL), std::abs (inR));
        const float target = peak > ceiling ? ceiling / peak : 1.0f;

        // Instant attack, exponential recovery towards unity. The held gain is a double: in
        // float the recovery step (1 − g)·(1 − release) falls under half an ulp while g is
        // still about (1 − release) below 1, so the gain would stall there for good after
        // the first peak instead of returning to unity.
        heldGain = releaseD * heldGain + (1.0 - releaseD);
        heldGain = std::min (heldGain, (double) target);
        const float g = (float) heldGain;

        // Sliding minimum of the held gain over the last `lookahead` samples.
        while (queueHead != queueTail)
        {
            const int last = (queueTail == 0 ? capacity : queueTail) - 1;
            if (queueGain[(size_t) last] < g)
                break;
            queueTail = last;
        }
        queueGain[(size_t) queueTail] = g;
        queueTime[(size_t) queueTail] = sampleCounter;
        if (++queueTail == capacity)
            queueTail = 0;

        if (sampleCounter - lookahead >= queueTime[(size_t) queueHead] && ++queueHead == capacity)
            queueHead = 0;

        const float windowMin = queueGain[(size_t) queueHead];

        if (++sampleCounter > counterRebaseLimit)
        {
            for (int q = queueHead; q != queueTail; q = (q + 1) % capacity)
                queueTime[(size_t) q] -= sampleCounter;
            sampleCounter = 0;
        }

        // Moving average of the window minimum: the gain ramps down over the lookahead.
        averageSum += (double) windowMin - (double) averageRing[(size_t) averageIndex];
        averageRing[(size_t) averageIndex] = windowMin;
        if (++averageIndex == lookahead)
            averageIndex = 0;
        const float gain = (float) std::min (averageSum / length, 1.0);

        delayLeft.write (inL);
        delayRight.write (inR);
        left[i] = gain * delayLeft.read (lookahead);
        right[i] = gain * delayRight.read (lookahead);
    }
}

} // namespace pk::drop
