// "roaring_20s": an old shellac record. The stereo image narrows, a gramophone tone chain
// (band limits, a 1.7 kHz horn peak, soft drive) colours the voice, wow and flutter bend its
// pitch, and crackle, pops and hiss ride on top. The noise is seeded from the block's first
// sample, and one pop of fixed size lands at the same place on every turn of the record.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"
#include "kernels/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pk::drop
{
namespace
{

/** The parameters of "roaring_20s", in the order of its catalogue row. */
namespace param
{
// The values index the block's parameter array directly, so reordering them changes which setting
// each field reads.
enum Roaring20s : std::size_t
{
    amount,
    crackle,
    pops,
    hiss,
    wobble,
    gramophone,
};
} // namespace param

// Voice and surface noise meet only at the output sum, so the noise is neither coloured by the
// horn nor bent by the wobble. Both channels draw from one generator, so the order and number of
// draws shape the sound.
class Roaring20sFx final : public BlockEffect
{
public:
    explicit Roaring20sFx (const detail::EffectArgs& args)
        : first (args.firstSample)
    {
        const auto& p = args.block.params;
        const double sr = args.sampleRate;
        const float srf = (float) sr;

        crackle = fxrules::bounded (p[param::crackle], 0.0f, 1.0f);
        pops = fxrules::bounded (p[param::pops], 0.0f, 1.0f);
        hiss = fxrules::bounded (p[param::hiss], 0.0f, 1.0f);
        wobble = fxrules::bounded (p[param::wobble], 0.0f, 1.0f);
        gramophone = fxrules::bounded (p[param::gramophone], 0.0f, 1.0f);

        for (auto* ch : { &leftChannel, &rightChannel })
        {
            ch->highPass.init (sr);
            // The band closes in as gramophone rises: the low limit goes from 25 to 330 Hz, the
            // high limit from 18000 to 3600 Hz.
            ch->highPass.setup (fxrules::lowerBound (25.0f + 305.0f * gramophone, 10.0f), 0.75f);
            ch->lowPass.init (sr);
            ch->lowPass.setup (fxrules::lowerBound (18000.0f - 14400.0f * gramophone, 10.0f), 0.9f);
            ch->horn.set (BiquadType::peaking, sr, 1700.0, 1.1, 5.0 * (double) gramophone);
            ch->hissFilter.init (sr);
            // The cap keeps the centre below half the sample rate: at 8000 Hz it is 3600 instead
            // of 5500.
            ch->hissFilter.setup (fxrules::upperBound (0.45f * srf, 5500.0f), 0.45f);
            ch->crackleFilter.init (sr);
            ch->crackleFilter.setup (fxrules::upperBound (0.45f * srf, 2500.0f), 0.6f);
            // Must exceed the longest wobble read: at 48 kHz that is about 195 samples, against a
            // length of about 488.
            ch->line.prepare (8 + fxrules::truncSamples (0.01, sr, 1 << 28));
        }

        drive = 1.0f + 2.5f * gramophone;
        wowDepth = 0.0018f * wobble * srf;
        flutterDepth = 0.00022f * wobble * srf;
        // Radians per sample: about 1.3 wow cycles a second, one per turn at 78 turns a minute,
        // and about 6.7 flutter cycles.
        wowIncrement = 8.16814f / srf;
        flutterIncrement = 42.09734f / srf;

        // Chance of a new event at each sample: full crackle averages 60 a second, full pops 1.5
        // random ones.
        crackleRate = 60.0f * crackle / srf;
        popRate = 1.5f * pops / srf;

        // Samples in one turn, 36923 at 48 kHz. The product is already in samples, hence the rate
        // of 1; the floor of 1 keeps the wrap length above zero.
        turn = fxrules::lowerBound (fxrules::truncSamples (sr * 60.0 / 78.0, 1.0), 1);
        crackleDecay = std::exp (-1.0f / (0.00025f * srf));
        popDecay = std::exp (-1.0f / (0.0016f * srf));

        noise.seed ((std::uint32_t) first ^ 0x1920F00Du);
        const double u = noise.uniform();
        // The minimum keeps the place within 0 to turn - 1, where the wrapped position can meet
        // it.
        scratchPlace = std::min ((std::int64_t) (u * (double) turn), (std::int64_t) turn - 1);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        fxrules::sanitiseBlock (left, right, numSamples);

        const float g = gramophone;
        const std::int64_t start = fxrules::offsetFrom (position, first);

        for (int i = 0; i < numSamples; ++i)
        {
            // Without gramophone the narrowing is the identity; taking the input as it is
            // spares the rounding of the mid/side round trip.
            float l = left[i];
            float r = right[i];
            if (g > 0.0f)
            {
                const float mid = (l + r) / 2.0f;
                // Full gramophone leaves a tenth of the side signal: left 1 and right 0 become
                // 0.55 and 0.45.
                const float side = (l - r) / 2.0f * (1.0f - 0.9f * g);
                l = mid + side;
                r = mid - side;
            }

            if (g > 0.0f)
            {
                l = tone (leftChannel, l);
                r = tone (rightChannel, r);
            }

            if (wobble > 0.0f)
            {
                wowPhase += wowIncrement;
                if (wowPhase > twoPi<float>)
                    wowPhase -= twoPi<float>;
                flutterPhase += flutterIncrement;
                if (flutterPhase > twoPi<float>)
                    flutterPhase -= twoPi<float>;

                // The moving delay bends the pitch. Since 1 + sin is never negative, the delay
                // stays at 1 sample or more; sharing it keeps both channels in step.
                const float d = 1.0f + wowDepth * (1.0f + std::sin (wowPhase)) + flutterDepth * (1.0f + std::sin (flutterPhase));
                leftChannel.line.write (l);
                rightChannel.line.write (r);
                l = leftChannel.line.readLinear (d);
                r = rightChannel.line.readLinear (d);
            }

            // The setting is tested first, so without crackle no random number is drawn here.
            if (crackle > 0.0f && noise.uniform() < crackleRate)
            {
                const float sign = noise.uniform() >= 0.5f ? 1.0f : -1.0f;
                const float amp = std::sqrt (crackle) * (0.08f + 0.3f * noise.uniform()) * sign;
                const float split = 0.6f * noise.uniform();
                // One side gets the full amplitude at either extreme: split 0 gives 1 and 0.4,
                // split 0.6 gives 0.4 and 1. Adding lets crackles overlap.
                crackleLeft += (1.0f - split) * amp;
                crackleRight += (split + 0.4f) * amp;
            }

            if (pops > 0.0f)
            {
                float amplitude = 0.0f;
                // Tested before the random pop, so the recurring one needs no luck and depends on
                // the timeline, not on how the audio is cut into blocks.
                if (fxrules::phaseIn (start + i, (std::int64_t) turn) == scratchPlace)
                    amplitude = 0.22f;
                else if (noise.uniform() < popRate)
                    amplitude = 0.12f + 0.2f * noise.uniform();

                if (amplitude > 0.0f)
                {
                    popLeft += amplitude * pops;
                    popRight += (0.7f + 0.3f * noise.uniform()) * amplitude * pops;
                }
            }

            // Left before right: swapping the calls would hand each channel the other's random
            // numbers.
            const float noiseLeft = surface (leftChannel, crackleLeft, popLeft);
            const float noiseRight = surface (rightChannel, crackleRight, popRight);

            left[i] = l + noiseLeft;
            right[i] = r + noiseRight;
        }
    }

private:
    // Filters and delay lines carry state between samples, so each side needs its own set.
    struct Channel
    {
        StateVariableFilter highPass, lowPass;
        Biquad horn;
        StateVariableFilter hissFilter, crackleFilter;
        DelayLine line;
    };

    float tone (Channel& ch, float x) noexcept
    {
        const float y = ch.horn.process (ch.lowPass.tickLow (ch.highPass.tickHigh (x)));
        // Dividing by the drive keeps quiet input near its level, while peaks stay under 1 /
        // drive, about 0.29 at full gramophone.
        return std::tanh (drive * y) / drive;
    }

    // One channel's record-surface noise; its envelopes decay after the sample.
    float surface (Channel& ch, float& crackleEnvelope, float& popEnvelope) noexcept
    {
        // Crackle is noise shaped by its envelope; a pop is the bare decaying envelope itself.
        float out = 0.0f;
        if (crackle > 0.0f)
            out = ch.crackleFilter.tickHigh ((2.0f * noise.uniform() - 1.0f) * crackleEnvelope);
        if (pops > 0.0f)
            out += popEnvelope;
        if (hiss > 0.0f)
            out += 0.03f * hiss * ch.hissFilter.tickBand (2.0f * noise.uniform() - 1.0f);
        // Decaying after use lets a new event sound at full height on its first sample.
        crackleEnvelope *= crackleDecay;
        popEnvelope *= popDecay;
        return out;
    }

    int first = 0;
    float crackle = 0.0f, pops = 0.0f, hiss = 0.0f, wobble = 0.0f, gramophone = 0.0f;
    Channel leftChannel, rightChannel;
    float drive = 1.0f;
    float wowDepth = 0.0f, flutterDepth = 0.0f;
    float wowIncrement = 0.0f, flutterIncrement = 0.0f;
    float wowPhase = 0.0f, flutterPhase = 0.0f;
    float crackleRate = 0.0f, popRate = 0.0f;
    int turn = 1;
    std::int64_t scratchPlace = 0;
    float crackleDecay = 0.0f, popDecay = 0.0f;
    // Kept between calls, so a crackle or pop can ring on into the next block.
    float crackleLeft = 0.0f, crackleRight = 0.0f, popLeft = 0.0f, popRight = 0.0f;
    NoiseGenerator noise;
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeRoaring20sFx (const EffectArgs& args)
{
    return std::make_unique<Roaring20sFx> (args);
}

} // namespace pk::drop
