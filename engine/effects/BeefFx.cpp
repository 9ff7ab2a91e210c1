// "beef": the voice lower, fuller and wider. A pitch shift down, a body boost at 160 Hz with
// a low shelf under it (and a level trim that keeps the loudness about even) and a micro-
// delay widening, each scaled by the amount; the caller does not mix this one.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"
#include "kernels/PitchShifter.h"
#include "kernels/StereoWideners.h"

#include <cmath>
#include <cstddef>

namespace pk::drop
{
namespace
{

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** The parameters of "beef", in the order of its catalogue row. */
namespace param
{
enum Beef : std::size_t
{
    amount,
    bodyDb,
    depthSt,
    width,
};
} // namespace param

class BeefFx final : public BlockEffect
{
public:
    explicit BeefFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;

        // A value that is not finite (never in a sanitised Treatment) turns its stage off.
        depth = finiteOrZero (args.amount * p[param::depthSt]);
        body = finiteOrZero (args.amount * p[param::bodyDb]);
        width = finiteOrZero (args.amount * p[param::width]);
        gain = std::pow (10.0f, -0.35f * body * 0.05f);

        shifter.prepare (sr);
        widener.prepare (sr);

        // Only set when they will run: a huge body would give coefficients that are not finite.
        if (body > 0.0f)
        {
            for (auto* filters : { &leftFilters, &rightFilters })
            {
                filters->peak.set (BiquadType::peaking, sr, 160.0, 0.7, (double) body);
                filters->shelf.set (BiquadType::lowShelf, sr, 100.0, 0.7, (double) body / 2.0);
            }
        }
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        const bool shifts = std::abs (depth) > 0.03f;
        const bool boosts = body > 0.0f;
        const bool widens = width > 0.0f;
        if (! (shifts || boosts || widens))
            return;

        fxrules::sanitiseBlock (left, right, numSamples);

        if (shifts)
            shifter.process (left, right, numSamples, depth);

        if (boosts)
        {
            runBody (leftFilters, left, numSamples);
            runBody (rightFilters, right, numSamples);
        }

        if (widens)
            widener.process (left, right, numSamples, width);
    }

private:
    struct BodyFilters
    {
        Biquad peak, shelf;
    };

    void runBody (BodyFilters& filters, float* samples, int numSamples) const noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = filters.shelf.process (filters.peak.process (samples[i])) * gain;
    }

    float depth = 0.0f, body = 0.0f, width = 0.0f;
    float gain = 1.0f;
    PitchShifter shifter;
    MicroDelayWidener widener;
    BodyFilters leftFilters, rightFilters;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeBeefFx (const EffectArgs& args)
{
    return std::make_unique<BeefFx> (args);
}

} // namespace pk::drop
