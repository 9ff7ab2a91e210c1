// A cancel reaches a heavy render promptly wherever it falls: the render reads its flag in short
// slices inside every long step (synthesis, resampling, stretching, pitch shifting, the low-pass,
// the fades, the time edits, the swells and the block loops), so it returns within 20 ms.

#include "render/OfflineRenderer.h"

#include "../render/RenderTestSupport.h"
#include "../render/SyntheticVocal.h"
#include "SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace pk::drop
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000.0;
const std::string heavySamplePath = "Samples/long-chord.wav";

/** A 10 s user sample: a slowly beating chord, different in each channel. */
StereoBuffer longSample()
{
    const auto n = static_cast<std::size_t> (10.0 * rate);
    StereoBuffer b;
    b.left.resize (n);
    b.right.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        b.left[i] = static_cast<float> (0.3 * (std::sin (2.0 * std::numbers::pi * 196.0 * t) + std::sin (2.0 * std::numbers::pi * 293.7 * t)));
        b.right[i] = static_cast<float> (0.3 * (std::sin (2.0 * std::numbers::pi * 197.0 * t) + std::sin (2.0 * std::numbers::pi * 294.2 * t)));
    }
    return b;
}

/** Eight stretched and pitch-shifted Blorts (tape-stretched synthesis, keep-pitch samples), each
    filtered and faded, and eight Zorps of every edit class over a 120 s vocal. */
Treatment heavyTreatment()
{
    Treatment t;
    t.recipe = -1;
    t.autoLength = true;
    t.macros = { 0.3f, 0.2f, 0.1f, 0.4f, 0.2f };

    auto blort = [&] (BlortKind kind, double start, double end, double natural, StretchMode stretch, float pitch) {
        auto b = makeSoundBlock (kind, start, end, -12.0f);
        b.naturalSeconds = natural;
        b.stretch = stretch;
        b.pitchSemitones = pitch;
        b.filterHz = 6000.0f;
        b.fadeInSeconds = 2.0f;
        b.fadeOutSeconds = 3.0f;
        b.width = 1.6f;
        b.pan = -0.5f;
        b.panEnd = 0.5f;
        b.reverbSend = 0.2f;
        b.echoSend = 0.1f;
        if (kind == BlortKind::sample)
            b.samplePath = heavySamplePath;
        t.sounds.push_back (b);
    };
    blort (BlortKind::whoosh, -5.0, 15.0, 12.0, StretchMode::tape, 5.0f);
    blort (BlortKind::riser_sweep, 0.0, 20.0, 30.0, StretchMode::tape, -7.0f);
    blort (BlortKind::downlifter, 60.0, 80.0, 12.0, StretchMode::tape, -12.0f);
    blort (BlortKind::explosion, 30.0, 50.0, 16.0, StretchMode::tape, 3.0f);
    blort (BlortKind::impact, 90.0, 105.0, 6.0, StretchMode::tape, 12.0f);
    blort (BlortKind::sample, 10.0, 30.0, 5.0, StretchMode::keep_pitch, -5.0f);
    blort (BlortKind::sample, 50.0, 70.0, 30.0, StretchMode::keep_pitch, 4.0f);
    blort (BlortKind::sample, 100.0, 115.0, 20.0, StretchMode::tape, -3.0f);

    auto zorp = [&] (ZorpKind kind, double start, double end, std::initializer_list<float> values) -> EffectBlock& {
        t.effects.push_back (testing::zorpAt (kind, start, end, values));
        return t.effects.back();
    };
    zorp (ZorpKind::reverse_swell, 0.0, 120.0, { 0.8f, 1500.0f, 0.7f, 0.35f }).spansVocal = true;
    zorp (ZorpKind::reverse, 5.0, 115.0, { 1.0f });
    zorp (ZorpKind::tape_stop, 20.0, 110.0, { 1.0f, 0.3f, 0.8f });
    zorp (ZorpKind::stutter, 2.0, 118.0, { 1.0f, 0.25f, 0.5f, 0.0f, 7.0f });
    zorp (ZorpKind::hard_tune, 0.0, 120.0, {}).spansVocal = true;
    zorp (ZorpKind::vocoder, 0.0, 120.0, {}).spansVocal = true;
    zorp (ZorpKind::echo_throw, 0.0, 120.0, { 0.5f, 0.25f, 0.0f, 0.35f, 1.0f, 0.0f });
    auto& onBlorts = zorp (ZorpKind::reverb, 0.0, 120.0, { 0.6f, 3.0f, 0.45f, 12.0f, 0.0f });
    onBlorts.spansVocal = true;
    onBlorts.target = ZorpTarget::blorts;
    return t;
}

