// "filter_sweep": a low-, high- or band-pass filter whose cutoff glides exponentially from
// one frequency to another across the Zorp's block. The cutoff is worked out every 32 samples
// from the place in the block, so the sweep follows the block wherever processing starts.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Filters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pk::drop
{
namespace
{

constexpr int subBlock = 32;

enum SweepMode
{
    lowPassMode = 0,
    highPassMode = 1,
    bandPassMode = 2
};

/** The parameters of "filter_sweep", in the order of its catalogue row. */
namespace param
{
enum FilterSweep : std::size_t
{
    amount,
    mode,
    fromHz,
    toHz,
    resonance,
};
} // namespace param

class FilterSweepFx final : public BlockEffect
{
public:
    explicit FilterSweepFx (const detail::EffectArgs& args)
        : first (args.firstSample)
    {
        const auto& p = args.block.params;

        leftFilter.init (args.sampleRate);
        rightFilter.init (args.sampleRate);

        mode = std::isfinite (p[param::mode]) ? (int) fxrules::bounded (std::round (p[param::mode]), 0.0f, 2.0f) : lowPassMode;
        from = fxrules::bounded (p[param::fromHz], 40.0f, 18000.0f);
        to = fxrules::bounded (p[param::toHz], 40.0f, 18000.0f);
        q = 0.7f + 7.3f * fxrules::bounded (p[param::resonance], 0.0f, 1.0f);
        bandGain = std::max (1.0f, std::sqrt (q)) / q;

        // In 64 bits: a block range spanning most of the int range must not wrap.
        length = std::max<std::int64_t> (1, (std::int64_t) args.endSample - (std::int64_t) args.firstSample);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        for (int offset = 0; offset < numSamples; offset += subBlock)
        {
            const int count = std::min (subBlock, numSamples - offset);
            const double progress = fxrules::bounded ((double) fxrules::offsetFrom ((std::int64_t) position + offset, first)
                                                          / (double) length,
                                                      0.0, 1.0);
            const float cutoff = std::max (10.0f, from * std::pow (to / from, (float) progress));
            leftFilter.setup (cutoff, q);
            rightFilter.setup (cutoff, q);

            float* l = left + offset;
            float* r = right + offset;
            switch (mode)
            {
                case highPassMode:
                    for (int i = 0; i < count; ++i)
                    {
                        l[i] = leftFilter.tickHigh (l[i]);
                        r[i] = rightFilter.tickHigh (r[i]);
                    }
                    break;
                case bandPassMode:
                    for (int i = 0; i < count; ++i)
                    {
                        l[i] = leftFilter.tickBand (l[i]) * bandGain;
                        r[i] = rightFilter.tickBand (r[i]) * bandGain;
                    }
                    break;
                default:
                    for (int i = 0; i < count; ++i)
                    {
                        l[i] = leftFilter.tickLow (l[i]);
                        r[i] = rightFilter.tickLow (r[i]);
                    }
                    break;
            }
        }
    }

private:
    StateVariableFilter leftFilter, rightFilter;
    int mode = lowPassMode;
    float from = 300.0f, to = 12000.0f;
    float q = 0.7f, bandGain = 1.0f;
    int first = 0;
    std::int64_t length = 1;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeFilterSweepFx (const EffectArgs& args)
{
    return std::make_unique<FilterSweepFx> (args);
}

} // namespace pk::drop
