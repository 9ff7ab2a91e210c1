// Speed of the block effects of the kernel-chain, pitch, vocoder and sweep families: one
// second of stereo noise at 48 kHz per iteration, in 512-sample blocks as the renderer and
// the live chain call them.

#include "BenchSupport.h"

#include "document/DropRecords.h"
#include "effects/BlockEffect.h"

#include <algorithm>
#include <vector>

namespace
{

using namespace pk::drop;

constexpr double sampleRate = 48000.0;
constexpr int oneSecond = 48000;
constexpr int blockSize = 512;

void runEffect (benchmark::State& state, ZorpKind kind)
{
    const EffectBlock block = makeEffectBlock (kind);
    auto fx = makeBlockEffect (block, 1.0f, 0, 4 * oneSecond, sampleRate, 120.0f);
    if (fx == nullptr)
    {
        state.SkipWithError ("no effect for this kind");
        return;
    }

    const std::vector<float> noiseLeft = pk::bench::makeNoise (oneSecond, 1);
    const std::vector<float> noiseRight = pk::bench::makeNoise (oneSecond, 2);
    std::vector<float> left (oneSecond), right (oneSecond);
    int position = 0;

    for (auto _ : state)
    {
        std::copy (noiseLeft.begin(), noiseLeft.end(), left.begin());
        std::copy (noiseRight.begin(), noiseRight.end(), right.begin());
        for (int done = 0; done < oneSecond; done += blockSize)
        {
            const int count = std::min (blockSize, oneSecond - done);
            fx->process (left.data() + done, right.data() + done, count, position + done);
        }
        // Walk through the block and on, so position-driven effects see every part of it.
        position = (position + oneSecond) % (8 * oneSecond);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    pk::bench::reportRealtime (state, 1.0);
}

BENCHMARK_CAPTURE (runEffect, polish, ZorpKind::polish)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, pitch, ZorpKind::pitch)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, riser, ZorpKind::riser)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, radio, ZorpKind::radio)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, crush, ZorpKind::crush)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, laser, ZorpKind::laser)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, vocoder, ZorpKind::vocoder)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, filter_sweep, ZorpKind::filter_sweep)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffect, hard_tune, ZorpKind::hard_tune)->Unit (benchmark::kMillisecond);

} // namespace
