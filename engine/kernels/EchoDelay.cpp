#include "kernels/EchoDelay.h"

#include "kernels/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{

namespace
{
constexpr double lineSeconds = 2.6;
constexpr float maxDelaySeconds = 2.5f;
constexpr float minDelaySamples = 8.0f;
constexpr float rightTapStretch = 1.03f;
constexpr float feedbackLowCutHz = 220.0f;
constexpr float feedbackHighCutHz = 5200.0f;

void setFilter (StateVariableFilter& filter, float frequency, float sampleRate) noexcept
{
    const float fc = std::min (0.45f * sampleRate, frequency);
    filter.setCoefficients (std::tan (pi<float> * fc / sampleRate), StateVariableFilter::butterworthK);
}
} // namespace

EchoDelay::EchoDelay()
{
    prepare (44100.0);
}

void EchoDelay::prepare (double newSampleRate)
{
    sampleRate = float (newSampleRate);

    const int lineSamples = int (std::max (0.0, lineSeconds * newSampleRate));
    lineLeft.prepare (lineSamples);
    lineRight.prepare (lineSamples);

    for (auto* filter : { &highPassLeft, &lowPassLeft, &highPassRight, &lowPassRight })
        filter->init (newSampleRate);
    setFilter (highPassLeft, feedbackLowCutHz, sampleRate);
    setFilter (highPassRight, feedbackLowCutHz, sampleRate);
    setFilter (lowPassLeft, feedbackHighCutHz, sampleRate);
    setFilter (lowPassRight, feedbackHighCutHz, sampleRate);

    delaySmoother.setTime (90.0f, newSampleRate);
    levelSmoother.setTime (10.0f, newSampleRate);
    feedbackSmoother.setTime (30.0f, newSampleRate);

    reset();
}

void EchoDelay::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    lineSize = lineLeft.size();
    zeroRun = lineSize;
    for (auto* filter : { &highPassLeft, &lowPassLeft, &highPassRight, &lowPassRight })
        filter->reset();

    delaySmoother.reset (0.0f);
    levelSmoother.reset (0.0f);
    feedbackSmoother.reset (0.0f);
    delaySet = false;
}

bool EchoDelay::processSilence (float* left, float* right, int numSamples, float target, float feedback, float level) noexcept
{
    // Only when both lines hold nothing but zeros as far back as the taps can reach in this
    // block, the feedback filters rest at zero and the block is silent. Then every tap reads +0
    // (a linear read of zeros of either sign is +0), the filters see +0 and give +0, and their
    // states are +0 after a sample of it; every write is a zero, so the zeros reach on. The steps
    // below are the per-sample ones with those values put in. The smoothed delay moves only
    // towards its target, so the longer of the two bounds the right tap (with room to spare).
    const float longest = rightTapStretch * std::max (delaySmoother.value, target);
    const int reach = longest < (float) lineSize ? (int) longest + 4 : lineSize;
    if (zeroRun < std::min (reach, lineSize))
        return false;
    for (const auto* filter : { &highPassLeft, &lowPassLeft })
    {
        const auto state = filter->getState();
        if (state[0] != 0.0f || state[1] != 0.0f)
            return false;
    }
    for (int i = 0; i < numSamples; ++i)
        if (left[i] != 0.0f || right[i] != 0.0f)
            return false;

    constexpr float tap = 0.0f, filtered = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        delaySmoother.step (target);
        const float lv = levelSmoother.step (level);
        const float fb = feedbackSmoother.step (feedback);
        const float xL = left[i];
        const float xR = right[i];
        lineLeft.write (sanitiseSample (lv > 0.0f ? filtered * fb + xL : filtered * fb));
        lineRight.write (sanitiseSample (lv > 0.0f ? filtered * fb + xR : filtered * fb));
        left[i] = xL + tap * lv;
        right[i] = xR + tap * lv;
    }
    for (auto* filter : { &highPassLeft, &lowPassLeft, &highPassRight, &lowPassRight })
        filter->setState ({ 0.0f, 0.0f });
    return true;
}

void EchoDelay::process (float* left, float* right, int numSamples, float timeSeconds, float feedback, float level) noexcept
{
    // Non-finite settings would stick in the smoothers (and a NaN delay would index the lines
    // out of range): the delay falls back to its shortest, feedback and level to none.
    float target = timeSeconds * sampleRate;
    if (! std::isfinite (target))
        target = minDelaySamples;
    target = std::min (std::max (target, minDelaySamples), maxDelaySeconds * sampleRate);
    if (! std::isfinite (feedback))
        feedback = 0.0f;
    if (! std::isfinite (level))
        level = 0.0f;

    if (! delaySet)
    {
        delaySmoother.reset (target);
        delaySet = true;
    }

    if (processSilence (left, right, numSamples, target, feedback, level))
        return;

    // Local copies of the filters and smoothers let the compiler keep their states in
    // registers: it cannot know that the sample arrays do not alias them. Both channels'
    // feedback filters are set alike, start alike and are fed the same mid signal, so their
    // states never differ: one pair is run and its output serves both lines.
    auto hp = highPassLeft, lp = lowPassLeft;
    auto delayS = delaySmoother, levelS = levelSmoother, feedbackS = feedbackSmoother;

    for (int i = 0; i < numSamples; ++i)
    {
        const float h = delayS.step (target);
        const float lv = levelS.step (level);
        const float fb = feedbackS.step (feedback);

        const float tapL = lineLeft.readLinear (h);
        const float tapR = lineRight.readLinear (rightTapStretch * h);

        const float e = (tapL + tapR) * 0.5f;
        const float fL = lp.tickLow (hp.tickHigh (e));
        const float fR = fL;

        const float xL = left[i];
        const float xR = right[i];
        const float wL = sanitiseSample (lv > 0.0f ? fL * fb + xL : fL * fb);
        const float wR = sanitiseSample (lv > 0.0f ? fR * fb + xR : fR * fb);
        lineLeft.write (wL);
        lineRight.write (wR);
        zeroRun = wL == 0.0f && wR == 0.0f ? std::min (zeroRun + 1, lineSize) : 0;

        left[i] = xL + tapL * lv;
        right[i] = xR + tapR * lv;
    }

    highPassLeft = highPassRight = hp;
    lowPassLeft = lowPassRight = lp;
    delaySmoother = delayS;
    levelSmoother = levelS;
    feedbackSmoother = feedbackS;
}

} // namespace pk::drop
