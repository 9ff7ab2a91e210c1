// Cost of the shared DSP kernels: each runs over one second of stereo noise at 48 kHz in
// blocks of 512 samples, the way the effects and the live voice call them.

#include "BenchSupport.h"

#include "kernels/Dynamics.h"
#include "kernels/Filters.h"

#include <algorithm>
#include <vector>

namespace
{

using namespace pk::drop;

constexpr double sampleRate = 48000.0;
constexpr int length = 48000;
constexpr int blockSize = 512;

// Holds the noise twice: a source pair that stays as generated and a working pair that the blocks
// overwrite in place. Each benchmark creates its own instance and passes its per-block work to run
// as a lambda. Kernels are declared outside that lambda, so their state carries on from block to
// block and from pass to pass.
struct StereoNoise
{
    std::vector<float> sourceLeft = pk::bench::makeNoise (length, 1);
    std::vector<float> sourceRight = pk::bench::makeNoise (length, 2);
    // Members are initialised in the order of their declaration, so the sources must stay above
    // these copies.
    std::vector<float> left = sourceLeft, right = sourceRight;

    /** Restores the noise (outside the timed region) and runs `block` over it in 512-sample blocks. */
    template <typename Block>
    void run (benchmark::State& state, Block&& block)
    {
        for (auto _ : state)
        {
            // Timing stops once per pass, not once per block, so the overhead of pausing is not
            // repeated for the 94 block calls. The assignments reuse the existing storage because
            // the sizes match.
            state.PauseTiming();
            left = sourceLeft;
            right = sourceRight;
            state.ResumeTiming();

            for (int start = 0; start < length; start += blockSize)
                block (left.data() + start, right.data() + start, std::min (blockSize, length - start));
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
        // 48000 samples at 48 kHz give 1.0 s; deriving it keeps the counter right if length
        // changes.
        pk::bench::reportRealtime (state, (double) length / sampleRate);
    }
};

// The input is finite and within ±0.5, so no NaN or infinity reaches sanitiseSample here.
void BM_Sanitise (benchmark::State& state)
{
    StereoNoise noise;
    noise.run (state, [] (float* l, float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            l[i] = sanitiseSample (l[i]);
            r[i] = sanitiseSample (r[i]);
        }
    });
}
BENCHMARK (BM_Sanitise);

void BM_NoiseGenerator (benchmark::State& state)
{
    StereoNoise noise;
    // Each channel has its own generator and seed, so drawing for one does not advance the other.
    // Adding the values to the buffer also makes them part of the result, which keeps the calls
    // from being removed.
    NoiseGenerator gen[2];
    gen[0].seed (0x7e57ed01);
    gen[1].seed (0x51a9c0de);
    noise.run (state, [&] (float* l, float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            l[i] += 0.1f * gen[0].bipolar();
            r[i] += 0.1f * gen[1].bipolar();
        }
    });
}
BENCHMARK (BM_NoiseGenerator);

void BM_OnePoleSmoother (benchmark::State& state)
{
    StereoNoise noise;
    OnePoleSmoother gain;
    gain.setTime (20.0f, sampleRate);
    // The first block flips this to 1, the next to 0, and so on. A pass has 94 blocks, an even
    // number, so each pass begins with the same target of 1.
    float target = 0.0f;
    noise.run (state, [&] (float* l, float* r, int n) {
        target = 1.0f - target; // a new target every block keeps the smoother moving
        for (int i = 0; i < n; ++i)
        {
            // One step per frame serves both channels; a step per channel would advance the
            // smoother twice as fast and give left and right different gains.
            const float g = gain.step (target);
            l[i] *= g;
            r[i] *= g;
        }
    });
}
BENCHMARK (BM_OnePoleSmoother);

void BM_DelayLineLinear (benchmark::State& state)
{
    StereoNoise noise;
    DelayLine line[2];
    // 0.05 s is 2400 samples. The longest delay read is just over 2000 × 1.1 = 2200, which leaves
    // room for the neighbouring samples that interpolation needs.
    for (auto& d : line)
        d.prepare ((int) (0.05 * sampleRate));
    float delay = 100.0f;
    noise.run (state, [&] (float* l, float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            // The tiny step gives fractional delays, so the interpolation has real work to do.
            // From 100 to 2000 takes about 146,000 samples, so one sweep runs across roughly three
            // passes before it starts again.
            delay = delay < 2000.0f ? delay + 0.013f : 100.0f;
            // The input must enter the line before the read, because the read result overwrites
            // the same buffer element.
            line[0].write (l[i]);
            line[1].write (r[i]);
            l[i] = line[0].readLinear (delay);
            r[i] = line[1].readLinear (delay * 1.1f);
        }
    });
}
BENCHMARK (BM_DelayLineLinear);

