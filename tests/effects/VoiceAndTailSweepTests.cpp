// Properties every one of these ten effect classes must have: identical objects give
// identical output, a call of 0 samples changes nothing, how a call is split into blocks
// does not matter, the hold of the tail effects, and bad input never leaves output that is
// not finite.

#include "AllocationCounter.h"
#include "EffectBlockHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace pk::drop::fxtest
{
namespace
{

struct KindCase
{
    const char* name;
    ZorpKind kind;
    Maker maker;
    int holdAt44k; // silenceHoldSamples at 44.1 kHz
};

void PrintTo (const KindCase& c, std::ostream* os) { *os << c.name; }

const KindCase kindCases[] = {
    { "beef", ZorpKind::beef, detail::makeBeefFx, 0 },
    { "megaphone", ZorpKind::megaphone, detail::makeMegaphoneFx, 0 },
    { "roaring_20s", ZorpKind::roaring_20s, detail::makeRoaring20sFx, 0 },
    { "doubler", ZorpKind::doubler, detail::makeDoublerFx, 0 },
    { "jet", ZorpKind::jet, detail::makeJetFx, 0 },
    { "spin", ZorpKind::spin, detail::makeSpinFx, 0 },
    { "pump", ZorpKind::pump, detail::makePumpFx, 0 },
    { "echo_throw", ZorpKind::echo_throw, detail::makeEchoThrowFx, 114660 },
    { "reverb", ZorpKind::reverb, detail::makeReverbFx, 22050 },
    { "ghost", ZorpKind::ghost, detail::makeGhostFx, 22050 },
};

class EffectKindSweep : public ::testing::TestWithParam<KindCase>
{
protected:
    FxSetup setupFor (double sampleRate = 48000.0) const
    {
        FxSetup s;
        s.kind = GetParam().kind;
        s.sampleRate = sampleRate;
        s.firstSample = 3000;
        s.endSample = 3000 + 30000;
        // A size above 0 so the megaphone's room and reflections run too.
        if (s.kind == ZorpKind::megaphone)
            s.params = { { 2, 0.6f } };
        return s;
    }
};

TEST_P (EffectKindSweep, TwoObjectsFromTheSameArgumentsGiveIdenticalOutput)
{
    const auto setup = setupFor();
    auto a = makeFx (GetParam().maker, setup);
    auto b = makeFx (GetParam().maker, setup);
    ASSERT_NE (a, nullptr);

    Stereo inA = noise (48000, 0.4f);
    Stereo inB = inA;
    warmUp (*a, 0);
    warmUp (*b, 0);
    runBlocks (*a, inA, 8192);
    runBlocks (*b, inB, 8192);

    EXPECT_TRUE (inA == inB);
    EXPECT_GT (rms (inA.left, 0, inA.size()) + rms (inA.right, 0, inA.size()), 1e-4);
}

TEST_P (EffectKindSweep, ProcessingZeroSamplesChangesNothing)
{
    const auto setup = setupFor();
    auto a = makeFx (GetParam().maker, setup);
    auto b = makeFx (GetParam().maker, setup);

    Stereo inA = noise (8192, 0.4f);
    Stereo inB = inA;
    float sentinelLeft = 0.25f, sentinelRight = -0.5f;
    for (int done = 0; done < 8192; done += 512)
    {
        a->process (&sentinelLeft, &sentinelRight, 0, done);
        a->process (inA.left.data() + done, inA.right.data() + done, 512, done);
        b->process (inB.left.data() + done, inB.right.data() + done, 512, done);
    }

    EXPECT_EQ (sentinelLeft, 0.25f);
    EXPECT_EQ (sentinelRight, -0.5f);
    EXPECT_TRUE (inA == inB);
}

// The tail classes copy into 512-sample scratch arrays and the periodic ones take their
// phase from the position: none may depend on how a host splits its blocks.
TEST_P (EffectKindSweep, OutputDoesNotDependOnBlockSizes)
{
    FxSetup setup = setupFor();
    setup.endSample = 2147483647; // the fade and gate of the tails follow call starts
    auto a = makeFx (GetParam().maker, setup);
    auto b = makeFx (GetParam().maker, setup);

    Stereo inA = noise (24000, 0.4f);
    Stereo inB = inA;
    runBlocks (*a, inA, 0, 512);

    std::uint32_t state = 99u;
    for (int done = 0; done < (int) inB.size();)
    {
        state = state * 1664525u + 1013904223u;
        const int count = std::min ((int) (1 + (state >> 8) % 512), (int) inB.size() - done);
        b->process (inB.left.data() + done, inB.right.data() + done, count, done);
        done += count;
    }

    for (std::size_t i = 0; i < inA.size(); ++i)
    {
        ASSERT_NEAR (inA.left[i], inB.left[i], 1e-4f) << "sample " << i;
        ASSERT_NEAR (inA.right[i], inB.right[i], 1e-4f) << "sample " << i;
    }
}

// Every buffer is sized in the constructor: processing, also after the warm-up and with odd
// block sizes, never touches the heap.
TEST_P (EffectKindSweep, ProcessDoesNotAllocate)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    auto fx = makeFx (GetParam().maker, setupFor());
    Stereo audio = noise (20000, 0.4f);
    warmUp (*fx, 0);

    pk::test::ScopedAllocationCounter counter;
    int position = 8192;
    for (int count : { 512, 1, 333, 512, 0, 17, 512 })
    {
        fx->process (audio.left.data(), audio.right.data(), count, position);
        position += count;
    }
    runBlocks (*fx, audio, position);
    EXPECT_EQ (counter.counts().allocations, 0u);
    EXPECT_EQ (counter.counts().frees, 0u);
}

TEST_P (EffectKindSweep, SilenceHoldAt44k)
{
    auto fx = makeFx (GetParam().maker, setupFor (44100.0));
    EXPECT_EQ (fx->silenceHoldSamples(), GetParam().holdAt44k);
}

// Non-finite and huge input samples, with the parameters at the catalogue's limits and at
// the edge sample rates: the output stays finite, and the effect keeps working afterwards.
TEST_P (EffectKindSweep, BadInputSamplesNeverLeaveOutputThatIsNotFinite)
{
    const auto& row = catalogueEntry (GetParam().kind);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (double sampleRate : { 8000.0, 44100.0, 192000.0, 384000.0 })
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            FxSetup setup = setupFor (sampleRate);
            setup.params.clear();
            for (int p = 1; p < row.paramCount; ++p)
            {
                const auto& ps = row.params[(std::size_t) p];
                setup.params.push_back ({ p, corner == 0 ? ps.minValue : (corner == 1 ? ps.maxValue : ps.defaultValue) });
            }
            SCOPED_TRACE (std::to_string (sampleRate) + " Hz, corner " + std::to_string (corner));

            auto fx = makeFx (GetParam().maker, setup);
            const std::size_t n = (std::size_t) (0.6 * sampleRate); // past the longest slap of 0.4 s
            Stereo audio = noise (n, 0.5f);
            for (std::size_t i = 100; i < n / 2; i += 997)
            {
                audio.left[i] = nan;
                audio.right[i] = (i / 997) % 2 ? inf : -inf;
                audio.left[i + 1] = 1e30f;
                audio.right[i + 3] = -1e30f;
            }
            runBlocks (*fx, audio, setup.firstSample);

            ASSERT_TRUE (allFinite (audio));
            // Bad samples stop halfway; whatever state they reached, sound still comes out.
            EXPECT_GT (rms (audio.left, n / 2 + n / 8, n) + rms (audio.right, n / 2 + n / 8, n), 1e-5);
        }
    }
}

