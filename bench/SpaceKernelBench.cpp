/*
 * Times two block kernels and one offline routine on one second of stereo noise. The reverb and
 * the echo go through runBlocks, which refills the work buffers inside the timed loop and calls
 * the kernel for each block. The region swell reads the whole noise at once and returns its own
 * buffers. The kernels are prepared once, so the tail of one pass runs into the next.
 */
#include "BenchSupport.h"

#include "kernels/EchoDelay.h"
#include "kernels/ReverseSwell.h"
#include "kernels/StereoReverb.h"

#include <algorithm>

namespace
{

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int benchLength = 48000; // one second

// A source that both users hold as const: runBlocks works on copies of it, and BM_RegionSwell
// reads it directly.
struct StereoNoise
{
    std::vector<float> left = pk::bench::makeNoise (benchLength, 1);
    std::vector<float> right = pk::bench::makeNoise (benchLength, 2);
};

// Copies one second of noise into the work buffers and runs `call` over it in 512-sample blocks.
template <typename Call>
void runBlocks (benchmark::State& state, Call&& call)
{
    const StereoNoise source;
    std::vector<float> left (benchLength), right (benchLength);
    for (auto _ : state)
    {
        std::copy (source.left.begin(), source.left.end(), left.begin());
        std::copy (source.right.begin(), source.right.end(), right.begin());
        // The last of the 94 calls gets the remaining 384 samples.
        for (int off = 0; off < benchLength; off += benchBlock)
            call (left.data() + off, right.data() + off, std::min (benchBlock, benchLength - off));
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    pk::bench::reportRealtime (state, double (benchLength) / benchRate);
}

void BM_StereoReverbGated (benchmark::State& state)
{
    pk::drop::StereoReverb reverb;
    reverb.prepare (benchRate);
    // Captured by reference, so the blocks advance the prepared reverb itself.
    runBlocks (state, [&] (float* l, float* r, int n) { reverb.processGated (l, r, n, 0.8f, 2.5f, 0.5f, 20.0f, 0.3f, true); });
}
BENCHMARK (BM_StereoReverbGated)->Unit (benchmark::kMillisecond);

void BM_EchoDelay (benchmark::State& state)
{
    pk::drop::EchoDelay echo;
    echo.prepare (benchRate);
    runBlocks (state, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.375f, 0.45f, 0.8f); });
}
BENCHMARK (BM_EchoDelay)->Unit (benchmark::kMillisecond);

// Offline: the swell of a one-second region (amount 0.5, so about 2 s of lead-in are rendered).
void BM_RegionSwell (benchmark::State& state)
{
    const StereoNoise source;
    for (auto _ : state)
    {
        // The result is created and destroyed in each iteration, so its memory handling is part of
        // the time.
        auto swell = pk::drop::renderRegionSwell (source.left, source.right, 0, benchLength, 0.5f, benchRate, 0.7f, 0.0f, 0.5f);
        benchmark::DoNotOptimize (swell.left.data());
    }
    // Counts the one-second region only; the lead-in adds to the time but not to the audio length,
    // which lowers the figure.
    pk::bench::reportRealtime (state, double (benchLength) / benchRate);
}
BENCHMARK (BM_RegionSwell)->Unit (benchmark::kMillisecond);

} // namespace
