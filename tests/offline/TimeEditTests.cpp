/*
 * Tests the edits that rewrite a span of a stereo track in place: stutter, tape stop, reverse,
 * rewind and scratch, plus the tempo clamp and the edge fade gain. Most tests copy a track, edit
 * the copy and compare it with the original. The kind of track decides what can be seen: noise
 * shows which source sample landed where, a ramp turns the output back into a read position, and a
 * constant leaves only the gain visible. Expected positions are written in samples at 48 kHz,
 * where a beat at 120 BPM is 24000 samples long, so tempo, rate and those numbers belong together.
 */
#include "offline/TimeEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

using pk::drop::edgeFadeGain;
using pk::drop::reverseEdit;
using pk::drop::rewindEdit;
using pk::drop::scratchEdit;
using pk::drop::stutterEdit;
using pk::drop::tapeStopEdit;
using pk::drop::timeEditTempo;

constexpr double sr = 48000.0;
// Serves both as a bad parameter and as a bad sample. It never compares equal to anything, itself
// included, so results are tested with isfinite or against a limit.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Track
{
    std::vector<float> left, right;
};

// The same seed gives the same track, so tests can build it again or copy it. Values stay within
// 0.5 of zero, well under the limit of 16 that the edits enforce, and the two channels differ
// because they draw in turn from one generator.
Track noiseTrack (std::size_t length, std::uint32_t seed = 7)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    Track t { std::vector<float> (length), std::vector<float> (length) };
    for (std::size_t i = 0; i < length; ++i)
    {
        t.left[i] = dist (rng);
        t.right[i] = dist (rng);
    }
    return t;
}

/** A track whose value is its own position times `slope`: a cubic read of it gives back the
    read position exactly, so a test can follow where an edit reads from. */
Track rampTrack (std::size_t length, float slope)
{
    // Multiplies in double and rounds once to float, which keeps the position readable far into
    // the track. The slope has to keep the values under 16, the limit the edits enforce: 60000 *
    // 1e-4 = 6, and the rewind test reaches 349000 * 2e-5, just under 7.
    Track t { std::vector<float> (length), std::vector<float> (length) };
    for (std::size_t i = 0; i < length; ++i)
        t.left[i] = t.right[i] = static_cast<float> (static_cast<double> (i) * slope);
    return t;
}

using Edit = std::function<void (Track&)>;

struct NamedEdit
{
    std::string name;
    Edit edit;
};

// ---------------------------------------------------------------------------------------------
// Cases that must leave the track exactly as it was.

TEST (TimeEditGuards, DegenerateSpansAndAmountsLeaveTheTrackUntouched)
{
    // Spans are half open, so 100 to 101 is a single sample. Besides such spans the list has
    // reversed ones, ones past the 30000-sample track, amounts that are zero, negative or NaN, and
    // rates that are zero or NaN. Each has to return before it writes a sample.
    const std::vector<NamedEdit> cases = {
        { "stutter one-sample span", [] (Track& t) { stutterEdit (t.left, t.right, 100, 101, 1.0f, 120.0f, 0.5f, 1, sr, 0.5f, 1); } },
        { "stutter amount 0", [] (Track& t) { stutterEdit (t.left, t.right, 0, 20000, 0.0f, 120.0f, 0.5f, 1, sr, 0.5f, 0); } },
        { "stutter amount NaN", [] (Track& t) { stutterEdit (t.left, t.right, 0, 20000, nan, 120.0f, 0.5f, 1, sr, 0.5f, 2); } },
        { "stutter rate 0", [] (Track& t) { stutterEdit (t.left, t.right, 0, 20000, 1.0f, 120.0f, 0.5f, 1, 0.0, 0.5f, 1); } },
        { "stutter reversed span", [] (Track& t) { stutterEdit (t.left, t.right, 20000, 100, 1.0f, 120.0f, 0.5f, 1, sr, 0.5f, 1); } },
        { "tape stop one-sample span", [] (Track& t) { tapeStopEdit (t.left, t.right, 500, 501, 0.1f, sr); } },
        { "tape stop span beyond the track", [] (Track& t) { tapeStopEdit (t.left, t.right, 40000, 50000, 0.1f, sr); } },
        { "tape stop rate NaN", [] (Track& t) { tapeStopEdit (t.left, t.right, 0, 20000, 0.1f, std::nan ("")); } },
        { "reverse one-sample span", [] (Track& t) { reverseEdit (t.left, t.right, 7, 8, 1.0f, sr); } },
        { "reverse amount 0", [] (Track& t) { reverseEdit (t.left, t.right, 0, 20000, 0.0f, sr); } },
        { "reverse amount NaN", [] (Track& t) { reverseEdit (t.left, t.right, 0, 20000, nan, sr); } },
        { "reverse negative amount", [] (Track& t) { reverseEdit (t.left, t.right, 0, 20000, -1.0f, sr); } },
        { "rewind one-sample span", [] (Track& t) { rewindEdit (t.left, t.right, 9000, 9001, 1.0f, 3.0f, 0.6f, sr); } },
        { "rewind mix 0", [] (Track& t) { rewindEdit (t.left, t.right, 0, 20000, 0.0f, 3.0f, 0.6f, sr); } },
        { "rewind mix NaN", [] (Track& t) { rewindEdit (t.left, t.right, 0, 20000, nan, 3.0f, 0.6f, sr); } },
        { "scratch one-sample span", [] (Track& t) { scratchEdit (t.left, t.right, 3, 4, 1.0f, 120.0f, 2.0f, 0.15f, 0.5f, sr); } },
        { "scratch mix 0", [] (Track& t) { scratchEdit (t.left, t.right, 0, 20000, 0.0f, 120.0f, 2.0f, 0.15f, 0.5f, sr); } },
        { "scratch mix NaN", [] (Track& t) { scratchEdit (t.left, t.right, 0, 20000, nan, 120.0f, 2.0f, 0.15f, 0.5f, sr); } },
    };

    const auto original = noiseTrack (30000);
    for (const auto& c : cases)
    {
        auto track = original;
        c.edit (track);
        EXPECT_EQ (track.left, original.left) << c.name;
        EXPECT_EQ (track.right, original.right) << c.name;
    }
}

