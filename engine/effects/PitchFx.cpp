// "pitch": a fixed pitch shift of the whole voice; "Fine" adds cents (50 cents is half a
// semitone).

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Character.h"

namespace pk::drop
{
namespace
{

class PitchFx final : public BlockEffect
{
public:
    explicit PitchFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        shifter.prepare (args.sampleRate);
        semitones = p[1] + 0.01f * p[2];
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);
        shifter.process (left, right, numSamples, semitones);
    }

private:
    PitchShifter shifter;
    float semitones = 0.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makePitchFx (const EffectArgs& args)
{
    return std::make_unique<PitchFx> (args);
}

} // namespace pk::drop