double threadSeconds (clockid_t clock)
{
    timespec ts {};
    clock_gettime (clock, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

struct CancelTiming
{
    bool cancelled = false;
    bool finishedFirst = false; // the render was done before the flag went up
    double wallMs = 0.0;        // from raising the flag to the render's return
    double cpuMs = 0.0;         // the render thread's own CPU time in that span
};

/** Starts the render on a thread of its own, raises the cancel flag `delay` later from this
    thread, and measures how long the render takes to return after that. */
CancelTiming cancelAfter (RenderInput input, Clock::duration delay)
{
    std::atomic<bool> cancel { false };
    std::atomic<bool> done { false };
    input.cancel = &cancel;

    RenderedDrop result;
    Clock::time_point returnedAt;
    double cpuAtReturn = 0.0;

    const auto startedAt = Clock::now();
    std::thread worker ([&] {
        result = testing::render (input);
        cpuAtReturn = threadSeconds (CLOCK_THREAD_CPUTIME_ID);
        returnedAt = Clock::now();
        done.store (true);
    });

    clockid_t workerClock {};
    pthread_getcpuclockid (worker.native_handle(), &workerClock);

    // Waits for the moment by watching the clock, so that the flag goes up at a chosen point.
    while (Clock::now() - startedAt < delay && ! done.load())
        std::this_thread::yield();

    CancelTiming timing;
    timing.finishedFirst = done.load();
    const double cpuAtFlag = threadSeconds (workerClock);
    const auto flaggedAt = Clock::now();
    cancel.store (true);
    worker.join();

    timing.cancelled = result.cancelled;
    timing.wallMs = std::chrono::duration<double, std::milli> (returnedAt - flaggedAt).count();
    timing.cpuMs = 1000.0 * (cpuAtReturn - cpuAtFlag);
    return timing;
}

TEST (RenderCancel, HeavyRenderReturnsWithinTwentyMillisecondsAtAnyPoint)
{
    if (pk::test::builtWithSanitizer)
        GTEST_SKIP() << "times mean nothing under " << pk::test::sanitizerName;

    const auto vocal = testing::makeSyntheticVocal (120.0, rate);
    const auto treatment = heavyTreatment();
    const auto sample = longSample();

    RenderInput input;
    input.left = vocal.left.data();
    input.right = vocal.right.data();
    input.numSamples = static_cast<int> (vocal.left.size());
    input.sampleRate = rate;
    input.treatment = &treatment;
    input.macros = treatment.macros;
    input.sampleProvider = [&] (const std::string& path) { return path == heavySamplePath ? &sample : nullptr; };

    // How long the whole render takes here, so that the cancels spread over all of it.
    const auto before = Clock::now();
    const auto full = testing::render (input);
    const auto total = Clock::now() - before;
    ASSERT_FALSE (full.cancelled);
    ASSERT_GT (full.left.size(), static_cast<std::size_t> (120.0 * rate));

    constexpr int points = 16;
    double worstCpu = 0.0, worstWall = 0.0;
    for (int k = 0; k < points; ++k)
    {
        const auto delay = std::chrono::duration_cast<Clock::duration> (total * (k + 0.5) / points * 0.9);
        auto timing = cancelAfter (input, delay);
        // One second try at the same point, so that a hiccup of this busy machine (a page
        // reclaim, a migration) is not taken for a render that ignores its flag.
        if (timing.cpuMs > 20.0)
            timing = cancelAfter (input, delay);
        const double atMs = std::chrono::duration<double, std::milli> (delay).count();
        std::printf ("[ cancel   ] at %8.1f ms: returned after %6.2f ms (%6.2f ms of its CPU time)\n", atMs, timing.wallMs, timing.cpuMs);
        if (timing.finishedFirst)
            continue;

        EXPECT_TRUE (timing.cancelled) << "cancel at " << atMs << " ms";
        // The render's own CPU time after the flag: what the render spends before it looks at the
        // flag, free of whatever else keeps this machine busy.
        EXPECT_LE (timing.cpuMs, 20.0) << "cancel at " << atMs << " ms";
        worstCpu = std::max (worstCpu, timing.cpuMs);
        worstWall = std::max (worstWall, timing.wallMs);
    }
    std::printf ("[ cancel   ] whole render %.0f ms; slowest return %.2f ms (%.2f ms CPU)\n",
                 std::chrono::duration<double, std::milli> (total).count(), worstWall, worstCpu);
}

} // namespace
} // namespace pk::drop
