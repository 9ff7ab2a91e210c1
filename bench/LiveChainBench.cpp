/*
 * Times a live chain of eight effects on one second of voiced signal, once with 64-sample and once
 * with 128-sample blocks. eightLiveZorps lists the effects, buildLiveZorpChain turns them into a
 * chain, and the handover, prepared first, installs it and processes each block. The chain is
 * built once, so its state runs on through all iterations.
 */
#include "BenchSupport.h"

#include "live/LiveZorpChain.h"
#include "live/LiveZorpChainHandover.h"

#include <vector>

namespace
{
/** Eight Zorps that all qualify for the live chain, across every stage. */
pk::drop::Treatment eightLiveZorps()
{
    using pk::drop::ZorpKind;
    pk::drop::Treatment t;
    t.recipe = -1;
    for (auto kind : { ZorpKind::polish, ZorpKind::hard_tune, ZorpKind::radio, ZorpKind::vocoder,
                       ZorpKind::doubler, ZorpKind::filter_sweep, ZorpKind::echo_throw, ZorpKind::reverb })
        t.effects.push_back (pk::drop::makeEffectBlock (kind));
    return t;
}

/** The chain over one second of voice in blocks of state.range(0) samples; the share of one core
    it needs in real time is 100 % / xRealtime. */
void liveZorpChainOfEight (benchmark::State& state)
{
    constexpr double sr = 48000.0;
    const int block = static_cast<int> (state.range (0));
    const auto input = pk::bench::makeVoiced (sr, 1.0, 140.0);
    const std::array<float, pk::drop::numMacros> macros { 0.0f, 0.0f, 0.0f, 0.3f, 0.08f };

    pk::drop::LiveZorpChainHandover handover;
    handover.prepare (sr, block);
    handover.installNow (pk::drop::buildLiveZorpChain (eightLiveZorps(), macros, 3.0, sr, 120.0f));
    // A chain with fewer entries would do less work and look faster than it is, so the run stops
    // here. The null test must come first because the count is read through the pointer.
    if (handover.getCurrent() == nullptr || handover.getCurrent()->getNumEntries() != 8)
    {
        state.SkipWithError ("the chain does not hold eight Zorps");
        return;
    }

    std::vector<float> left ((size_t) block), right ((size_t) block);
    for (auto _ : state)
    {
        // Runs whole blocks only. Both registered sizes divide 48000 exactly: 750 blocks of 64 or
        // 375 of 128.
        for (size_t start = 0; start + block <= input.size(); start += block)
        {
            std::copy_n (input.begin() + (long) start, block, left.begin());
            std::copy_n (input.begin() + (long) start, block, right.begin());
            handover.process (left.data(), right.data(), block);
        }
        benchmark::DoNotOptimize (left.data());
    }
    // The integer division comes first to count only the samples processed. A block of 512 would
    // give 93 × 512 = 47616 samples, or 0.992 s.
    const double seconds = (double) (input.size() / (size_t) block * (size_t) block) / sr;
    pk::bench::reportRealtime (state, seconds);
}
}

BENCHMARK (liveZorpChainOfEight)->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);
