// "ghost": a pitched, breathy double of the voice in a long reverb. The voice is shifted up,
// high-passed, and given a breath of band-passed noise that follows its level; the output is
// the reverb of that ghost voice plus a little of the ghost voice itself.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"
#include "kernels/PitchShifter.h"
#include "kernels/StereoReverb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace pk::drop
{
namespace
{

// Bounds the parameters and tunes the filters once at construction, then works through audio in
// chunks small enough for two fixed scratch arrays. Each chunk is copied to scratch, shifted
// there, and turned into the ghost voice, which goes back to the caller's buffers for the reverb
// while scratch keeps the unreverbed copy for the final subtraction. Shifter, filters, envelope,
// noise and reverb carry their state from chunk to chunk, so chunks must run in time order.
constexpr int scratchSize = 512;

/** The parameters of "ghost", in the order of its catalogue row. */
namespace param
{
enum Ghost : std::size_t
{
    amount,
    pitchSt,
    air,
    decayS,
};
} // namespace param

class GhostFx final : public BlockEffect
{
public:
    explicit GhostFx (const detail::EffectArgs& args)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;

        // A NaN parameter ends at its lower bound: pitch 0, air 0, decay 0.5.
        pitch = fxrules::bounded (p[param::pitchSt], 0.0f, 24.0f);
        air = fxrules::bounded (p[param::air], 0.0f, 1.0f);
        decay = fxrules::bounded (p[param::decayS], 0.5f, 8.0f);

        shifter.prepare (sr);
        reverb.prepare (sr);

        for (auto* f : { &highPassLeft, &highPassRight })
        {
            f->init (sr);
            // More air thins the voice: the cutoff runs from 150 Hz at air 0 to 1200 Hz at 1, and
            // 0.6 gives 780 Hz.
            f->setup (fxrules::lowerBound (150.0f + 1050.0f * air, 10.0f), 0.7f);
        }
        for (auto* f : { &breathLeft, &breathRight })
        {
            f->init (sr);
            // The band centre is 6000 Hz, or 0.45 of the sample rate when that is lower, which
            // keeps it under Nyquist: 3600 Hz at a rate of 8000.
            f->setup (fxrules::upperBound (0.45f * (float) sr, 6000.0f), 0.8f);
        }

        // The fixed seed gives every instance the same noise sequence, so renders repeat.
        noise.seed (0x6405Fu);
        envelopeCoefficient = 1.0f - std::exp (-1.0f / (0.01f * (float) sr));
        holdSamples = fxrules::truncSamples (0.5, sr);
    }

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        // A call of 1200 samples runs as 512, 512 and 176.
        for (int done = 0; done < numSamples; done += scratchSize)
            processChunk (left + done, right + done, std::min (scratchSize, numSamples - done));
    }

    int silenceHoldSamples() const noexcept override { return holdSamples; }

private:
    void processChunk (float* left, float* right, int n) noexcept
    {
        fxrules::sanitiseBlock (left, right, n);
        std::copy (left, left + n, ghostLeft.begin());
        std::copy (right, right + n, ghostRight.begin());

        shifter.process (ghostLeft.data(), ghostRight.data(), n, pitch);

        const float breathScale = 3.0f * air;
        for (int i = 0; i < n; ++i)
        {
            const float l = ghostLeft[(size_t) i];
            const float r = ghostRight[(size_t) i];
            // The level is taken from the shifted voice before the high-pass, as a 10 ms one-pole
            // average of both channels.
            envelope += envelopeCoefficient * ((std::abs (l) + std::abs (r)) / 2.0f - envelope);
            const float breath = breathScale * envelope;

            // Both channels draw in turn from one generator, so their breaths differ; swapping the
            // draws changes the output.
            const float nl = breathLeft.tickBand (noise.bipolar());
            ghostLeft[(size_t) i] = highPassLeft.tickHigh (l) + breath * nl;
            const float nr = breathRight.tickBand (noise.bipolar());
            ghostRight[(size_t) i] = highPassRight.tickHigh (r) + breath * nr;
        }

        std::copy (ghostLeft.begin(), ghostLeft.begin() + n, left);
        std::copy (ghostRight.begin(), ghostRight.begin() + n, right);

        reverb.processGated (left, right, n, 1.0f, decay, 0.75f, 30.0f, 0.0f, true);

        for (int i = 0; i < n; ++i)
        {
            // With the ghost voice at full level in the reverb's output, this leaves 0.35 of it.
            left[i] -= 0.65f * ghostLeft[(size_t) i];
            right[i] -= 0.65f * ghostRight[(size_t) i];
        }
    }

    float pitch = 12.0f, air = 0.6f, decay = 4.0f;
    PitchShifter shifter;
    StereoReverb reverb;
    StateVariableFilter highPassLeft, highPassRight, breathLeft, breathRight;
    NoiseGenerator noise;
    float envelope = 0.0f;
    float envelopeCoefficient = 0.0f;
    int holdSamples = 0;
    std::array<float, scratchSize> ghostLeft {}, ghostRight {};
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeGhostFx (const EffectArgs& args)
{
    return std::make_unique<GhostFx> (args);
}

} // namespace pk::drop
