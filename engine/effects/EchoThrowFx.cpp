// "echo_throw": echoes of the block thrown out after it. The output is the echoes alone; once
// the block has ended, the feedback shrinks linearly to nothing over the fade-out so that the
// tail dies away on its own.

#include "effects/EffectClasses.h"
#include "effects/EffectRules.h"
#include "kernels/EchoDelay.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace pk::drop
{
namespace
{

constexpr int scratchSize = 512;

/** The parameters of "echo_throw", in the order of its catalogue row. */
namespace param
{
enum EchoThrow : std::size_t
{
    amount,
    timeS,
    slapMs,
    feedback,
    tailS,
    syncBeats,
};
} // namespace param

class EchoThrowFx final : public BlockEffect
{
public:
    explicit EchoThrowFx (const detail::EffectArgs& args)
        : end (args.endSample)
    {
        const auto& p = args.block.params;
        const float slapMs = p[param::slapMs];
        const float syncBeats = p[param::syncBeats];

        if (slapMs > 0.0f)
            timeSeconds = slapMs * 0.001f;
        else if (syncBeats > 0.0f)
            timeSeconds = std::min (2.0f, syncBeats * 60.0f / args.tempo);
        else
            timeSeconds = p[param::timeS];

        feedback = p[param::feedback];
        fadeLength = fxrules::lowerBound ((double) p[param::tailS] * args.sampleRate, 1.0);
        holdSamples = fxrules::truncSamples (2.6, args.sampleRate);

        echo.prepare (args.sampleRate);
    }

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        // Calls longer than the scratch arrays run as several; each takes the fade at its own start.
        for (int done = 0; done < numSamples; done += scratchSize)
            processChunk (left + done, right + done, std::min (scratchSize, numSamples - done),
                          (std::int64_t) position + done);
    }

    int silenceHoldSamples() const noexcept override { return holdSamples; }

private:
    void processChunk (float* left, float* right, int n, std::int64_t position) noexcept
    {
        const std::int64_t past = position - (std::int64_t) end;
        const double fade = past <= 0 ? 1.0 : fxrules::lowerBound (1.0 - (double) past / fadeLength, 0.0);

        fxrules::sanitiseBlock (left, right, n);
        std::copy (left, left + n, dryLeft.begin());
        std::copy (right, right + n, dryRight.begin());

        echo.process (left, right, n, timeSeconds, (float) fade * feedback, 1.0f);

        for (int i = 0; i < n; ++i)
        {
            left[i] -= dryLeft[(size_t) i];
            right[i] -= dryRight[(size_t) i];
        }
    }

    int end = 0;
    float timeSeconds = 0.25f;
    float feedback = 0.0f;
    double fadeLength = 1.0;
    int holdSamples = 0;
    EchoDelay echo;
    std::array<float, scratchSize> dryLeft {}, dryRight {};
};

} // namespace

std::unique_ptr<BlockEffect> detail::makeEchoThrowFx (const EffectArgs& args)
{
    return std::make_unique<EchoThrowFx> (args);
}

} // namespace pk::drop
