// "reverb": the block's reverb, wet signal only. The input counts as active until the block's
// end sample, which is what the optional gate hold measures from.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/StereoReverb.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace pk::drop
{
namespace
{

constexpr int scratchSize = 512;

/** The parameters of "reverb", in the order of its catalogue row. */
namespace param
{
enum Reverb : std::size_t
{
    amount,
    decayS,
    damping,
    predelayMs,
    gateHoldS,
};
} // namespace param

class ReverbFx final : public BlockEffect
{
public:
    explicit ReverbFx (const detail::EffectArgs& args)
        : end (args.endSample)
    {
        const auto& p = args.block.params;
        decay = p[param::decayS];
        damping = p[param::damping];
        preDelayMs = p[param::predelayMs];
        gateHold = p[param::gateHoldS];
        holdSamples = fxrules::truncSamples (0.5, args.sampleRate);

        reverb.prepare (args.sampleRate);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        for (int done = 0; done < numSamples; done += scratchSize)
            processChunk (left + done, right + done, std::min (scratchSize, numSamples - done),
                          (std::int64_t) position + done);
    }

    int silenceHoldSamples() const noexcept override { return holdSamples; }

private:
    void processChunk (float* left, float* right, int n, std::int64_t position) noexcept
    {
        fxrules::sanitiseBlock (left, right, n);
        std::copy (left, left + n, dryLeft.begin());
        std::copy (right, right + n, dryRight.begin());

        reverb.processGated (left, right, n, 1.0f, decay, damping, preDelayMs, gateHold, position < end);

        for (int i = 0; i < n; ++i)
        {
            left[i] -= dryLeft[(size_t) i];
            right[i] -= dryRight[(size_t) i];
        }
    }

    int end = 0;
    float decay = 1.5f, damping = 0.45f, preDelayMs = 12.0f, gateHold = 0.0f;
    int holdSamples = 0;
    StereoReverb reverb;
    std::array<float, scratchSize> dryLeft {}, dryRight {};
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeReverbFx (const EffectArgs& args)
{
    return std::make_unique<ReverbFx> (args);
}

} // namespace pk::drop