TEST (TimeEditGuards, EveryEditSanitisesWhatItWrites)
{
    // Every edit works on 8000..40000 of a track poisoned with infinities, NaNs and samples of
    // 16 and more; what it writes there must be finite and below 16.
    const std::vector<NamedEdit> cases = {
        { "stutter", [] (Track& t) { stutterEdit (t.left, t.right, 8000, 40000, 1.0f, 120.0f, 0.25f, 3, sr, 0.3f, 0); } },
        { "tape stop", [] (Track& t) { tapeStopEdit (t.left, t.right, 8000, 40000, 0.2f, sr); } },
        { "reverse", [] (Track& t) { reverseEdit (t.left, t.right, 8000, 40000, 0.7f, sr); } },
        { "rewind", [] (Track& t) { rewindEdit (t.left, t.right, 8000, 40000, 0.8f, 3.0f, 0.6f, sr); } },
        { "scratch", [] (Track& t) { scratchEdit (t.left, t.right, 8000, 40000, 0.9f, 120.0f, 2.0f, 0.15f, 0.5f, sr); } },
    };

    auto poisoned = noiseTrack (48000);
    // Two neighbouring samples are spoiled at every 997th position. The last i is 47856, so i + 1
    // still lies inside the 48000 samples. The -16 sits exactly on the limit, which itself is
    // already too large.
    for (std::size_t i = 0; i < poisoned.left.size(); i += 997)
    {
        poisoned.left[i] = std::numeric_limits<float>::infinity();
        poisoned.right[i] = nan;
        poisoned.left[i + 1] = 40.0f;
        poisoned.right[i + 1] = -16.0f;
    }

    for (const auto& c : cases)
    {
        auto track = poisoned;
        c.edit (track);
        int bad = 0;
        // Looks only at the span, because the edits leave the poison outside it in place and those
        // samples would count as bad.
        for (std::size_t i = 8000; i < 40000; ++i)
            for (float s : { track.left[i], track.right[i] })
                bad += ! std::isfinite (s) || std::abs (s) >= 16.0f;
        EXPECT_EQ (bad, 0) << c.name;
    }
}

