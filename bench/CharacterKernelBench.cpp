/*
 * Times nine stereo kernels on the same second of seeded noise. Each benchmark gives runKernel a
 * kernel type and a lambda that forwards one block with fixed parameters. runKernel prepares the
 * kernel once, then refills the buffers and processes them block by block in each timed pass. The
 * kernel is not prepared again between passes, so its state runs on. The refill lies inside the
 * timed region and counts towards xRealtime.
 */
#include "BenchSupport.h"

#include "kernels/CharacterKernels.h"
#include "kernels/LookaheadLimiter.h"
#include "kernels/PitchShifter.h"
#include "kernels/ResonantFilter.h"
#include "kernels/StereoWideners.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr double benchRate = 48000.0;
// 48000 is not a multiple of 512: a pass makes 93 full calls and a last one of 384 samples, so
// `run` has to honour its count.
constexpr int blockSize = 512;

/** One second of stereo noise at 48 kHz through `run` (a kernel call for one block), in
    512-sample blocks; the input is restored before every pass so levels stay the same. */
template <typename Kernel, typename Run>
void runKernel (benchmark::State& state, Run run)
{
    const int length = (int) benchRate;
    // Different seeds keep the channels unlike each other; with equal channels the difference
    // between left and right would be zero.
    const auto sourceL = pk::bench::makeNoise ((size_t) length, 1);
    const auto sourceR = pk::bench::makeNoise ((size_t) length, 2);
    std::vector<float> left (sourceL), right (sourceR);

    Kernel kernel;
    kernel.prepare (benchRate);

    for (auto _ : state)
    {
        // The work buffers already have the full size, so the copies allocate nothing in the timed
        // loop.
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        std::copy (sourceR.begin(), sourceR.end(), right.begin());
        for (int start = 0; start < length; start += blockSize)
            run (kernel, left.data() + start, right.data() + start, std::min (blockSize, length - start));
        // These calls make the results count as used, so that the processing cannot be optimised
        // away.
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    // A pass covers 1 s of audio, so one that takes 2 ms reads as 500.
    pk::bench::reportRealtime (state, 1.0);
}

void BM_ResonantFilter (benchmark::State& state)
{
    runKernel<pk::drop::ResonantFilter> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 1500.0f, 4.0f, 0.8f); });
}

void BM_RingModulator (benchmark::State& state)
{
    runKernel<pk::drop::RingModulator> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 440.0f, 0.7f); });
}

void BM_FrequencyShifter (benchmark::State& state)
{
    runKernel<pk::drop::FrequencyShifter> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 220.0f, 0.8f); });
}

void BM_MetalComb (benchmark::State& state)
{
    runKernel<pk::drop::MetalComb> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 300.0f, 0.8f, 0.6f); });
}

void BM_Crusher (benchmark::State& state)
{
    runKernel<pk::drop::Crusher> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 6.0f, 8000.0f, 6.0f, 0.9f); });
}

void BM_MicroDelayWidener (benchmark::State& state)
{
    runKernel<pk::drop::MicroDelayWidener> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 0.5f); });
}

void BM_StereoWidener (benchmark::State& state)
{
    runKernel<pk::drop::StereoWidener> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 0.6f); });
}

void BM_PitchShifter (benchmark::State& state)
{
    runKernel<pk::drop::PitchShifter> (state, [] (auto& k, float* l, float* r, int n) { k.process (l, r, n, 7.0f); });
}

void BM_LookaheadLimiter (benchmark::State& state)
{
    // Noise at ±0.5 scaled by 4 so that the limiter works on most peaks.
    runKernel<pk::drop::LookaheadLimiter> (state, [] (auto& k, float* l, float* r, int n) {
        // The gain acts on freshly restored noise, so it stays at 4 in each pass instead of
        // compounding to 16 in the second. This loop is part of the measured time.
        for (int i = 0; i < n; ++i)
        {
            l[i] *= 4.0f;
            r[i] *= 4.0f;
        }
        k.process (l, r, n, 0.9661f);
    });
}

} // namespace

BENCHMARK (BM_ResonantFilter);
BENCHMARK (BM_RingModulator);
BENCHMARK (BM_FrequencyShifter);
BENCHMARK (BM_MetalComb);
BENCHMARK (BM_Crusher);
BENCHMARK (BM_MicroDelayWidener);
BENCHMARK (BM_StereoWidener);
BENCHMARK (BM_PitchShifter);
BENCHMARK (BM_LookaheadLimiter);
