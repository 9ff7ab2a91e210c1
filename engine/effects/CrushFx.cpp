// "crush": bit-depth and sample-rate reduction after a tanh drive, fully wet (the caller
// mixes it with the dry voice by the amount).

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Character.h"

#include <cstddef>

namespace pk::drop
{
namespace
{

/** The parameters of "crush", in the order of its catalogue row. */
namespace param
{
enum Crush : std::size_t
{
    amount,
    bits,
    rateHz,
    driveDb,
};
} // namespace param

class CrushFx final : public BlockEffect
{
public:
    explicit CrushFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        crusher.prepare (args.sampleRate);
        bits = p[param::bits];
        rateHz = p[param::rateHz];
        driveDb = p[param::driveDb];
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);
        crusher.process (left, right, numSamples, bits, rateHz, driveDb, 1.0f);
    }

private:
    Crusher crusher;
    float bits = 8.0f, rateHz = 11025.0f, driveDb = 0.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeCrushFx (const EffectArgs& args)
{
    return std::make_unique<CrushFx> (args);
}

} // namespace pk::drop