TEST (TimeEditGuards, SpansAtAndBeyondTheTrackEdgesStayInside)
{
    // Short tracks, spans that reach or pass the track's ends: the edits clamp the span and
    // read and write only inside the track.
    using SpanEdit = std::function<void (Track&, int, int)>;
    // The settings are pushed towards their limits, such as 999 BPM and a rewind at speed 8, so
    // that reads reach far from the sample being written and run into the ends of short tracks.
    const std::vector<std::pair<std::string, SpanEdit>> edits = {
        { "stutter 0", [] (Track& t, int s, int e) { stutterEdit (t.left, t.right, s, e, 1.0f, 120.0f, 0.5f, 5, sr, 0.5f, 0); } },
        { "stutter 3", [] (Track& t, int s, int e) { stutterEdit (t.left, t.right, s, e, 1.0f, 120.0f, 0.5f, 5, sr, 0.5f, 3); } },
        { "tape stop", [] (Track& t, int s, int e) { tapeStopEdit (t.left, t.right, s, e, 0.01f, sr); } },
        { "reverse", [] (Track& t, int s, int e) { reverseEdit (t.left, t.right, s, e, 1.0f, sr); } },
        { "rewind", [] (Track& t, int s, int e) { rewindEdit (t.left, t.right, s, e, 1.0f, 8.0f, 0.0f, sr); } },
        { "scratch", [] (Track& t, int s, int e) { scratchEdit (t.left, t.right, s, e, 1.0f, 999.0f, 4.0f, 0.5f, 1.0f, sr); } },
    };

    // The shortest track turns the four spans into 0..2, -100..102, 1..2 and 0..7: the whole
    // track, both ends passed, one sample, and an end that lies too far out.
    for (int length : { 2, 3, 50, 1000, 48000 })
        for (const auto& [name, edit] : edits)
            for (const auto& [s, e] : { std::pair { 0, length }, std::pair { -100, length + 100 }, std::pair { length / 2, length },
                                        std::pair { length - 2, length + 5 } })
            {
                auto track = noiseTrack (static_cast<std::size_t> (length));
                edit (track, s, e);
                // The edits may not grow or shrink the track, even when the span reaches past its
                // end.
                ASSERT_EQ (track.left.size(), static_cast<std::size_t> (length));
                ASSERT_EQ (track.right.size(), static_cast<std::size_t> (length));
                for (std::size_t i = 0; i < track.left.size(); ++i)
                    ASSERT_TRUE (std::abs (track.left[i]) < 16.0f && std::abs (track.right[i]) < 16.0f)
                        << name << " length " << length << " span " << s << ".." << e;
            }
}

// ---------------------------------------------------------------------------------------------
// Tempo

