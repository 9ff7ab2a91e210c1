// "crush": bit-depth and sample-rate reduction after a tanh drive, fully wet (the caller
// mixes it with the dry voice by the amount).

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Character.h"

namespace pk::drop
{
namespace
{

class CrushFx final : public BlockEffect
{
public:
    explicit CrushFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        crusher.prepare (args.sampleRate);
        bits = p[1];
        rateHz = p[2];
        driveDb = p[3];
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
