// The kernels that run channels or filter chains side by side in SSE lanes, each held bit for bit
// to a plain one-sample, one-channel reference written here from its documented steps, on
// aligned and unaligned data and on lengths that are no multiple of four.

#include "kernels/CharacterKernels.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"
#include "kernels/FloatLanes.h"
#include "kernels/LookaheadLimiter.h"
#include "kernels/MathConstants.h"
#include "kernels/ScopedFlushToZero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numbers>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace pk::drop
{
namespace
{

constexpr double sr = 48000.0;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

/** A stereo test signal in buffers with room in front, so that a run can start off alignment. */
struct Signal
{
    std::vector<float> left, right;
};

Signal voicedNoise (int n, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    Signal s;
    s.left.resize ((std::size_t) n + 8);
    s.right.resize ((std::size_t) n + 8);
    for (int i = 0; i < n + 8; ++i)
    {
        const float tone = 0.5f * std::sin (0.05f * (float) i) + 0.3f * std::sin (0.31f * (float) i);
        s.left[(std::size_t) i] = tone + noise (rng);
        s.right[(std::size_t) i] = 0.7f * tone + noise (rng);
    }
    return s;
}

TEST (FloatLanes, EveryLaneDoesWhatTheScalarRuleDoes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, 15.999999f, 16.0f, -16.0f, 1.0e-40f, -3.5f, inf, -inf,
                               std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e-30f, 7.25f, -15.0f };
    for (std::size_t i = 0; i + 4 <= std::size (specials); i += 4)
        for (std::size_t j = 0; j + 4 <= std::size (specials); j += 4)
        {
            const Float4 a = loadFloat4 (specials + i), b = loadFloat4 (specials + j);
            const Float4 sanitised = sanitiseFloat4 (a), magnitude = absFloat4 (a), larger = maxFloat4 (a, b);
            for (int k = 0; k < 4; ++k)
            {
                const float x = specials[i + (std::size_t) k], y = specials[j + (std::size_t) k];
                EXPECT_TRUE (sameBits (sanitised[k], sanitiseSample (x))) << x;
                EXPECT_TRUE (sameBits (magnitude[k], std::abs (x))) << x;
                EXPECT_TRUE (sameBits (larger[k], std::max (x, y))) << x << " " << y;
            }
        }
}

TEST (DelayLinePair, ReadsBothLinesAsTwoLinearReadsWould)
{
    DelayLine a, b, other;
    a.prepare (300);
    b.prepare (300);
    other.prepare (300);
    const auto s = voicedNoise (1000, 11u);
    for (int i = 0; i < 1000; ++i)
    {
        a.write (s.left[(std::size_t) i]);
        b.write (s.right[(std::size_t) i]);
        if (i % 3 == 0)
            other.write (s.right[(std::size_t) i]); // a line written apart from the others
    }
    const float delays[] = { 0.0f, 0.25f, 1.0f, 17.5f, 299.99f, 511.0f, 4000.0f, -3.0f, std::numeric_limits<float>::quiet_NaN() };
    for (const float d : delays)
    {
        float x = 0.0f, y = 0.0f;
        a.readLinearPair (b, d, x, y);
        EXPECT_TRUE (sameBits (x, a.readLinear (d))) << d;
        EXPECT_TRUE (sameBits (y, b.readLinear (d))) << d;
        a.readLinearPair (other, d, x, y);
        EXPECT_TRUE (sameBits (x, a.readLinear (d))) << d;
        EXPECT_TRUE (sameBits (y, other.readLinear (d))) << d;
    }
}

/** The voice EQ's documented chain for one channel, from the public filter pieces. */
struct ReferenceEq
{
    StateVariableFilter lowCut[2], highCut[2];
    Biquad lowShelf, mid, presence, air;
    bool lowCutOn = false, highCutOn = false;

    explicit ReferenceEq (const EqChain::Settings& s)
    {
        const float rate = (float) sr;
        const auto cutG = [rate] (float hz) {
            const float f = std::min (0.45f * rate, hz > 10.0f ? hz : 10.0f);
            return std::tan (std::numbers::pi_v<float> * f / rate);
        };
        lowCutOn = s[0] > 25.0f;
        highCutOn = s[1] < 18000.0f;
        for (auto& f : lowCut)
        {
            f.init (sr);
            f.setCoefficients (cutG (s[0]), StateVariableFilter::butterworthK);
        }
        for (auto& f : highCut)
        {
            f.init (sr);
            f.setCoefficients (cutG (s[1]), StateVariableFilter::butterworthK);
        }
        lowShelf.set (BiquadType::lowShelf, sr, std::min (0.45 * sr, (double) s[2]), 0.707, s[3]);
        mid.set (BiquadType::peaking, sr, s[4], 0.8, s[5]);
        presence.set (BiquadType::peaking, sr, s[6], 0.8, s[7]);
        air.set (BiquadType::highShelf, sr, std::min (0.45 * sr, 9000.0), 0.707, s[8]);
    }

    float process (float x)
    {
        if (lowCutOn)
            x = lowCut[1].tickHigh (lowCut[0].tickHigh (x));
        if (highCutOn)
            x = highCut[1].tickLow (highCut[0].tickLow (x));
        return air.process (presence.process (mid.process (lowShelf.process (x))));
    }
};

TEST (EqChainLanes, BothChannelsMatchTheOneChannelChainBitForBit)
{
    const ScopedFlushToZero ftz;
    //                      low cut  high cut  shelf Hz  shelf dB  mid Hz  mid dB  presence Hz  presence dB  air dB
    const EqChain::Settings settings[] = { { 100.0f, 14000.0f, 150.0f, 2.0f, 400.0f, -1.5f, 3000.0f, 2.5f, 1.0f },
                                           { 20.0f, 20000.0f, 150.0f, 0.0f, 400.0f, 0.0f, 3000.0f, 3.5f, 5.0f },
                                           { 300.0f, 3400.0f, 200.0f, -3.0f, 900.0f, 4.0f, 2500.0f, 0.0f, 0.0f } };
    for (const auto& setting : settings)
        for (const int offset : { 0, 1, 3 })
        {
            EqChain eq;
            eq.prepare (sr);
            eq.set (setting);
            ReferenceEq left (setting), right (setting);

            auto s = voicedNoise (3001, 5u);
            float* l = s.left.data() + offset;
            float* r = s.right.data() + offset;
            std::vector<float> expectedLeft (3001), expectedRight (3001);
            for (int i = 0; i < 3001; ++i)
            {
                expectedLeft[(std::size_t) i] = left.process (l[i]);
                expectedRight[(std::size_t) i] = right.process (r[i]);
            }
            // Uneven calls, as a host splits its blocks.
            for (int done = 0, size = 1; done < 3001; done += size, size = size * 3 % 517 + 1)
                eq.process (l + done, r + done, std::min (size, 3001 - done));
            for (int i = 0; i < 3001; ++i)
            {
                ASSERT_TRUE (sameBits (l[i], expectedLeft[(std::size_t) i])) << "offset " << offset << " sample " << i;
                ASSERT_TRUE (sameBits (r[i], expectedRight[(std::size_t) i])) << "offset " << offset << " sample " << i;
            }
        }
}

/** The frequency shifter's documented steps for both channels, one allpass section at a time. */
struct ReferenceShifter
{
    // Chain A lags chain B by 90 degrees after A's extra sample of delay.
    static constexpr std::array<float, 4> a { 0.4794009f, 0.8762185f, 0.97659755f, 0.9974992f };
    static constexpr std::array<float, 4> b { 0.1617585f, 0.7330289f, 0.94534963f, 0.99059916f };
    struct Section
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    std::array<Section, 4> chains[2][2] {}; // [channel][chain]
    float delayedA[2] {};
    float phase = 0.0f;
    OnePoleSmoother mix;

    ReferenceShifter() { mix.setTime (8.0f, sr); }

    static float run (std::array<Section, 4>& chain, const std::array<float, 4>& c, float x)
    {
        for (std::size_t s = 0; s < 4; ++s)
        {
            const float y = c[s] * (x + chain[s].y2) - chain[s].x2;
            chain[s].x2 = chain[s].x1;
            chain[s].x1 = x;
            chain[s].y2 = chain[s].y1;
            chain[s].y1 = y;
            x = y;
        }
        return x;
    }

    void process (float* left, float* right, int n, float shiftHz, float target)
    {
        if (target <= 0.0f && mix.value < 1.0e-4f)
            return;
        const float increment = shiftHz * twoPi<float> / (float) sr;
        for (int i = 0; i < n; ++i)
        {
            const float m = mix.step (target);
            const float co = std::cos (phase), si = std::sin (phase);
            phase += increment;
            if (phase > twoPi<float>)
                phase -= twoPi<float>;
            float* channel[2] = { left + i, right + i };
            for (int c = 0; c < 2; ++c)
            {
                const float dry = *channel[c];
                const float outA = run (chains[c][0], a, dry);
                const float outB = run (chains[c][1], b, dry);
                const float wet = outB * si + delayedA[c] * co;
                delayedA[c] = outA;
                *channel[c] = dry + m * (wet - dry);
            }
        }
    }
};

TEST (FrequencyShifterLanes, MatchesTheOneSectionAtATimeStepsBitForBit)
{
    const ScopedFlushToZero ftz;
    for (const int offset : { 0, 2 })
    {
        FrequencyShifter shifter;
        shifter.prepare (sr);
        ReferenceShifter reference;

        auto fast = voicedNoise (4000, 9u);
        auto slow = fast;
        int done = 0;
        // Mix ramps in, holds, and fades out to nothing (after which both stop touching the audio).
        for (const auto& [size, shift, mix] : { std::tuple { 1000, 220.0f, 0.8f }, std::tuple { 1333, -75.0f, 1.0f },
                                                std::tuple { 1667, 400.0f, 0.0f } })
        {
            shifter.process (fast.left.data() + offset + done, fast.right.data() + offset + done, size, shift, mix);
            reference.process (slow.left.data() + offset + done, slow.right.data() + offset + done, size, shift, mix);
            done += size;
        }
        for (std::size_t i = 0; i < fast.left.size(); ++i)
        {
            ASSERT_TRUE (sameBits (fast.left[i], slow.left[i])) << i;
            ASSERT_TRUE (sameBits (fast.right[i], slow.right[i])) << i;
        }
        EXPECT_TRUE (sameBits (shifter.getPhase(), reference.phase));
    }
}

/** The lookahead limiter's documented steps, one sample at a time: instant attack and a 120 ms
    recovery of a held gain, its sliding minimum over the lookahead and the moving average of
    that, applied to the input delayed by the lookahead. */
struct ReferenceLimiter
{
    int lookahead = std::max (4, (int) std::lround (0.0015 * sr));
    double release = (double) (float) std::exp (-1.0 / (0.12 * sr));
    double held = 1.0;
    std::deque<std::pair<float, long>> queue; // (gain, time), gains rising from the front
    std::vector<float> average = std::vector<float> ((std::size_t) lookahead, 1.0f);
    double averageSum = (double) lookahead;
    std::size_t averageIndex = 0;
    std::vector<float> historyLeft, historyRight;
    long counter = 0;

    void process (float& left, float& right, float ceiling)
    {
        const float peak = std::max (std::abs (left), std::abs (right));
        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        held = std::min (release * held + (1.0 - release), (double) target);
        const float g = (float) held;
        while (! queue.empty() && ! (queue.back().first < g))
            queue.pop_back();
        queue.emplace_back (g, counter);
        if (counter - lookahead >= queue.front().second)
            queue.pop_front();
        const float windowMin = queue.front().first;
        ++counter;
        averageSum += (double) windowMin - (double) average[averageIndex];
        average[averageIndex] = windowMin;
        averageIndex = (averageIndex + 1) % average.size();
        const float gain = (float) std::min (averageSum / lookahead, 1.0);

        historyLeft.push_back (left);
        historyRight.push_back (right);
        const auto back = (long) historyLeft.size() - 1 - lookahead;
        left = gain * (back >= 0 ? historyLeft[(std::size_t) back] : 0.0f);
        right = gain * (back >= 0 ? historyRight[(std::size_t) back] : 0.0f);
    }
};

TEST (LookaheadLimiterAtRest, PassingQuietBlocksAsADelayMatchesTheSampleBySampleSteps)
{
    // Quiet, loud, a long quiet stretch, loud and quiet again: the limiter starts at rest (where
    // whole blocks pass as a plain delay), goes to work, recovers to rest (its held gain needs
    // about 100000 samples to read 1 in float again) and goes to work again, in uneven blocks.
    const ScopedFlushToZero ftz;
    auto s = voicedNoise (126000, 3u);
    for (int i = 0; i < 126000; ++i)
    {
        const bool loud = (i >= 5000 && i < 8000) || (i >= 118000 && i < 121000);
        const float boost = loud ? 3.0f : 0.5f;
        s.left[(std::size_t) i] *= boost;
        s.right[(std::size_t) i] *= boost;
    }
    auto expected = s;
    ReferenceLimiter reference;
    for (std::size_t i = 0; i < expected.left.size(); ++i)
        reference.process (expected.left[i], expected.right[i], 0.9f);

    LookaheadLimiter limiter;
    limiter.prepare (sr);
    const int total = (int) s.left.size();
    for (int done = 0, size = 512; done < total; done += size, size = size == 512 ? 77 : 512)
        limiter.process (s.left.data() + done, s.right.data() + done, std::min (size, total - done), 0.9f);
    for (std::size_t i = 0; i < s.left.size(); ++i)
    {
        ASSERT_TRUE (sameBits (s.left[i], expected.left[i])) << i;
        ASSERT_TRUE (sameBits (s.right[i], expected.right[i])) << i;
    }
    EXPECT_EQ (limiter.getSampleCounter(), reference.counter);
}

} // namespace
} // namespace pk::drop
