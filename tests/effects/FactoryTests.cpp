// The block-effect factory: which kinds get a class, and the rules it applies to the tempo,
// the amount, the block range and the sample rate before a class sees them.

#include "AllocationCounter.h"
#include "EffectBlockHarness.h"

#include "document/DropRecords.h"
#include "effects/BlockEffect.h"
#include "effects/EffectClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pk::drop
{
namespace
{

using fxtest::Stereo;

constexpr double rate = 48000.0;

/** The 19 kinds that have a class, with the maker the factory must pick and what the class
    reads of its arguments. */
struct KindRow
{
    ZorpKind kind;
    fxtest::Maker maker;
    bool readsAmount;
    bool readsFirst;
    bool readsEnd;
};

const std::vector<KindRow>& kindsWithClasses()
{
    static const std::vector<KindRow> rows = {
        { ZorpKind::polish, detail::makePolishFx, false, false, false },
        { ZorpKind::pitch, detail::makePitchFx, false, false, false },
        { ZorpKind::riser, detail::makeRiserFx, true, true, true },
        { ZorpKind::radio, detail::makeRadioFx, false, false, false },
        { ZorpKind::crush, detail::makeCrushFx, false, false, false },
        { ZorpKind::laser, detail::makeLaserFx, false, false, false },
        { ZorpKind::doubler, detail::makeDoublerFx, false, false, false },
        { ZorpKind::echo_throw, detail::makeEchoThrowFx, false, false, true },
        { ZorpKind::reverb, detail::makeReverbFx, false, false, true },
        { ZorpKind::beef, detail::makeBeefFx, true, false, false },
        { ZorpKind::vocoder, detail::makeVocoderFx, false, false, false },
        { ZorpKind::roaring_20s, detail::makeRoaring20sFx, false, true, false },
        { ZorpKind::filter_sweep, detail::makeFilterSweepFx, false, true, true },
        { ZorpKind::jet, detail::makeJetFx, false, true, false },
        { ZorpKind::hard_tune, detail::makeHardTuneFx, false, false, false },
        { ZorpKind::megaphone, detail::makeMegaphoneFx, false, false, false },
        { ZorpKind::spin, detail::makeSpinFx, false, true, false },
        { ZorpKind::ghost, detail::makeGhostFx, false, false, false },
        { ZorpKind::pump, detail::makePumpFx, false, true, false },
    };
    return rows;
}

std::string kindName (ZorpKind kind) { return zorpKindId (kind); }

/** A block at the catalogue defaults, except that the riser fits its sweep to the block and
    the reverb's gate closes 0.1 s after the input ends, so that both show what they read of
    the block range. */
EffectBlock defaultBlock (ZorpKind kind)
{
    EffectBlock block = makeEffectBlock (kind);
    if (kind == ZorpKind::riser)
        block.params[2] = 0.0f;
    if (kind == ZorpKind::reverb)
        block.params[4] = 0.1f;
    return block;
}

struct Call
{
    float amount = 1.0f;
    int first = 0;
    int end = 24000;
    double sampleRate = rate;
    float tempo = 120.0f;
    int position = 0;
};

/** Runs 1 s of noise through a fresh effect from the factory, in 512-sample blocks. */
Stereo renderThroughFactory (const EffectBlock& block, const Call& call, std::size_t length = 48000)
{
    auto fx = makeBlockEffect (block, call.amount, call.first, call.end, call.sampleRate, call.tempo);
    EXPECT_NE (fx, nullptr);
    Stereo audio = fxtest::noise (length, 0.4f);
    if (fx != nullptr)
        fxtest::runBlocks (*fx, audio, call.position);
    return audio;
}

TEST (BlockEffectFactory, GivesNoObjectForTheTimeEditsAndForKindsPastTheLast)
{
    const EffectBlock base = makeEffectBlock (ZorpKind::polish);
    const std::vector<int> withoutClass { 7, 8, 9, 12, 16, 17, 25, 26, 30, 200, 255 };

    for (int kind = 0; kind < 256; ++kind)
    {
        EffectBlock block = base;
        block.kind = (ZorpKind) kind;
        const bool expectNull = kind > 24 || std::find (withoutClass.begin(), withoutClass.end(), kind) != withoutClass.end();
        const auto fx = makeBlockEffect (block, 1.0f, 0, 48000, rate, 120.0f);
        EXPECT_EQ (fx == nullptr, expectNull) << "kind " << kind;
    }
}

TEST (BlockEffectFactory, PicksTheClassOfTheKind)
{
    // Same arguments through the factory and through the kind's own maker: a swapped row in
    // the factory's table shows up as different output.
    for (const auto& row : kindsWithClasses())
    {
        const EffectBlock block = defaultBlock (row.kind);
        const Call call;
        const Stereo viaFactory = renderThroughFactory (block, call);

        const detail::EffectArgs args { block, call.amount, call.first, call.end, call.sampleRate, call.tempo };
        auto direct = row.maker (args);
        ASSERT_NE (direct, nullptr) << kindName (row.kind);
        Stereo viaMaker = fxtest::noise (48000, 0.4f);
        fxtest::runBlocks (*direct, viaMaker, call.position);

        EXPECT_TRUE (viaFactory == viaMaker) << kindName (row.kind);
    }
}

TEST (BlockEffectFactory, NonFiniteAndOutOfRangeTemposActAsTheirLimits)
{
    struct TempoCase
    {
        float given;
        float actsAs;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<TempoCase> cases {
        { std::numeric_limits<float>::quiet_NaN(), 120.0f },
        { inf, 120.0f },
        { -inf, 120.0f },
        { 20.0f, 40.0f },
        { -50.0f, 40.0f },
        { 0.0f, 40.0f },
        { 999.0f, 300.0f },
        { 300.5f, 300.0f },
        { 1.0e30f, 300.0f },
    };

    // Only the pump and the echo throw read the tempo; the echo throw does so only when synced.
    EffectBlock pump = makeEffectBlock (ZorpKind::pump);
    EffectBlock echo = makeEffectBlock (ZorpKind::echo_throw);
    echo.params[5] = 0.5f; // sync_beats

    for (const auto* block : { &pump, &echo })
    {
        const std::string name = kindName (block->kind);
        for (const auto& c : cases)
        {
            Call given, reference;
            given.tempo = c.given;
            reference.tempo = c.actsAs;
            EXPECT_TRUE (renderThroughFactory (*block, given) == renderThroughFactory (*block, reference))
                << name << " at tempo " << c.given;
        }

        // The limits themselves are in force: just inside them the tempo still matters.
        for (const auto& [a, b] : { std::pair { 40.0f, 41.0f }, std::pair { 300.0f, 299.0f }, std::pair { 120.0f, 121.0f } })
        {
            Call first, second;
            first.tempo = a;
            second.tempo = b;
            EXPECT_FALSE (renderThroughFactory (*block, first) == renderThroughFactory (*block, second))
                << name << " at " << a << " and " << b << " BPM";
        }
    }
}

TEST (BlockEffectFactory, OnlyTheRiserAndTheBeefReadTheAmount)
{
    for (const auto& row : kindsWithClasses())
    {
        const EffectBlock block = defaultBlock (row.kind);
        Call low, high;
        low.amount = 0.25f;
        high.amount = 1.0f;
        const bool same = renderThroughFactory (block, low) == renderThroughFactory (block, high);
        EXPECT_EQ (same, ! row.readsAmount) << kindName (row.kind);
    }
}

TEST (BlockEffectFactory, ClassesReadOnlyTheirEndsOfTheBlockRange)
{
    for (const auto& row : kindsWithClasses())
    {
        const EffectBlock block = defaultBlock (row.kind);
        Call base, movedFirst, movedEnd;
        movedFirst.first = 4801;
        movedEnd.end = 12000;

        const Stereo reference = renderThroughFactory (block, base);
        EXPECT_EQ (reference == renderThroughFactory (block, movedFirst), ! row.readsFirst) << kindName (row.kind);
        EXPECT_EQ (reference == renderThroughFactory (block, movedEnd), ! row.readsEnd) << kindName (row.kind);
    }
}

TEST (BlockEffectFactory, SilenceHoldFollowsTheSampleRate)
{
    struct HoldCase
    {
        double sampleRate;
        int echoThrow;
        int reverbAndGhost;
    };
    const std::vector<HoldCase> cases {
        { 44100.0, 114660, 22050 },
        { 48000.0, 124800, 24000 },
        { 1000.0, 2600, 500 },
        { 22050.5, 57331, 11025 },
        { 1000000.0, 2600000, 500000 },
    };

    for (const auto& c : cases)
    {
        for (const auto& row : kindsWithClasses())
        {
            const auto fx = makeBlockEffect (defaultBlock (row.kind), 1.0f, 0, 48000, c.sampleRate, 120.0f);
            ASSERT_NE (fx, nullptr);
            int expected = 0;
            if (row.kind == ZorpKind::echo_throw)
                expected = c.echoThrow;
            else if (row.kind == ZorpKind::reverb || row.kind == ZorpKind::ghost)
                expected = c.reverbAndGhost;
            EXPECT_EQ (fx->silenceHoldSamples(), expected) << kindName (row.kind) << " at " << c.sampleRate << " Hz";
        }
    }
}

TEST (BlockEffectFactory, ProcessingNoSamplesChangesNothing)
{
    for (const auto& row : kindsWithClasses())
    {
        const EffectBlock block = defaultBlock (row.kind);
        auto plain = makeBlockEffect (block, 1.0f, 0, 24000, rate, 120.0f);
        auto interrupted = makeBlockEffect (block, 1.0f, 0, 24000, rate, 120.0f);
        ASSERT_NE (plain, nullptr);
        ASSERT_NE (interrupted, nullptr);

        Stereo a = fxtest::noise (48000, 0.4f);
        Stereo b = a;
        std::vector<float> sentinelLeft (4, 0.25f), sentinelRight (4, -0.25f);

        for (int done = 0; done < 48000; done += 512)
        {
            const int count = std::min (512, 48000 - done);
            plain->process (a.left.data() + done, a.right.data() + done, count, done);

            interrupted->process (sentinelLeft.data(), sentinelRight.data(), 0, done);
            interrupted->process (b.left.data() + done, b.right.data() + done, count, done);
            interrupted->process (sentinelLeft.data(), sentinelRight.data(), 0, done + count);
        }

        EXPECT_TRUE (a == b) << kindName (row.kind);
        EXPECT_EQ (sentinelLeft, std::vector<float> (4, 0.25f)) << kindName (row.kind);
        EXPECT_EQ (sentinelRight, std::vector<float> (4, -0.25f)) << kindName (row.kind);
    }
}

TEST (BlockEffectFactory, InPlaceEffectsDoNotHearHowTheHostCutsItsBlocks)
{
    // Hosts split their blocks unpredictably. Effects that recompute settings every 32
    // samples count those from the start of each call, so sizes that are multiples of 32
    // must give the same output as 512-sample blocks. The jet and the spin work out their
    // phase in single precision from each call's start, which moves it by a rounding step.
    std::vector<int> sizes;
    std::uint32_t x = 99u;
    for (int total = 0; total < 48000;)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const int size = 32 * (int) (1 + (x >> 8) % 16);
        sizes.push_back (size);
        total += size;
    }

    for (const auto& row : kindsWithClasses())
    {
        if (catalogueEntry (row.kind).editClass != (std::uint8_t) EditClass::inPlace)
            continue;

        const EffectBlock block = defaultBlock (row.kind);
        auto even = makeBlockEffect (block, 1.0f, 3000, 40000, rate, 120.0f);
        auto uneven = makeBlockEffect (block, 1.0f, 3000, 40000, rate, 120.0f);
        Stereo a = fxtest::noise (48000, 0.4f);
        Stereo b = a;
        fxtest::runBlocks (*even, a, 3000, 512);

        int done = 0;
        for (const int size : sizes)
        {
            const int count = std::min (size, 48000 - done);
            if (count <= 0)
                break;
            uneven->process (b.left.data() + done, b.right.data() + done, count, 3000 + done);
            done += count;
        }
        float largest = 0.0f;
        for (std::size_t i = 0; i < a.size(); ++i)
            largest = std::max ({ largest, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
        EXPECT_LT (largest, 1e-4f) << kindName (row.kind);
    }
}

TEST (BlockEffectFactory, ProcessingNeverTouchesTheHeap)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    // Every ring and scratch array is sized by the constructor; calls of any size up to 512,
    // at any place on the timeline, allocate and free nothing.
    for (const auto& row : kindsWithClasses())
    {
        auto fx = makeBlockEffect (defaultBlock (row.kind), 1.0f, 1000, 30000, rate, 120.0f);
        ASSERT_NE (fx, nullptr);
        Stereo audio = fxtest::noise (48000, 0.4f);

        pk::test::ScopedAllocationCounter counter;
        int position = 0;
        for (const int count : { 512, 1, 333, 0, 17, 512, 511, 32 })
        {
            fx->process (audio.left.data(), audio.right.data(), count, position);
            position += count;
        }
        fxtest::runBlocks (*fx, audio, position);
        EXPECT_EQ (counter.counts().allocations, 0u) << kindName (row.kind);
        EXPECT_EQ (counter.counts().frees, 0u) << kindName (row.kind);
    }
}

TEST (BlockEffectFactory, TwoEffectsFromTheSameArgumentsSoundTheSame)
{
    // Odd block sizes and a start far into the timeline: whatever a class derives from the
    // position must come out the same for both objects.
    for (const auto& row : kindsWithClasses())
    {
        const EffectBlock block = defaultBlock (row.kind);
        auto one = makeBlockEffect (block, 0.7f, 90000, 200000, rate, 133.0f);
        auto two = makeBlockEffect (block, 0.7f, 90000, 200000, rate, 133.0f);
        ASSERT_NE (one, nullptr);
        ASSERT_NE (two, nullptr);

        Stereo a = fxtest::noise (30000, 0.4f, 777u);
        Stereo b = a;
        fxtest::runBlocks (*one, a, 95000, 300);
        fxtest::runBlocks (*two, b, 95000, 300);
        EXPECT_TRUE (a == b) << kindName (row.kind);
        EXPECT_TRUE (fxtest::allFinite (a)) << kindName (row.kind);
    }
}

} // namespace
} // namespace pk::drop