// Values beyond the catalogue (which a sanitised Treatment never holds) must not crash
// the effect; what it outputs is sanitised by its caller.
TEST_P (EffectKindSweep, ParametersBeyondTheCatalogueDoNotBreakTheEffect)
{
    const auto& row = catalogueEntry (GetParam().kind);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (float wild : { -1.0f, 2.0f, 1e30f, -1e30f, inf, -inf, nan })
    {
        FxSetup setup = setupFor();
        setup.params.clear();
        for (int p = 1; p < row.paramCount; ++p)
        {
            const auto& ps = row.params[(std::size_t) p];
            // -1 and 2 step just outside each end of the range.
            const float value = wild == -1.0f ? ps.minValue - 1.0f : (wild == 2.0f ? ps.maxValue + 1.0f : wild);
            setup.params.push_back ({ p, value });
        }
        SCOPED_TRACE (std::to_string (wild));

        auto fx = makeFx (GetParam().maker, setup);
        Stereo audio = noise (12000, 0.5f);
        runBlocks (*fx, audio, setup.firstSample);

        // Just outside the ranges every class still gives finite output.
        if (wild == -1.0f || wild == 2.0f)
        {
            EXPECT_TRUE (allFinite (audio));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (VoiceAndTailEffects,
                          EffectKindSweep,
                          ::testing::ValuesIn (kindCases),
                          [] (const ::testing::TestParamInfo<KindCase>& testInfo) { return std::string (testInfo.param.name); });

} // namespace
} // namespace pk::drop::fxtest
