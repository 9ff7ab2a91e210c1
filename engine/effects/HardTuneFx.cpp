// "hard_tune": snaps the voice to the notes of a key and scale. The pitch tracker finds the
// voice's pitch, the nearest allowed note gives the correction in semitones, and a two-grain
// delay-line shifter whose grain length follows the detected period moves the voice there.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "effects/YinPitchDetector.h"
#include "kernels/DspBasics.h"
#include "kernels/GrainCrossfade.h"

#include <cmath>
#include <cstddef>

namespace pk::drop
{
namespace
{

/** A mode-like parameter: rounded half away from zero, bounded, 0 when not finite. */
int roundedChoice (float value, int highest) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return (int) fxrules::bounded (std::round (value), 0.0f, (float) highest);
}

/** The parameters of "hard_tune", in the order of its catalogue row. */
namespace param
{
enum HardTune : std::size_t
{
    amount,
    key,
    scale,
    speed,
};
} // namespace param

class HardTuneFx final : public BlockEffect
{
public:
    explicit HardTuneFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;

        detector.init (args.sampleRate);
        key = roundedChoice (p[param::key], 11);
        scale = roundedChoice (p[param::scale], 2);
        sr = (float) args.sampleRate;

        const float e = 1.0f - fxrules::bounded (p[param::speed], 0.0f, 1.0f);
        const float t = 150.0f * e * e; // milliseconds
        correctionCoefficient = t < 0.5f ? 1.0f : 1.0f - std::exp (-1.0f / (t * 0.001f * sr));
        releaseCoefficient = 1.0f - std::exp (-1.0f / (0.08f * sr));
        grainCoefficient = 1.0f - std::exp (-1.0f / (0.03f * sr));

        grain = grainTarget = 0.04f * sr;

        const int length = 16 + fxrules::truncSamples (0.1, args.sampleRate, 1 << 26);
        // The ring is the smallest power of two holding that length; the longest read (one
        // grain of at most 0.04 sr plus a period) stays well inside it.
        leftLine.prepare (length, 0);
        rightLine.prepare (length, 0);
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const float f = detector.push ((left[i] + right[i]) / 2.0f);

            if (f > 0.0f)
            {
                // The pitch only changes once per hop: the note and grain it implies are
                // worked out again only when it does.
                if (f != cachedPitch)
                {
                    cachedPitch = f;
                    const float note = 12.0f * std::log2 (f / 440.0f) + 69.0f;
                    cachedWanted = (float) nearestAllowedNote (note, key, scale) - note;
                    const float period = sr / f;
                    const float periods = fxrules::lowerBound (std::round ((0.02f * sr) / period), 1.0f);
                    cachedGrainTarget = periods * period * 2.0f;
                }
                grainTarget = cachedGrainTarget;
                correction += correctionCoefficient * (cachedWanted - correction);
            }
            else
            {
                correction += releaseCoefficient * (0.0f - correction);
            }

            grain += grainCoefficient * (grainTarget - grain);

            const float ratio = std::exp2 (correction / 12.0f);
            phase += (ratio - 1.0f) / grain;
            phase = GrainPair::wrap (phase);
            if (phase >= 1.0f) // a tiny negative phase can round up to exactly 1
                phase = 0.0f;
            const auto grains = GrainPair::at (phase);
            const float dA = (1.0f - grains.phaseA) * grain;
            const float dB = (1.0f - grains.phaseB) * grain;

            leftLine.write (left[i]);
            rightLine.write (right[i]);
            grains.mix (leftLine, rightLine, dA, dB, left[i], right[i]);
        }
    }

private:
    YinPitchDetector detector;
    int key = 0, scale = 0;
    float sr = 44100.0f;
    float correctionCoefficient = 1.0f, releaseCoefficient = 0.0f, grainCoefficient = 0.0f;
    float grain = 0.0f, grainTarget = 0.0f;
    float phase = 0.0f;
    float correction = 0.0f;
    float cachedPitch = 0.0f, cachedWanted = 0.0f, cachedGrainTarget = 0.0f;
    DelayLine leftLine, rightLine;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeHardTuneFx (const EffectArgs& args)
{
    return std::make_unique<HardTuneFx> (args);
}

} // namespace pk::drop
