// "laser": ring modulation, then single-sideband frequency shifting, then a metallic comb
// tuned between 140 Hz and about 792 Hz by "Metal".

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Character.h"

#include <cmath>
#include <cstddef>

namespace pk::drop
{
namespace
{

/** The parameters of "laser", in the order of its catalogue row. */
namespace param
{
enum Laser : std::size_t
{
    amount,
    ringHz,
    shiftHz,
    comb,
    ringMix,
    shiftMix,
};
} // namespace param

class LaserFx final : public BlockEffect
{
public:
    explicit LaserFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;

        ring.prepare (sr);
        shifter.prepare (sr);
        comb.prepare (sr);

        ringHz = p[param::ringHz];
        shiftHz = p[param::shiftHz];
        metal = p[param::comb];
        ringMix = p[param::ringMix];
        shiftMix = p[param::shiftMix];

        combHz = 140.0f * std::pow (2.0f, 2.5f * metal);
        combFeedback = 0.55f + 0.35f * metal;
        combMix = 0.45f * metal;
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        ring.process (left, right, numSamples, ringHz, ringMix);
        // Below half a hertz the shift is only a slow phase drift: the shifter stays out.
        shifter.process (left, right, numSamples, shiftHz, shiftHz > 0.5f ? shiftMix : 0.0f);
        comb.process (left, right, numSamples, combHz, combFeedback, combMix);
    }

private:
    RingModulator ring;
    FrequencyShifter shifter;
    MetalComb comb;
    float ringHz = 800.0f, shiftHz = 0.0f, metal = 0.0f, ringMix = 0.0f, shiftMix = 0.0f;
    float combHz = 140.0f, combFeedback = 0.55f, combMix = 0.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeLaserFx (const EffectArgs& args)
{
    return std::make_unique<LaserFx> (args);
}

} // namespace pk::drop
