// "pitch": a fixed pitch shift of the whole voice; "Fine" adds cents (50 cents is half a
// semitone).

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Character.h"

#include <cstddef>

namespace pk::drop
{
namespace
{

/** The parameters of "pitch", in the order of its catalogue row. */
namespace param
{
enum Pitch : std::size_t
{
    amount,
    semitones,
    cents,
};
} // namespace param

class PitchFx final : public BlockEffect
{
public:
    explicit PitchFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        shifter.prepare (args.sampleRate);
        semitones = p[param::semitones] + 0.01f * p[param::cents];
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
