// Speed of the offline sound routines: Blort synthesis, the time edits and fitToLength.

#include "BenchSupport.h"

#include "offline/BlortSynthesis.h"
#include "offline/TimeEdits.h"
#include "offline/TimeStretch.h"

#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;

void BM_SynthesiseBlort (benchmark::State& state)
{
    const auto kind = static_cast<pk::drop::BlortKind> (state.range (0));
    state.SetLabel (pk::drop::blortKindId (kind));
    // Declared outside the loop so that later iterations can reuse the storage of the first.
    std::vector<float> left, right;
    for (auto _ : state)
    {
        pk::drop::synthesiseBlort (kind, 2.0, sampleRate, left, right);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    // Matches the 2.0 s asked of synthesiseBlort; the two must change together.
    pk::bench::reportRealtime (state, 2.0);
}
// Both ends of the range are included, so this registers seven runs, for the values 0 to 6.
BENCHMARK (BM_SynthesiseBlort)->DenseRange (0, 6)->Unit (benchmark::kMillisecond);

// The values index `names` in BM_TimeEdit and match its registered range of 0 to 4. A new edit
// needs an entry in both, and a case in the switch.
enum EditKind
{
    stutter,
    tapeStop,
    reverse,
    rewind,
    scratch
};

void BM_TimeEdit (benchmark::State& state)
{
    static const char* const names[] = { "stutter", "tape_stop", "reverse", "rewind", "scratch" };
    const auto edit = static_cast<EditKind> (state.range (0));
    state.SetLabel (names[edit]);

    // A 2 s edit in the middle of a 3 s track, so that the rewind has audio to run back over.
    const int length = static_cast<int> (3.0 * sampleRate);
    // The edit spans samples 24000 to 120000 of 144000, which leaves half a second of track on
    // either side.
    const int start = static_cast<int> (0.5 * sampleRate);
    const int end = start + static_cast<int> (2.0 * sampleRate);
    // The tracks are filled once, so each iteration starts from whatever the previous one left in
    // them.
    auto left = pk::bench::makeNoise (static_cast<std::size_t> (length), 1);
    auto right = pk::bench::makeNoise (static_cast<std::size_t> (length), 2);

    for (auto _ : state)
    {
        // The choice is made inside the timed loop, but it is a single branch against an edit of
        // 96,000 samples per channel.
        switch (edit)
        {
            case stutter: pk::drop::stutterEdit (left, right, start, end, 0.8f, 120.0f, 0.25f, 0x51A9C0DE, sampleRate, 0.4f, 0); break;
            case tapeStop: pk::drop::tapeStopEdit (left, right, start, end, 0.05f, sampleRate); break;
            case reverse: pk::drop::reverseEdit (left, right, start, end, 1.0f, sampleRate); break;
            case rewind: pk::drop::rewindEdit (left, right, start, end, 1.0f, 3.0f, 0.6f, sampleRate); break;
            case scratch: pk::drop::scratchEdit (left, right, start, end, 1.0f, 120.0f, 2.0f, 0.15f, 0.5f, sampleRate); break;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    // Counts the 2 s that are edited, not the 3 s of the track.
    pk::bench::reportRealtime (state, 2.0);
}
BENCHMARK (BM_TimeEdit)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);

void BM_FitToLength (benchmark::State& state)
{
    // A 3 s stereo sample fitted to 4.5 s with its pitch kept; measured against the 3 s of source.
    const auto left = pk::bench::makeNoise (static_cast<std::size_t> (3.0 * sampleRate), 3);
    const auto right = pk::bench::makeNoise (static_cast<std::size_t> (3.0 * sampleRate), 4);
    // 216,000 samples from a source of 144,000, a stretch by 1.5.
    const int target = static_cast<int> (4.5 * sampleRate);
    // The sources are const and the result goes to separate buffers, so each iteration has the
    // same input.
    std::vector<float> outLeft, outRight;
    for (auto _ : state)
    {
        pk::drop::fitToLength (left, right, target, sampleRate, outLeft, outRight, nullptr, 0.04, 0.01);
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
    }
    // Measured against the 4.5 s of output, the figure would be 1.5 times as high.
    pk::bench::reportRealtime (state, 3.0);
}
BENCHMARK (BM_FitToLength)->Unit (benchmark::kMillisecond);

} // namespace
