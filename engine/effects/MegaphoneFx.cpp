// "megaphone": the mono voice band-limited to a horn's range (500 Hz to 3.5 kHz with a
// 2 kHz honk), driven into tanh and brought back to the input's loudness by two slow power
// followers; with a size above 0, two wall reflections per side and a short room follow.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"
#include "kernels/StereoReverb.h"

#include <cmath>
#include <cstddef>

namespace pk::drop
{
namespace
{

// The left channel's late reflection reads this far beyond the long delay.
constexpr int longReflectionOffset = 157;
// The right channel's early reflection reads this far beyond the short delay.
constexpr int shortReflectionOffset = 211;
constexpr int lineMargin = 16;

/** The parameters of "megaphone", in the order of its catalogue row. */
namespace param
{
enum Megaphone : std::size_t
{
    amount,
    drive,
    size,
};
} // namespace param

class MegaphoneFx final : public BlockEffect
{
public:
    explicit MegaphoneFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;

        drive = 1.0f + 14.0f * fxrules::bounded (p[param::drive], 0.0f, 1.0f);
        size = fxrules::bounded (p[param::size], 0.0f, 1.0f);

        lowCut.init (sr);
        lowCut.setup (500.0f, 0.9f);
        highCut.init (sr);
        highCut.setup (3500.0f, 1.1f);
        honk.set (BiquadType::peaking, sr, 2000.0, 1.4, 6.0);

        powerCoefficient = 1.0f - std::exp (-1.0f / (0.25f * (float) sr));

        shortDelay = fxrules::truncSamples (0.13, sr, 1 << 26);
        longDelay = fxrules::truncSamples (0.29, sr, 1 << 26);
        // Sized for the longest read (the left's late reflection), not just the long delay:
        // at some rates the power of two above the long delay is shorter than that read.
        line.prepare (longDelay + longReflectionOffset + lineMargin);

        room.prepare (sr);
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        const float earlyGain = 0.42f * size;
        const float lateGain = 0.26f * size;

        for (int i = 0; i < numSamples; ++i)
        {
            const float mono = (left[i] + right[i]) / 2.0f;
            const float y = honk.process (highCut.tickLow (lowCut.tickHigh (mono)));
            const float driven = std::tanh (drive * y);

            inPower += powerCoefficient * (mono * mono - inPower);
            outPower += powerCoefficient * (driven * driven - outPower);

            float match = 1.0f;
            if (outPower > 1e-12f)
                match = fxrules::bounded (std::sqrt (inPower / outPower), 0.1f, 4.0f);
            const float v = match * driven;

            if (size > 0.0f)
            {
                line.write (v);
                left[i] = v + earlyGain * line.read (shortDelay) + lateGain * line.read (longDelay + longReflectionOffset);
                right[i] = v + earlyGain * line.read (shortDelay + shortReflectionOffset) + lateGain * line.read (longDelay);
            }
            else
            {
                left[i] = v;
                right[i] = v;
            }
        }

        if (size > 0.0f)
            room.processGated (left, right, numSamples, 0.3f * size, 0.6f + 2.9f * size, 0.5f, 25.0f, 0.0f, true);
    }

private:
    float drive = 1.0f;
    float size = 0.0f;
    StateVariableFilter lowCut, highCut;
    Biquad honk;
    float powerCoefficient = 0.0f;
    float inPower = 0.0f, outPower = 0.0f;
    int shortDelay = 0, longDelay = 0;
    DelayLine line;
    StereoReverb room;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeMegaphoneFx (const EffectArgs& args)
{
    return std::make_unique<MegaphoneFx> (args);
}

} // namespace pk::drop
