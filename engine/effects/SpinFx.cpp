// "spin": the voice circles the head. The mono signal reaches each ear with an interaural
// delay and level for the sound's side, and gets darker as it moves away from an ear and
// behind the head; the circle's phase comes from the timeline position relative to the
// block's first sample.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace pk::drop
{
namespace
{

/** The parameters of "spin", in the order of its catalogue row. */
namespace param
{
enum Spin : std::size_t
{
    amount,
    rateHz,
    width,
};
} // namespace param

class SpinFx final : public BlockEffect
{
public:
    explicit SpinFx (const detail::EffectArgs& args)
        : first (args.firstSample), sr ((float) args.sampleRate)
    {
        const auto& p = args.block.params;
        increment = fxrules::bounded (p[param::rateHz], 0.05f, 2.0f) * twoPi<float> / sr;
        period = twoPi<float> / increment;
        width = fxrules::bounded (p[param::width], 0.0f, 1.0f);

        const int length = 16 + fxrules::truncSamples (0.001, args.sampleRate, 1 << 28);
        leftLine.prepare (length);
        rightLine.prepare (length);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        const double c = fxrules::phaseIn ((double) fxrules::offsetFrom (position, first), (double) period);
        const float base = (float) c * increment;
        const float maxDelay = 0.0006f * sr;

        for (int i = 0; i < numSamples; ++i)
        {
            const float theta = (float) i * increment + base;
            const float e = width * std::sin (theta);
            const float back = width * std::max (0.0f, -std::cos (theta));

            const float mono = (left[i] + right[i]) / 2.0f;
            leftLine.write (mono);
            rightLine.write (mono);

            const float towardsRight = std::max (0.0f, e);
            const float towardsLeft = std::max (0.0f, -e);

            left[i] = ear (leftLine, leftState, maxDelay * towardsRight,
                           18000.0f - 15000.0f * std::min (1.0f, 0.5f * towardsRight + back),
                           std::numbers::sqrt2_v<float> * std::sqrt ((1.0f - e) / 2.0f));
            right[i] = ear (rightLine, rightState, maxDelay * towardsLeft,
                            18000.0f - 15000.0f * std::min (1.0f, 0.5f * towardsLeft + back),
                            std::numbers::sqrt2_v<float> * std::sqrt ((1.0f + e) / 2.0f));
        }
    }

private:
    // One ear: the delayed mono signal at its gain through a one-pole low-pass at `cutoff`.
    float ear (const DelayLine& line, float& state, float delay, float cutoff, float gain) const noexcept
    {
        const float a = std::exp (-twoPi<float> * cutoff / sr);
        state += (1.0f - a) * (gain * line.readLinear (delay) - state);
        return state;
    }

    int first = 0;
    float sr = 44100.0f;
    float increment = 0.0f;
    float period = 1.0f;
    float width = 0.0f;
    DelayLine leftLine, rightLine;
    float leftState = 0.0f, rightState = 0.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeSpinFx (const EffectArgs& args)
{
    return std::make_unique<SpinFx> (args);
}

} // namespace pk::drop