TEST (TimeEditTempo, ClampsTo20To999AndTakesNonFiniteAs120)
{
    struct Case
    {
        float in, out;
    };
    // Infinities do not go to the nearer limit: plus and minus infinity both give 120, like NaN. A
    // clamp alone would turn them into 999 and 20, so the test for finite values has to come
    // before it.
    const Case cases[] = {
        { 0.0f, 20.0f },
        { -50.0f, 20.0f },
        { 19.9f, 20.0f },
        { 20.0f, 20.0f },
        { 140.0f, 140.0f },
        { 999.0f, 999.0f },
        { 5000.0f, 999.0f },
        { nan, 120.0f },
        { std::numeric_limits<float>::infinity(), 120.0f },
        { -std::numeric_limits<float>::infinity(), 120.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (timeEditTempo (c.in), c.out) << c.in;
}

TEST (TimeEditTempo, OutOfRangeTemposSoundLikeTheirClampedValues)
{
    struct Case
    {
        float given, used;
    };
    const Case cases[] = { { 0.0f, 20.0f }, { 5000.0f, 999.0f }, { nan, 120.0f } };
    const auto original = noiseTrack (96000);

    for (const auto& c : cases)
    {
        for (int pattern = 0; pattern < 4; ++pattern)
        {
            // Both runs start from the same samples and differ only in the tempo, so any
            // difference in the output comes from the tempo.
            auto a = original, b = original;
            stutterEdit (a.left, a.right, 0, 96000, 1.0f, c.given, 0.25f, 99, sr, 0.4f, pattern);
            stutterEdit (b.left, b.right, 0, 96000, 1.0f, c.used, 0.25f, 99, sr, 0.4f, pattern);
            EXPECT_EQ (a.left, b.left) << "stutter pattern " << pattern << " tempo " << c.given;
        }
        auto a = original, b = original;
        scratchEdit (a.left, a.right, 0, 96000, 1.0f, c.given, 2.0f, 0.15f, 0.5f, sr);
        scratchEdit (b.left, b.right, 0, 96000, 1.0f, c.used, 2.0f, 0.15f, 0.5f, sr);
        EXPECT_EQ (a.left, b.left) << "scratch tempo " << c.given;
    }
}

// ---------------------------------------------------------------------------------------------
// Stutter

struct StutterPatternCase
{
    float gate;
    // The three cases fit 12000 * (1 - 0.75 * gate): gate 0 keeps all 12000 samples, 0.5 keeps
    // 7500 and 1 keeps 3000.
    int sounding; // samples of each 12000-sample repeat that sound
};

void PrintTo (const StutterPatternCase& c, std::ostream* os) { *os << "gate " << c.gate; }

class StutterStraightEighths : public ::testing::TestWithParam<StutterPatternCase>
{};

TEST_P (StutterStraightEighths, RepeatsTheFirstHalfBeatGated)
{
    // Pattern 1 at 120 BPM: every 0.5 beat (12000 samples) replays the span's first 12000.
    const auto [gate, sounding] = GetParam();
    // w is 3 ms, the stretch at each edge of a repeat that the test does not compare, and mixFade
    // is the 10 ms over which the edit blends back to the dry track at the end of the span.
    const int start = 1000, n = 60000, repeat = 12000, w = 144, mixFade = 480;
    const auto original = noiseTrack (static_cast<std::size_t> (start + n + 1000));
    auto track = original;
    stutterEdit (track.left, track.right, start, start + n, 1.0f, 120.0f, 0.5f, 0, sr, gate, 1);

    int checkedSounding = 0, checkedSilent = 0;
    // Starts with the second repeat, since the first one plays its own source and would match even
    // if nothing were repeated. It stops before the closing mix fade, where dry signal comes in.
    for (int k = repeat; k < n - mixFade; ++k)
    {
        const int m = k % repeat;
        const auto t = static_cast<std::size_t> (start + k);
        // Compares only the part clear of both edges; the last w samples before the gate closes
        // are checked in neither branch. With gate 1, m from 144 to 2856 must equal the source and
        // m from 3000 on must be exactly silent.
        if (m >= w && m <= sounding - w)
        {
            ASSERT_NEAR (track.left[t], original.left[static_cast<std::size_t> (start + m)], 1e-6f) << k;
            ASSERT_NEAR (track.right[t], original.right[static_cast<std::size_t> (start + m)], 1e-6f) << k;
            ++checkedSounding;
        }
        else if (m >= sounding)
        {
            ASSERT_EQ (track.left[t], 0.0f) << k;
            ++checkedSilent;
        }
    }
    EXPECT_GT (checkedSounding, 0);
    // The counters prove that the branches ran. Silence may turn up only if the gate is shorter
    // than the repeat, so gate 0 must give none.
    EXPECT_EQ (checkedSilent > 0, sounding < repeat);

    // Outside the span nothing changed.
    for (int i = 0; i < start; ++i)
        ASSERT_EQ (track.left[static_cast<std::size_t> (i)], original.left[static_cast<std::size_t> (i)]);
}

INSTANTIATE_TEST_SUITE_P (Gates, StutterStraightEighths,
                          ::testing::Values (StutterPatternCase { 0.0f, 12000 }, StutterPatternCase { 1.0f, 3000 },
                                             StutterPatternCase { 0.5f, 7500 }));

TEST (Stutter, BuildUpShortensItsRepeatsInThirds)
{
    // Pattern 3: half a beat from 0, a quarter from n/3, an eighth from 2n/3; each segment
    // replays its own first samples.
    const int n = 144000;
    const int segment[3] = { 0, n / 3, 2 * n / 3 };
    const int repeat[3] = { 12000, 6000, 3000 };
    const auto original = noiseTrack (static_cast<std::size_t> (n));
    auto track = original;
    stutterEdit (track.left, track.right, 0, n, 1.0f, 120.0f, 0.5f, 0, sr, 0.0f, 3);

    for (int s = 0; s < 3; ++s)
    {
        // Segment 0 compares sample 30000 with 6000, segment 1 compares 63000 with 51000, and
        // segment 2 compares 103500 with 97500. The middle of a repeat is far from its edge fades,
        // and two repeats in, the output can no longer be the source slice itself.
        const int probe = segment[s] + 2 * repeat[s] + repeat[s] / 2; // mid-repeat, two repeats in
        const int source = segment[s] + repeat[s] / 2;
        EXPECT_NEAR (track.left[static_cast<std::size_t> (probe)], original.left[static_cast<std::size_t> (source)], 1e-6f) << s;
    }
}

TEST (Stutter, RandomPatternRepeatsEachDrySlice)
{
    // Pattern 0 with 0.25 beats at 120 BPM: slices of 6000 samples in pairs, dry then repeated.
    const int S = 6000, w = 144, n = 96000;
    const auto original = noiseTrack (static_cast<std::size_t> (n));

    // Gate 0 lets each repeat sound whole, so it can be compared with its source. Gate 1 draws
    // random lengths, and then only the upper bound can be checked.
    for (float gate : { 0.0f, 1.0f })
    {
        auto track = original;
        stutterEdit (track.left, track.right, 0, n, 1.0f, 120.0f, 0.25f, 0x51A9C0DE, sr, gate, 0);

        // Skips the first pair because of the opening mix fade and stops before the closing one.
        // The pairs start at 12000, 24000 and so on up to 72000; the one at 84000 would end at
        // 96000, beyond the limit of 95520.
        for (int pair = 2 * S; pair + 2 * S <= n - 480; pair += 2 * S)
        {
            for (int k = w; k <= S - w; k += 97)
            {
                const auto dry = original.left[static_cast<std::size_t> (pair + k)];
                EXPECT_NEAR (track.left[static_cast<std::size_t> (pair + k)], dry, 1e-6f);
                const float repeated = track.left[static_cast<std::size_t> (pair + S + k)];
                if (gate == 0.0f)
                {
                    EXPECT_NEAR (repeated, dry, 1e-6f);
                }
                else if (k >= S / 2)
                {
                    EXPECT_EQ (repeated, 0.0f); // gate 1 keeps at most half of each repeat
                }
            }
        }
    }
}

TEST (Stutter, SeedChangesTheRandomGatesOnly)
{
    const auto original = noiseTrack (96000);
    auto a = original, b = original, c = original;
    // Needs a gate above 0: with gate 0 each repeat sounds in full and the seed would have nothing
    // to change.
    stutterEdit (a.left, a.right, 0, 96000, 1.0f, 120.0f, 0.25f, 1, sr, 1.0f, 0);
    stutterEdit (b.left, b.right, 0, 96000, 1.0f, 120.0f, 0.25f, 1, sr, 1.0f, 0);
    stutterEdit (c.left, c.right, 0, 96000, 1.0f, 120.0f, 0.25f, 2, sr, 1.0f, 0);
    EXPECT_EQ (a.left, b.left);
    EXPECT_NE (a.left, c.left);
}

TEST (Stutter, AmountIsTheMixWith10msFades)
{
    const auto original = noiseTrack (60000);
    auto full = original, half = original;
    stutterEdit (full.left, full.right, 0, 60000, 1.0f, 120.0f, 0.5f, 0, sr, 1.0f, 1);
    stutterEdit (half.left, half.right, 0, 60000, 0.5f, 120.0f, 0.5f, 0, sr, 1.0f, 1);

    // The three positions lie outside the fades. At 25000 the repeat sounds, 1000 samples in; at
    // 20000 and 30000 it is 8000 and 6000 samples in, past the 3000 that gate 1 keeps, so the half
    // mix there is just half the dry sample.
    for (std::size_t k : { 20000u, 25000u, 30000u })
        EXPECT_NEAR (half.left[k], 0.5f * (original.left[k] + full.left[k]), 1e-6f) << k;

    // The first sample stays dry, and the span's end fades back to the dry signal over 480
    // samples: 240 samples before the end, where the gated repeat is silent, half is left.
    EXPECT_EQ (full.left[0], original.left[0]);
    // Sample 59760 is 11760 samples into its repeat and so in the silent part; what remains is the
    // dry share, 240/480. On the last sample the edit still has a weight of 1/480.
    EXPECT_NEAR (full.left[60000 - 240], 0.5f * original.left[60000 - 240], 1e-6f);
    EXPECT_NEAR (full.left[60000 - 1], original.left[60000 - 1] * (1.0f - 1.0f / 480.0f), 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Tape stop

TEST (TapeStop, EndSpeedOneOnlySilencesTheEndAndFadesBackIn)
{
    // h is the 10 ms at the end of the span in which the sound goes down to silence, and fadeIn is
    // the 5 ms after the span in which the track returns.
    const int start = 4000, end = 24000, h = 480, fadeIn = 240;
    const auto original = noiseTrack (30000);
    auto track = original;
    tapeStopEdit (track.left, track.right, start, end, 1.0f, sr);

    for (int i = 0; i < 30000; ++i)
    {
        const auto t = static_cast<std::size_t> (i);
        // At end speed 1 the tape never slows, so the read position equals the write position and
        // the samples before the last h must be bit-identical. Silence has to be complete for the
        // second half of h; the falling first half and the fade-in are not compared here.
        if (i < end - h || i >= end + fadeIn)
        {
            ASSERT_EQ (track.left[t], original.left[t]) << i;
        }
        else if (i >= end - h / 2 && i < end)
        {
            ASSERT_EQ (track.left[t], 0.0f) << i;
        }
    }
    EXPECT_EQ (track.left[static_cast<std::size_t> (end)], 0.0f); // the fade-in starts from 0
    // Halfway through the fade-in, 120 of 240 samples, the gain is 0.5.
    EXPECT_NEAR (track.left[static_cast<std::size_t> (end + fadeIn / 2)], 0.5f * original.left[static_cast<std::size_t> (end + fadeIn / 2)], 1e-6f);
}

TEST (TapeStop, ReadPositionLagsAsTheSpeedFalls)
{
    // On a ramp the output tells the read position: the speed falls from 1 to c, so after i
    // samples the tape has moved i - (1 - c)·i²/(2n) samples.
    const float slope = 1e-4f;
    const int start = 2000, n = 40000;
    const double c = 0.25;
    auto track = rampTrack (50000, slope);
    tapeStopEdit (track.left, track.right, start, start + n, static_cast<float> (c), sr);

    for (int i : { 0, 1000, 10000, 20000, 30000, 39000 })
    {
        // Adds up the speeds of the i samples before this one, hence i * (i - 1) and not i². For i
        // = 10000 the lag is 0.75 * 10000 * 9999 / 80000, about 937.4, so the read position is
        // about 11062.6. The last probe is 1000 samples before the end, ahead of the final fade.
        const double expected = start + i - (1.0 - c) * static_cast<double> (i) * (i - 1) / (2.0 * n);
        EXPECT_NEAR (track.left[static_cast<std::size_t> (start + i)] / slope, expected, 0.5) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Reverse

TEST (Reverse, EdgeWeightsOnATenSampleSpan)
{
    // At 1000 Hz the 5 ms crossfade is 5 samples: no sample of a 10-sample span reaches full
    // weight. The weight shows in the output as (dry - out) / (dry - mirrored dry).
    const double weights[10] = { 0.0, 0.0954915, 0.3454915, 0.6545085, 0.9045085,
                                 0.9045085, 0.6545085, 0.3454915, 0.0954915, 0.0 };
    // A ramp from 0 to 11 with one sample on each side of the span 1..11. Dry and mirrored values
    // are 1 + i and 10 - i; their difference, 9 - 2i, is odd and never 0, so the division below is
    // defined. For i = 1 the output is 2 + 7 * 0.0955, about 2.67.
    Track track { std::vector<float> (12), std::vector<float> (12) };
    for (int i = 0; i < 12; ++i)
        track.left[static_cast<std::size_t> (i)] = track.right[static_cast<std::size_t> (i)] = static_cast<float> (i);
    const auto original = track;
    reverseEdit (track.left, track.right, 1, 11, 1.0f, 1000.0);

    for (int i = 0; i < 10; ++i)
    {
        const double dry = original.left[static_cast<std::size_t> (1 + i)];
        const double mirrored = original.left[static_cast<std::size_t> (10 - i)];
        const double out = track.left[static_cast<std::size_t> (1 + i)];
        EXPECT_NE (dry, mirrored);
        EXPECT_NEAR ((out - dry) / (mirrored - dry), weights[i], 1e-5) << i;
    }
    // The neighbours just outside the span keep their values, which shows that the end is
    // exclusive.
    EXPECT_EQ (track.left[0], 0.0f);
    EXPECT_EQ (track.left[11], 11.0f);
}

TEST (Reverse, FullAmountPlaysTheSpanBackwardsBetweenItsCrossfades)
{
    // e is the 5 ms crossfade at each end, 240 samples. Between the two crossfades the weight is
    // the amount itself.
    const int start = 5000, n = 96000, e = 240;
    const auto original = noiseTrack (static_cast<std::size_t> (start + n + 100));
    auto track = original, halfway = original;
    reverseEdit (track.left, track.right, start, start + n, 1.0f, sr);
    reverseEdit (halfway.left, halfway.right, start, start + n, 0.5f, sr);

    for (int i = e; i < n - e; i += 31)
    {
        const auto t = static_cast<std::size_t> (start + i);
        const auto mirrored = static_cast<std::size_t> (start + n - 1 - i);
        // Exact equality, because full weight must copy the mirrored sample and not mix in a
        // rounded trace of the dry one. Amount 0.5 gives the plain average, to within rounding.
        ASSERT_EQ (track.left[t], original.left[mirrored]) << i;
        ASSERT_EQ (track.right[t], original.right[mirrored]) << i;
        ASSERT_NEAR (halfway.left[t], 0.5f * (original.left[t] + original.left[mirrored]), 1e-6f) << i;
    }
    EXPECT_EQ (track.left[static_cast<std::size_t> (start)], original.left[static_cast<std::size_t> (start)]);
}

// ---------------------------------------------------------------------------------------------
// Scratch

TEST (Scratch, ReadPositionSwingsOverTheReachOncePerPeriod)
{
    // 120 BPM, 2 strokes per beat: a period of 12000 samples; reach 0.1 s = 4800 samples.
    const float slope = 1e-4f;
    const int start = 3000, n = 48000;
    const double period = 12000.0, reach = 4800.0;
    auto track = rampTrack (60000, slope);
    // Cuts are 0 here, so the fader stays open; a dip in level would read as a false position on
    // the ramp.
    scratchEdit (track.left, track.right, start, start + n, 1.0f, 120.0f, 2.0f, 0.1f, 0.0f, sr);

    // Leaves out 240 samples at each end of the span, where the dry ramp is mixed in and the
    // output is no longer a pure read position.
    for (int i = 240; i < n - 240; i += 250)
    {
        const double phase = std::fmod (static_cast<double> (i), period) / period;
        // The read starts at the span's start, is 2400 samples in after a quarter period, 4800 at
        // half a period, and then returns the same way.
        const double expected = start + reach * (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * phase));
        if (expected < start + 2.0)
            continue; // the copy starts at the span: its cubic read has no point before it
        ASSERT_NEAR (track.left[static_cast<std::size_t> (start + i)] / slope, expected, 0.5) << i;
    }
}

TEST (Scratch, CutsDipTheFaderOnTheBackStroke)
{
    struct Case
    {
        float cuts;
        double backLevel;
    };
    const Case cases[] = { { 0.0f, 1.0 }, { 0.5f, 0.5 }, { 1.0f, 0.0 } };
    const int n = 48000;
    const double period = 12000.0;

    for (const auto& c : cases)
    {
        // On a constant track the moving read position cannot change the value, so the output is
        // 0.5 times the fader gain.
        Track track { std::vector<float> (n, 0.5f), std::vector<float> (n, 0.5f) };
        scratchEdit (track.left, track.right, 0, n, 1.0f, 120.0f, 2.0f, 0.1f, c.cuts, sr);
        for (int stroke = 1; stroke < 3; ++stroke)
        {
            const auto forward = static_cast<std::size_t> (stroke * period + 0.25 * period);
            // For stroke 1 the probes are samples 15000 and 18960. Ten time constants in 960
            // samples make each one 2 ms; the remaining error is e^-10, about 4.5e-5 of the step,
            // which fits the tolerance of 1e-4.
            const auto back = static_cast<std::size_t> (stroke * period + 0.5 * period + 0.02 * sr); // 10 fader time constants in
            EXPECT_NEAR (track.left[forward], 0.5f, 1e-4f) << c.cuts;
            EXPECT_NEAR (track.left[back], 0.5 * c.backLevel, 1e-4) << c.cuts;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rewind

struct RewindCase
{
    float speed;
    // Sets how much of the time after the turn is spent slowing down: 0.9 * slow + 0.1, so from a
    // tenth at 0 to all of it at 1.
    float slow;
};

void PrintTo (const RewindCase& c, std::ostream* os) { *os << "speed " << c.speed << ", slow " << c.slow; }

class RewindPath : public ::testing::TestWithParam<RewindCase>
{};

TEST_P (RewindPath, TurnsThenRunsBackwardsAndSlowsToAStop)
{
    // Read back from a ramp: after the 40 ms turn the position runs backwards at `speed`
    // samples per sample, holds that for the fast share of the span and then slows to a stop.
    const auto [speed, slow] = GetParam();
    const float slope = 2e-5f;
    // The start lies this far in because the edit reads backwards from it. The longest run, speed
    // 8 with slow 0.3, covers about 277700 samples; with a smaller start it would hit the
    // beginning of the track and the measured speeds would be wrong.
    const int start = 300000, n = 48000;
    const int v = 1920;
    // A is the stretch at full speed and D the slowdown after it. For slow 0.6 the slowdown takes
    // 0.64 of the 46080 samples after the turn, so A is 16588 and D is 29492.
    const int A = static_cast<int> ((1.0 - (0.9 * slow + 0.1)) * (n - v));
    const int D = n - v - A;
    auto track = rampTrack (static_cast<std::size_t> (start + n + 1000), slope);
    rewindEdit (track.left, track.right, start, start + n, 1.0f, speed, slow, sr);

    auto position = [&] (int i) { return track.left[static_cast<std::size_t> (start + i)] / slope; };
    // A difference over 100 samples instead of two neighbours, because a float near 6 resolves the
    // ramp only to about 0.02 of a sample and that error has to be averaged out.
    auto rate = [&] (int i) { return (position (i + 50) - position (i - 50)) / 100.0; };

    EXPECT_GT (rate (400), 0.0); // still going forwards early in the turn
    // With slow 1 there is no full-speed stretch, A is 0, and a window around its middle would lie
    // in the turn or the slowdown.
    if (A > 200)
    {
        EXPECT_NEAR (rate (v + A / 2), -speed, 0.02 * speed);
    }
    EXPECT_NEAR (rate (v + A + D / 2), -speed * 0.25, 0.03 * speed); // (1 - 1/2)² of full speed

    // Backwards all the way after the turn, slowing at the end.
    for (int i = v + 100; i < n - 1200; i += 400)
        ASSERT_LT (position (i + 200), position (i)) << i;
    // The window ends 650 samples before the span does, ahead of the 480-sample fade. Inside the
    // fade the falling level would look like a moving read position.
    EXPECT_LT (std::abs (rate (n - 700)), 0.1 * speed);

    // The rewound sound fades out linearly over its last 10 ms (480 samples), where the read
    // position has all but stopped: 300 samples before the end 300/480 of the level is left.
    const double beforeFade = track.left[static_cast<std::size_t> (start + n - 481)];
    const double inFade = track.left[static_cast<std::size_t> (start + n - 301)];
    EXPECT_NEAR (inFade / beforeFade, 300.0 / 480.0, 1e-3);
}

// Covers slowing all the way, a mix of both stretches, the shortest slowdown at the lowest speed,
// and the highest speed.
INSTANTIATE_TEST_SUITE_P (SpeedsAndSlowdowns, RewindPath,
                          ::testing::Values (RewindCase { 3.0f, 1.0f }, RewindCase { 3.0f, 0.6f },
                                             RewindCase { 1.0f, 0.0f }, RewindCase { 8.0f, 0.3f }));

TEST (Rewind, OutOfRangeParametersTakeTheirLimitsOrDefaults)
{
    struct Case
    {
        float speed, slow, usedSpeed, usedSlow;
    };
    // Speed is held to 1..8 and slow to 0..1. NaN goes to neither limit but to the defaults, 3 and
    // 0.6.
    const Case cases[] = { { 20.0f, 2.0f, 8.0f, 1.0f }, { 0.0f, -1.0f, 1.0f, 0.0f }, { nan, nan, 3.0f, 0.6f } };
    const auto original = noiseTrack (100000);
    for (const auto& c : cases)
    {
        auto a = original, b = original;
        rewindEdit (a.left, a.right, 60000, 90000, 1.0f, c.speed, c.slow, sr);
        rewindEdit (b.left, b.right, 60000, 90000, 1.0f, c.usedSpeed, c.usedSlow, sr);
        EXPECT_EQ (a.left, b.left) << c.speed << " " << c.slow;
    }
}

// ---------------------------------------------------------------------------------------------
// Edge fades of block effects

TEST (EdgeFadeGain, RampsLinearlyInsideTheBlockOnly)
{
    struct Case
    {
        int start, end, fade, position;
        float gain;
    };
    // The gain is the distance to the nearer edge divided by the fade and capped at 1: position 95
    // is 5 from the end, so 5/10 = 0.5. Both edges themselves give 0. A fade of 0 must not divide
    // by zero: inside the block it gives 1 at once, while the start still gives 0. An empty block
    // gives 0.
    const Case cases[] = {
        { 0, 100, 10, -5, 0.0f },
        { 0, 100, 10, 0, 0.0f },
        { 0, 100, 10, 5, 0.5f },
        { 0, 100, 10, 10, 1.0f },
        { 0, 100, 10, 50, 1.0f },
        { 0, 100, 10, 95, 0.5f },
        { 0, 100, 10, 100, 0.0f },
        { 0, 100, 10, 130, 0.0f },
        { 48000, 96000, 384, 48001, 1.0f / 384.0f },
        { 48000, 96000, 384, 48384, 1.0f },
        { 0, 100, 0, 1, 1.0f },
        { 0, 100, 0, 0, 0.0f },
        { 10, 10, 4, 10, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (edgeFadeGain (c.start, c.end, c.fade, c.position), c.gain)
            << c.start << ".." << c.end << " fade " << c.fade << " at " << c.position;
}

} // namespace
