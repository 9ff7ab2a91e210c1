// "riser": a climb over the Zorp's block: the pitch bends up, a resonant high-pass opens
// upwards and band-limited noise swells in. Everything is scaled by the amount (the caller
// mixes it at 1). Settings are worked out every 32 samples from the place in the sweep; after
// the sweep the pitch and filter hold their top values while the noise fades out.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/Character.h"
#include "kernels/DspBasics.h"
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
constexpr std::uint32_t noiseSalt = 0x7E57ED01u;
constexpr std::uint32_t fallbackSeed = 0x01234567u;
const float expThreeMinusOne = std::exp (3.0f) - 1.0f;

/** The parameters of "riser", in the order of its catalogue row. */
namespace param
{
enum Riser : std::size_t
{
    amount,
    semitones,
    sweepS,
    noise,
    filterHz,
};
} // namespace param

class RiserFx final : public BlockEffect
{
public:
    explicit RiserFx (const detail::EffectArgs& args)
        : first (args.firstSample)
    {
        const auto& p = args.block.params;
        const double sampleRate = args.sampleRate;
        sr = (float) sampleRate;
        const float amount = args.amount;

        shifter.prepare (sampleRate);
        filter.prepare (sampleRate);
        leftNoiseFilter.init (sampleRate);
        rightNoiseFilter.init (sampleRate);

        // The rate as the class keeps it (single precision); the lengths in double, so a long
        // block at a high rate cannot wrap.
        const double rate = (double) sr;
        const double blockSeconds = std::max (0.0, ((double) args.endSample - (double) args.firstSample) / rate);
        const double sweepSeconds = p[param::sweepS] > 0.0f ? (double) p[param::sweepS] : 0.92 * blockSeconds;
        sweepLength = std::max (1.0, sweepSeconds * rate);

        climb = amount * p[param::semitones];
        noiseTop = p[param::noise] * 0.35f * amount;
        filterTop = 70.0f + amount * (p[param::filterHz] - 70.0f);
        filterMix = std::min (1.0f, 2.5f * amount);
        filterQ = amount + 0.9f;

        const auto firstBits = (std::uint32_t) first;
        noise.seed (firstBits == noiseSalt ? fallbackSeed : (firstBits ^ noiseSalt));
        noiseCoefficient = fxrules::smoothingCoefficient (0.025f, sampleRate);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        for (int offset = 0; offset < numSamples; offset += subBlock)
        {
            const int count = std::min (subBlock, numSamples - offset);
            float* l = left + offset;
            float* r = right + offset;

            const double c = (double) fxrules::offsetFrom ((std::int64_t) position + offset, first);
            const float p = (float) fxrules::bounded (c / sweepLength, 0.0, 1.0);
            const bool inSweep = c >= 0.0 && c < sweepLength;

            shifter.process (l, r, count, climb * (std::exp (3.0f * p) - 1.0f) / expThreeMinusOne);
            filter.process (l, r, count, 70.0f * std::pow (filterTop / 70.0f, p), filterQ, filterMix);

            const float target = inSweep ? p * p * noiseTop : 0.0f;
            if ((inSweep && target > 0.0f) || noiseLevel >= 0.00001f)
            {
                const float cutoff = std::max (10.0f, std::min (400.0f + 7000.0f * p, 0.4f * sr));
                leftNoiseFilter.setup (cutoff, 1.2f);
                rightNoiseFilter.setup (cutoff, 1.2f);

                for (int i = 0; i < count; ++i)
                {
                    noiseLevel += noiseCoefficient * (target - noiseLevel);
                    l[i] += noiseLevel * leftNoiseFilter.tickBand (noise.bipolar());
                    r[i] += noiseLevel * rightNoiseFilter.tickBand (noise.bipolar());
                }
            }
        }
    }

private:
    PitchShifter shifter;
    ResonantFilter filter;
    StateVariableFilter leftNoiseFilter, rightNoiseFilter;
    NoiseGenerator noise;

    int first = 0;
    float sr = 44100.0f;
    double sweepLength = 1.0;
    float climb = 0.0f, noiseTop = 0.0f, filterTop = 70.0f, filterMix = 0.0f, filterQ = 0.9f;
    float noiseLevel = 0.0f, noiseCoefficient = 0.0f;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeRiserFx (const EffectArgs& args)
{
    return std::make_unique<RiserFx> (args);
}

} // namespace pk::drop