void BM_DelayLineCubic (benchmark::State& state)
{
    StereoNoise noise;
    DelayLine line[2];
    for (auto& d : line)
        d.prepare ((int) (0.05 * sampleRate));
    // The same sweep as in BM_DelayLineLinear, kept in double, so the two benchmarks differ mainly
    // in the interpolated read.
    double delay = 100.0;
    noise.run (state, [&] (float* l, float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            delay = delay < 2000.0 ? delay + 0.013 : 100.0;
            line[0].write (l[i]);
            line[1].write (r[i]);
            l[i] = line[0].readCubic (delay);
            r[i] = line[1].readCubic (delay * 1.1);
        }
    });
}
BENCHMARK (BM_DelayLineCubic);

void BM_StateVariableFilter (benchmark::State& state)
{
    StereoNoise noise;
    StateVariableFilter svf[2];
    for (auto& f : svf)
    {
        f.init (sampleRate);
        // The setup is done once before the loop, so only the per-sample ticks are timed;
        // BM_StateVariableFilterSweep adds the cost of repeated setups.
        f.setup (1200.0f, 0.9f);
    }
    noise.run (state, [&] (float* l, float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            l[i] = svf[0].tickLow (l[i]);
            r[i] = svf[1].tickLow (r[i]);
        }
    });
}
BENCHMARK (BM_StateVariableFilter);

void BM_StateVariableFilterSweep (benchmark::State& state)
{
    // Coefficients recomputed every 32 samples, as the sweeping effects do.
    StereoNoise noise;
    StateVariableFilter svf[2];
    for (auto& f : svf)
        f.init (sampleRate);
    float cutoff = 200.0f;
    noise.run (state, [&] (float* l, float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            // True at i = 0, 32, 64 and so on, which is 16 times in a 512-sample block and 12
            // times in the last one of 384. Both sizes are multiples of 32, so the spacing stays
            // even across block borders although i restarts.
            if ((i & 31) == 0)
            {
                // Each update raises the cutoff by 1 %, so 200 to 12000 takes about 412 updates,
                // or 0.27 s of audio. The test comes before the multiplication, so the value can
                // end slightly above 12000 but stays below 12120.
                cutoff = cutoff < 12000.0f ? cutoff * 1.01f : 200.0f;
                svf[0].setup (cutoff, 2.0f);
                svf[1].setup (cutoff, 2.0f);
            }
            l[i] = svf[0].tickBand (l[i]);
            r[i] = svf[1].tickBand (r[i]);
        }
    });
}
BENCHMARK (BM_StateVariableFilterSweep);

void BM_Biquad (benchmark::State& state)
{
    StereoNoise noise;
    Biquad b[2];
    // One filter per channel, since each keeps the history of its own signal; the coefficients are
    // set once, outside the timing.
    for (auto& q : b)
        q.set (BiquadType::peaking, sampleRate, 2500.0, 0.8, 4.0);
    noise.run (state, [&] (float* l, float* r, int n) {
        for (int i = 0; i < n; ++i)
        {
            l[i] = b[0].process (l[i]);
            r[i] = b[1].process (r[i]);
        }
    });
}
BENCHMARK (BM_Biquad);

// One object handles both channels. The values given to set never change, so the figure covers
// repeated settings, not moving ones.
void BM_EqChain (benchmark::State& state)
{
    StereoNoise noise;
    EqChain eq;
    eq.prepare (sampleRate);
    noise.run (state, [&] (float* l, float* r, int n) {
        // Settings arrive with every block, as the live voice passes them.
        eq.set ({ 90.0f, 12000.0f, 150.0f, 2.0f, 900.0f, -2.0f, 3500.0f, 3.0f, 2.5f });
        eq.process (l, r, n);
    });
}
BENCHMARK (BM_EqChain);

// The settings travel with each process call, so whatever the compressor derives from them per
// block is included in the time.
void BM_Compressor (benchmark::State& state)
{
    StereoNoise noise;
    Compressor c;
    c.prepare (sampleRate);
    noise.run (state, [&] (float* l, float* r, int n) { c.process (l, r, n, -18.0f, 3.0f, 5.0f, 80.0f, 4.0f); });
}
BENCHMARK (BM_Compressor);

// The object is captured by reference, so its state continues through the blocks instead of
// starting afresh with each call.
void BM_DeEsser (benchmark::State& state)
{
    StereoNoise noise;
    DeEsser d;
    d.prepare (sampleRate);
    noise.run (state, [&] (float* l, float* r, int n) { d.process (l, r, n, 0.7f); });
}
BENCHMARK (BM_DeEsser);

} // namespace
