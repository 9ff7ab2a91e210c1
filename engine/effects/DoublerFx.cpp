// "doubler": two short, slowly detuned delay voices added to the dry signal. The left voice
// sits at the set delay, the right one 27/19 further out; both swing with one free-running
// 0.31 Hz sine that starts at construction.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/MathConstants.h"

#include <cmath>
#include <cstddef>

namespace pk::drop
{
namespace
{

constexpr float lfoRadiansPerSecond = 1.9477875f; // 0.31 Hz

/** The parameters of "doubler", in the order of its catalogue row. */
namespace param
{
enum Doubler : std::size_t
{
    amount,
    detuneCents,
    delayMs,
    spread,
};
} // namespace param

class DoublerFx final : public BlockEffect
{
public:
    explicit DoublerFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        const float sr = (float) args.sampleRate;

        lineLength = 8 + fxrules::truncSamples (0.15, args.sampleRate, 1 << 28);
        leftLine.prepare (lineLength);
        rightLine.prepare (lineLength);

        spread = fxrules::bounded (p[param::spread], 0.0f, 1.0f);
        baseLeft = p[param::delayMs] * 0.001f * sr;
        baseRight = baseLeft * (27.0f / 19.0f);
        depthLeft = fxrules::upperBound ((std::pow (2.0f, p[param::detuneCents] / 1200.0f) - 1.0f) * sr / lfoRadiansPerSecond,
                                         0.9f * baseLeft);
        depthRight = fxrules::upperBound (depthLeft * 1.3124999f, 0.9f * baseRight);
        increment = lfoRadiansPerSecond / sr;
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        const float own = 0.5f + spread / 2.0f;
        const float other = 0.5f - spread / 2.0f;
        // The reads stay inside the rings even for delays far outside the catalogue's range.
        const float longest = (float) lineLength;

        for (int i = 0; i < numSamples; ++i)
        {
            phase += increment;
            if (phase > twoPi<float>)
                phase -= twoPi<float>;

            leftLine.write (left[i]);
            rightLine.write (right[i]);

            const float dLeft = fxrules::upperBound (fxrules::lowerBound (baseLeft + depthLeft * std::sin (phase), 1.0f), longest);
            const float dRight = fxrules::upperBound (fxrules::lowerBound (baseRight + depthRight * std::cos (1.37f * phase), 1.0f), longest);

            const float vLeft = leftLine.readLinear (dLeft);
            const float vRight = rightLine.readLinear (dRight);

            left[i] += own * vLeft + other * vRight;
            right[i] += own * vRight + other * vLeft;
        }
    }

private:
    DelayLine leftLine, rightLine;
    int lineLength = 0;
    float spread = 0.0f;
    float baseLeft = 0.0f, baseRight = 0.0f;
    float depthLeft = 0.0f, depthRight = 0.0f;
    float increment = 0.0f;
    float phase = 0.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeDoublerFx (const EffectArgs& args)
{
    return std::make_unique<DoublerFx> (args);
}

} // namespace pk::drop
