// "jet": a stereo flanger. Two short feedback delays sweep between a quarter millisecond and
// the set depth, the right one a quarter cycle behind the left; the sweep's phase comes from
// the timeline position relative to the block's first sample.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/MathConstants.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pk::drop
{
namespace
{

/** The parameters of "jet", in the order of its catalogue row. */
namespace param
{
enum Jet : std::size_t
{
    amount,
    rateHz,
    depth,
    feedback,
};
} // namespace param

class JetFx final : public BlockEffect
{
public:
    explicit JetFx (const detail::EffectArgs& args)
        : first (args.firstSample)
    {
        const auto& p = args.block.params;
        const float sr = (float) args.sampleRate;

        increment = fxrules::bounded (p[param::rateHz], 0.05f, 2.0f) * twoPi<float> / sr;
        period = twoPi<float> / increment;
        depth = fxrules::bounded (p[param::depth], 0.0f, 1.0f) * 0.004f * sr;
        minimum = 0.00025f * sr;
        feedback = fxrules::bounded (p[param::feedback], 0.0f, 0.9f);
        outputGain = (1.0f - 0.35f * feedback) * 0.85f;

        const int length = fxrules::truncSamples (depth + minimum, 1.0, 1 << 28) + 16;
        leftLine.prepare (length);
        rightLine.prepare (length);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        const double c = fxrules::phaseIn ((double) fxrules::offsetFrom (position, first), (double) period);
        const float base = (float) c * increment;

        for (int i = 0; i < numSamples; ++i)
        {
            const float theta = (float) i * increment + base;
            const float dLeft = minimum + depth * (0.5f - 0.5f * std::cos (theta));
            const float dRight = minimum + depth * (0.5f - 0.5f * std::cos (theta - halfPi<float>));

            left[i] = runChannel (leftLine, left[i], dLeft);
            right[i] = runChannel (rightLine, right[i], dRight);
        }
    }

private:
    // Reads before writing, so the tap lies one sample further back than its delay.
    float runChannel (DelayLine& line, float input, float delay) noexcept
    {
        const float v = line.readLinear (delay);
        line.write (input + feedback * v);
        return outputGain * (input + v);
    }

    int first = 0;
    float increment = 0.0f;
    float period = 1.0f;
    float depth = 0.0f;
    float minimum = 0.0f;
    float feedback = 0.0f;
    float outputGain = 1.0f;
    DelayLine leftLine, rightLine;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeJetFx (const EffectArgs& args)
{
    return std::make_unique<JetFx> (args);
}

} // namespace pk::drop
