// "polish": a vocal channel strip. EQ (low cut, low shelf, mid, presence, air, high cut),
// de-esser, compressor, stereo widener and output gain, all set once from the Zorp.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Character.h"
#include "kernels/DspBasics.h"
#include "kernels/Dynamics.h"
#include "kernels/Filters.h"

#include <cmath>
#include <cstddef>

namespace pk::drop
{
namespace
{

/** The parameters of "polish", in the order of its catalogue row. */
namespace param
{
enum Polish : std::size_t
{
    amount,
    hpHz,
    presenceDb,
    comp,
    deess,
    width,
    lpHz,
    lowDb,
    midDb,
    airDb,
    gainDb,
};
} // namespace param

class PolishFx final : public BlockEffect
{
public:
    explicit PolishFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;

        eq.prepare (sr);
        deEsser.prepare (sr);
        compressor.prepare (sr);
        widener.prepare (sr);

        //        low cut  high cut  shelf Hz  shelf dB  mid Hz  mid dB  presence Hz  presence dB  air dB
        eq.set ({ p[param::hpHz], p[param::lpHz], 150.0f, p[param::lowDb], 400.0f, p[param::midDb], 3000.0f, p[param::presenceDb], p[param::airDb] });

        compression = p[param::comp];
        deEss = p[param::deess];
        width = p[param::width];
        outputGain = std::pow (10.0f, 0.05f * p[param::gainDb]);
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        eq.process (left, right, numSamples);
        deEsser.process (left, right, numSamples, deEss);
        compressor.process (left, right, numSamples,
                            -12.0f - 12.0f * compression, 1.0f + 3.0f * compression,
                            10.0f, 120.0f, 6.0f * compression);
        widener.process (left, right, numSamples, width);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= outputGain;
            right[i] *= outputGain;
        }
    }

private:
    EqChain eq;
    DeEsser deEsser;
    Compressor compressor;
    StereoWidener widener;
    float compression = 0.0f, deEss = 0.0f, width = 0.0f, outputGain = 1.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makePolishFx (const EffectArgs& args)
{
    return std::make_unique<PolishFx> (args);
}

} // namespace pk::drop
