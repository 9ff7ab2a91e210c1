// One second of stereo noise at 48 kHz through each of the voice, modulation and tail
// effects in 512-sample blocks, at their catalogue defaults (the megaphone with its room on).

#include "BenchSupport.h"

#include "document/DropRecords.h"
#include "effects/EffectClasses.h"

#include <algorithm>
#include <vector>

namespace
{

using pk::drop::ZorpKind;
using Maker = std::unique_ptr<pk::drop::BlockEffect> (*) (const pk::drop::detail::EffectArgs&);

// Builds one effect by calling its maker directly, then times it on one second of noise. `kind`
// selects the default parameters and `maker` the effect that receives them, so a registration has
// to pass a matching pair.
void VoiceAndTailEffect (benchmark::State& state, ZorpKind kind, Maker maker)
{
    constexpr double sampleRate = 48000.0;
    constexpr int length = 48000;
    constexpr int blockSize = 512;

    pk::drop::EffectBlock block = pk::drop::makeEffectBlock (kind);
    // Changed before the effect is made, so that the maker already sees the value.
    if (kind == ZorpKind::megaphone)
        block.params[2] = 0.5f;
    // block and args are declared before fx and so outlive it, which keeps them valid for as long
    // as the effect exists.
    const pk::drop::detail::EffectArgs args { block, 1.0f, 0, length, sampleRate, 120.0f };
    // Made once, outside the timing; the effect's state, such as a tail, carries over into later
    // iterations.
    auto fx = maker (args);

    const auto sourceLeft = pk::bench::makeNoise (length, 1u);
    const auto sourceRight = pk::bench::makeNoise (length, 2u);
    // Sized here so that the assignments in the loop reuse this storage.
    std::vector<float> left (length), right (length);

    for (auto _ : state)
    {
        left = sourceLeft;
        right = sourceRight;
        // The position runs from 0 to 47616 in steps of 512 and starts again at 0 in each
        // iteration, so every pass covers the same stretch while the effect itself is not reset.
        for (int done = 0; done < length; done += blockSize)
            fx->process (left.data() + done, right.data() + done, std::min (blockSize, length - done), done);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    pk::bench::reportRealtime (state, (double) length / sampleRate);
}

} // namespace

// The second argument only names the run; the kind and the maker after it are passed to the
// function behind the state.
BENCHMARK_CAPTURE (VoiceAndTailEffect, beef, ZorpKind::beef, pk::drop::detail::makeBeefFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, megaphone, ZorpKind::megaphone, pk::drop::detail::makeMegaphoneFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, roaring_20s, ZorpKind::roaring_20s, pk::drop::detail::makeRoaring20sFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, doubler, ZorpKind::doubler, pk::drop::detail::makeDoublerFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, jet, ZorpKind::jet, pk::drop::detail::makeJetFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, spin, ZorpKind::spin, pk::drop::detail::makeSpinFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, pump, ZorpKind::pump, pk::drop::detail::makePumpFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, echo_throw, ZorpKind::echo_throw, pk::drop::detail::makeEchoThrowFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, reverb, ZorpKind::reverb, pk::drop::detail::makeReverbFx)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (VoiceAndTailEffect, ghost, ZorpKind::ghost, pk::drop::detail::makeGhostFx)->Unit (benchmark::kMillisecond);
