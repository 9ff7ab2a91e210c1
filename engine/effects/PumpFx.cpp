// "pump": tempo-synced ducking. Every beat period starts with a 3 ms dip to silence and
// recovers along a smoothstep over the release; the phase comes from the timeline position
// relative to the block's first sample.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"

#include <cstddef>
#include <cstdint>

namespace pk::drop
{
namespace
{

/** The parameters of "pump", in the order of its catalogue row. */
namespace param
{
enum Pump : std::size_t
{
    amount,
    beats,
    release,
};
} // namespace param

class PumpFx final : public BlockEffect
{
public:
    explicit PumpFx (const detail::EffectArgs& args)
        : first (args.firstSample)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;
        const double beats = fxrules::bounded (p[param::beats], 0.25f, 4.0f);
        const double releaseShare = fxrules::bounded (p[param::release], 0.1f, 1.0f);

        period = fxrules::lowerBound (beats * 60.0 / (double) args.tempo * sr, 0.05 * sr);
        attack = 0.003 * sr;
        release = fxrules::lowerBound (releaseShare * period - attack, 1.0);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);
        const std::int64_t start = fxrules::offsetFrom (position, first);

        for (int i = 0; i < numSamples; ++i)
        {
            const double t = fxrules::phaseIn ((double) (start + i), period);
            double gain;
            if (t < attack)
            {
                gain = 1.0 - t / attack;
            }
            else
            {
                const double r = fxrules::upperBound ((t - attack) / release, 1.0);
                gain = r * r * (3.0 - 2.0 * r);
            }
            left[i] = (float) (left[i] * gain);
            right[i] = (float) (right[i] * gain);
        }
    }

private:
    int first = 0;
    double period = 1.0;
    double attack = 1.0;
    double release = 1.0;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makePumpFx (const EffectArgs& args)
{
    return std::make_unique<PumpFx> (args);
}

} // namespace pk::drop
