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
    for (auto* filter : { &highPassLeft, &lowPassLeft, &highPassRight, &lowPassRight })
        filter->reset();

    delaySmoother.reset (0.0f);
    levelSmoother.reset (0.0f);
    feedbackSmoother.reset (0.0f);
    delaySet = false;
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
        if (lv > 0.0f)
        {
            lineLeft.write (sanitiseSample (fL * fb + xL));
            lineRight.write (sanitiseSample (fR * fb + xR));
        }
        else
        {
            lineLeft.write (sanitiseSample (fL * fb));
            lineRight.write (sanitiseSample (fR * fb));
        }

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
