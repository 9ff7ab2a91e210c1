// "radio" (shown as "Tin Can"): the voice band-limited to a small speaker's range with a
// presence lift, then squashed by a fast compressor.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/Dynamics.h"
#include "kernels/Filters.h"

#include <cstddef>

namespace pk::drop
{
namespace
{

/** The parameters of "radio", in the order of its catalogue row. */
namespace param
{
enum Radio : std::size_t
{
    amount,
    lowHz,
    highHz,
    presenceDb,
    comp,
};
} // namespace param

class RadioFx final : public BlockEffect
{
public:
    explicit RadioFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;

        eq.prepare (sr);
        compressor.prepare (sr);

        //        low cut  high cut  shelf Hz  shelf dB  mid Hz  mid dB  presence Hz  presence dB  air dB
        eq.set ({ p[param::lowHz], p[param::highHz], 150.0f, 0.0f, 400.0f, 0.0f, 3000.0f, p[param::presenceDb], 0.0f });

        compression = p[param::comp];
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        eq.process (left, right, numSamples);
        compressor.process (left, right, numSamples,
                            -10.0f - 20.0f * compression, 1.0f + 7.0f * compression,
                            3.0f, 80.0f, 12.0f * compression);
    }

private:
    EqChain eq;
    Compressor compressor;
    float compression = 0.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeRadioFx (const EffectArgs& args)
{
    return std::make_unique<RadioFx> (args);
}

} // namespace pk::drop
