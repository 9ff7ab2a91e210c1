// Beef, megaphone and roaring twenties: what each does to level, pitch, band and stereo,
// where it must do nothing at all, and where its delay line and noise must land.

#include "EffectBlockHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>

namespace pk::drop::fxtest
{
namespace
{

bool bitExact (const Stereo& a, const Stereo& b)
{
    return a.size() == b.size()
        && std::memcmp (a.left.data(), b.left.data(), a.size() * sizeof (float)) == 0
        && std::memcmp (a.right.data(), b.right.data(), a.size() * sizeof (float)) == 0;
}

// ---------------------------------------------------------------------------------- beef

struct BeefPassCase
{
    const char* what;
    float amount;
    float body, depth, width;
};

void PrintTo (const BeefPassCase& c, std::ostream* os) { *os << c.what; }

// Beef scales itself by the amount: these settings must leave the audio bit-exact.
class BeefPassThrough : public ::testing::TestWithParam<BeefPassCase>
{};

TEST_P (BeefPassThrough, LeavesAudioBitExact)
{
    const auto& c = GetParam();
    FxSetup setup;
    setup.kind = ZorpKind::beef;
    setup.amount = c.amount;
    setup.params = { { 1, c.body }, { 2, c.depth }, { 3, c.width } };
    auto fx = makeFx (detail::makeBeefFx, setup);

    const Stereo in = noise (9000, 0.7f);
    Stereo out = in;
    runBlocks (*fx, out);
    EXPECT_TRUE (bitExact (in, out)) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Beef, BeefPassThrough, ::testing::Values (BeefPassCase { "amount 0 at the defaults", 0.0f, 5.0f, -3.0f, 0.4f }, BeefPassCase { "amount 0 at the extremes", 0.0f, 12.0f, -7.0f, 1.0f },
                                                                    // 0.01 x -3 = -0.03 semitones is not above the shifter's threshold.
                                                                    BeefPassCase { "a shift of 0.03 semitones", 0.01f, 0.0f, -3.0f, 0.0f }));

TEST (Beef, AShiftJustPastTheThresholdChangesTheAudio)
{
    FxSetup setup;
    setup.kind = ZorpKind::beef;
    setup.amount = 0.011f;
    setup.params = { { 1, 0.0f }, { 2, -3.0f }, { 3, 0.0f } };
    auto fx = makeFx (detail::makeBeefFx, setup);

    const Stereo in = noise (9000, 0.7f);
    Stereo out = in;
    runBlocks (*fx, out);
    EXPECT_FALSE (bitExact (in, out));
}

TEST (Beef, ShiftsDownByTheAmountTimesTheDepth)
{
    for (float amount : { 1.0f, 0.5f })
    {
        FxSetup setup;
        setup.kind = ZorpKind::beef;
        setup.amount = amount;
        setup.params = { { 1, 0.0f }, { 2, -6.0f }, { 3, 0.0f } };
        auto fx = makeFx (detail::makeBeefFx, setup);

        Stereo audio = sine (440.0, 48000.0, 48000);
        runBlocks (*fx, audio);

        const double shifted = 440.0 * std::pow (2.0, -6.0 * amount / 12.0);
        const double atShift = levelAt (audio.left, shifted, 48000.0, 12000, 48000);
        const double atInput = levelAt (audio.left, 440.0, 48000.0, 12000, 48000);
        EXPECT_GT (atShift, 4.0 * atInput) << "amount " << amount;
    }
}

struct BeefLevelCase
{
    float amount;
    double expectedHighGain;  // the level trim, where neither filter acts
    double lowBoostAtLeastDb; // at 160 Hz, relative to the trimmed level
};

void PrintTo (const BeefLevelCase& c, std::ostream* os) { *os << "amount " << c.amount; }

class BeefBody : public ::testing::TestWithParam<BeefLevelCase>
{};

// Body 5 dB: +5 dB at 160 Hz with a +2.5 dB shelf under it, all trimmed by 10^(-0.0175 body);
// at amount 0.5 everything halves.
TEST_P (BeefBody, BoostsTheBodyAndTrimsTheLevel)
{
    const auto& c = GetParam();
    FxSetup setup;
    setup.kind = ZorpKind::beef;
    setup.amount = c.amount;
    setup.params = { { 1, 5.0f }, { 2, 0.0f }, { 3, 0.0f } };

    auto measure = [&] (double frequency) {
        auto fx = makeFx (detail::makeBeefFx, setup);
        Stereo audio = sine (frequency, 48000.0, 24000, 0.25f);
        runBlocks (*fx, audio);
        return levelAt (audio.left, frequency, 48000.0, 12000, 24000) / 0.25;
    };

    const double high = measure (8000.0);
    EXPECT_NEAR (high, c.expectedHighGain, 0.01);

    const double bodyDb = 20.0 * std::log10 (measure (160.0) / c.expectedHighGain);
    EXPECT_GT (bodyDb, c.lowBoostAtLeastDb);
    EXPECT_LT (bodyDb, c.lowBoostAtLeastDb + 2.5 * c.amount + 0.3);
}

INSTANTIATE_TEST_SUITE_P (Beef, BeefBody, ::testing::Values (BeefLevelCase { 1.0f, 0.8181, 5.0 - 0.05 }, BeefLevelCase { 0.5f, 0.9045, 2.5 - 0.05 }));

TEST (Beef, WidensAMonoVoice)
{
    FxSetup setup;
    setup.kind = ZorpKind::beef;
    setup.params = { { 1, 0.0f }, { 2, 0.0f }, { 3, 0.4f } };
    auto fx = makeFx (detail::makeBeefFx, setup);

    Stereo audio = noise (24000, 0.5f);
    audio.right = audio.left;
    runBlocks (*fx, audio);

    double diff = 0.0;
    for (std::size_t i = 4800; i < audio.size(); ++i)
        diff += std::abs (audio.left[i] - audio.right[i]);
    EXPECT_GT (diff / (double) (audio.size() - 4800), 0.05);
}

// ----------------------------------------------------------------------------- megaphone

FxSetup megaphone (float drive, float size, double sampleRate = 48000.0)
{
    FxSetup setup;
    setup.kind = ZorpKind::megaphone;
    setup.sampleRate = sampleRate;
    setup.params = { { 1, drive }, { 2, size } };
    return setup;
}

TEST (Megaphone, SilenceStaysSilent)
{
    for (float size : { 0.0f, 1.0f })
    {
        auto fx = makeFx (detail::makeMegaphoneFx, megaphone (1.0f, size));
        Stereo audio (48000);
        runBlocks (*fx, audio);
        EXPECT_EQ (peak (audio.left), 0.0f) << "size " << size;
        EXPECT_EQ (peak (audio.right), 0.0f) << "size " << size;
    }
}

TEST (Megaphone, WithoutSizeBothChannelsCarryTheSameSignal)
{
    auto fx = makeFx (detail::makeMegaphoneFx, megaphone (0.5f, 0.0f));
    Stereo audio = noise (24000, 0.5f);
    runBlocks (*fx, audio);
    EXPECT_TRUE (audio.left == audio.right);
    EXPECT_GT (rms (audio.left, 0, audio.size()), 0.01);
}

TEST (Megaphone, KeepsTheHornBandAndTheInputLoudness)
{
    for (float drive : { 0.0f, 0.5f, 1.0f })
    {
        auto fx = makeFx (detail::makeMegaphoneFx, megaphone (drive, 0.0f));
        Stereo low = sine (100.0, 48000.0, 96000, 0.2f);
        Stereo mid = sine (2000.0, 48000.0, 96000, 0.2f);
        Stereo audio (96000);
        for (std::size_t i = 0; i < audio.size(); ++i)
            audio.left[i] = audio.right[i] = low.left[i] + mid.left[i];
        const double inputRms = rms (audio.left, 48000, 96000);
        runBlocks (*fx, audio);

        const double atMid = levelAt (audio.left, 2000.0, 48000.0, 48000, 96000);
        const double atLow = levelAt (audio.left, 100.0, 48000.0, 48000, 96000);
        EXPECT_GT (atMid, 10.0 * atLow) << "drive " << drive;

        // The power followers bring the driven horn back to the input's level.
        const double outputRms = rms (audio.left, 48000, 96000);
        EXPECT_NEAR (20.0 * std::log10 (outputRms / inputRms), 0.0, 1.0) << "drive " << drive;
    }
}

// The left channel's late reflection reads 157 samples beyond the long delay. At these rates
// a ring sized for the long delay alone is shorter than that read, which would put the
// reflection a few samples after the direct sound. Until the first reflection (130 ms) and
// the room's pre-delay, both channels must carry only the direct sound.
TEST (Megaphone, LateReflectionReadsOnlyWithinItsRing)
{
    for (double sampleRate : { 48000.0, 56000.0, 112700.0, 225600.0 })
    {
        const int longDelay = (int) (0.29 * sampleRate);
        int ringForLongDelayOnly = 16;
        while (ringForLongDelayOnly < longDelay + 16 + 8)
            ringForLongDelayOnly *= 2;
        if (sampleRate != 48000.0)
        {
            ASSERT_GT (longDelay + 157, ringForLongDelayOnly - 1) << "a rate that shows the fault";
        }

        auto fx = makeFx (detail::makeMegaphoneFx, megaphone (0.5f, 1.0f, sampleRate));
        warmUp (*fx, -8192);

        const std::size_t n = (std::size_t) (0.04 * sampleRate);
        Stereo audio (n);
        for (std::size_t i = 0; i < (std::size_t) (0.002 * sampleRate); ++i)
            audio.left[i] = audio.right[i] = (float) std::sin (2.0 * std::numbers::pi * 1000.0 * (double) i / sampleRate);
        runBlocks (*fx, audio);

        EXPECT_GT (peak (audio.left), 0.05f) << sampleRate;
        EXPECT_TRUE (audio.left == audio.right) << sampleRate << " Hz";
    }
}

TEST (Megaphone, SizeAddsReflectionsAtTheirDelays)
{
    auto fx = makeFx (detail::makeMegaphoneFx, megaphone (0.5f, 1.0f));
    warmUp (*fx, -8192);

    Stereo audio (20000);
    for (std::size_t i = 0; i < 96; ++i)
        audio.left[i] = audio.right[i] = (float) std::sin (2.0 * std::numbers::pi * 1000.0 * (double) i / 48000.0);
    runBlocks (*fx, audio);

    // Each reflection is a scaled copy of the direct sound; the room around it is diffuse.
    // Find each copy by correlation with the direct sound (the first 400 samples).
    auto bestLag = [&] (const std::vector<float>& channel, std::size_t from, std::size_t to) {
        double best = -1e30;
        std::size_t lag = from;
        for (std::size_t l = from; l < to; ++l)
        {
            double c = 0.0;
            for (std::size_t i = 0; i < 400; ++i)
                c += (double) audio.left[i] * (double) channel[l + i];
            if (c > best)
            {
                best = c;
                lag = l;
            }
        }
        return lag;
    };

    // 130 ms (6240 samples) on the left, 211 samples later on the right; 290 ms on the right,
    // 157 samples later on the left (0.29 x 48000 truncates to 13919 in double precision).
    const auto longDelay = (std::size_t) (0.29 * 48000.0);
    EXPECT_EQ (bestLag (audio.left, 6000, 6400), 6240u);
    EXPECT_EQ (bestLag (audio.right, 6300, 6700), 6240u + 211u);
    EXPECT_EQ (bestLag (audio.right, 13700, 14000), longDelay);
    EXPECT_EQ (bestLag (audio.left, 13900, 14200), longDelay + 157u);
}

// ------------------------------------------------------------------------- roaring_20s

FxSetup roaring (float crackle, float pops, float hiss, float wobble, float gramophone, int first = 0)
{
    FxSetup setup;
    setup.kind = ZorpKind::roaring_20s;
    setup.firstSample = first;
    setup.params = { { 1, crackle }, { 2, pops }, { 3, hiss }, { 4, wobble }, { 5, gramophone } };
    return setup;
}

TEST (Roaring20s, EveryParameterAtZeroPassesTheInputThrough)
{
    auto fx = makeFx (detail::makeRoaring20sFx, roaring (0, 0, 0, 0, 0));
    const Stereo in = noise (20000, 0.9f);
    Stereo out = in;
    runBlocks (*fx, out);
    EXPECT_TRUE (bitExact (in, out));
}

TEST (Roaring20s, GramophoneNarrowsTheImage)
{
    auto fx = makeFx (detail::makeRoaring20sFx, roaring (0, 0, 0, 0, 1.0f));
    Stereo audio = sine (1000.0, 48000.0, 24000, 0.3f);
    for (auto& s : audio.right)
        s = -s; // all side, no mid
    runBlocks (*fx, audio);
    // Only a tenth of the side survives, well before any drive.
    EXPECT_LT (rms (audio.left, 12000, 24000), 0.2 * 0.3 / std::sqrt (2.0) * 1.8);
    EXPECT_GT (rms (audio.left, 12000, 24000), 0.0);
}

// One turn of a 78 rpm record at 48 kHz is 36923 samples, and every turn has one pop of 0.22
// at the same place, on top of the random ones.
TEST (Roaring20s, EveryTurnHasItsPopAtTheSamePlace)
{
    constexpr int turn = 36923;
    const double popDecay = std::exp (-1.0 / (0.0016 * 48000.0));

    for (int first : { 0, 7777, -123456 })
    {
        auto fx = makeFx (detail::makeRoaring20sFx, roaring (0, 1.0f, 0, 0, 0, first));
        Stereo audio ((std::size_t) (5 * turn));
        runBlocks (*fx, audio, first);

        // A pop is a jump of the left output over its decayed previous value.
        std::vector<int> fixedPops;
        for (std::size_t i = 1; i < audio.size(); ++i)
        {
            const double jump = audio.left[i] - audio.left[i - 1] * popDecay;
            if (std::abs (jump - 0.22) < 2e-4)
                fixedPops.push_back ((int) i);
        }

        ASSERT_GE (fixedPops.size(), 5u) << "first " << first;
        const int place = fixedPops.front() % turn;
        int hits = 0;
        for (int k = 0; k < 5; ++k)
            for (int p : fixedPops)
                hits += (p == place + k * turn);
        EXPECT_EQ (hits, 5) << "first " << first;
    }
}

// The record noise is seeded from the block's first sample and the fixed pop sits at a place
// within each turn: processing a whole turn later gives the same output, another block's
// first sample other noise.
TEST (Roaring20s, NoiseFollowsTheBlocksFirstSample)
{
    auto run = [] (int first, int position) {
        auto fx = makeFx (detail::makeRoaring20sFx, roaring (0.8f, 0.6f, 0.5f, 0.4f, 0.7f, first));
        Stereo audio = sine (300.0, 48000.0, 24000, 0.2f);
        runBlocks (*fx, audio, position);
        return audio;
    };
    EXPECT_TRUE (run (1000, 1000) == run (1000, 1000 + 36923));
    EXPECT_FALSE (run (1000, 1000) == run (2000, 2000));
}

// A first sample equal to the seed constant would give a xorshift state of 0, which never
// changes: every draw would be 0 and a crackle would fire on every sample.
TEST (Roaring20s, ASeedOfZeroIsReplaced)
{
    auto crackleLevel = [] (int first) {
        auto fx = makeFx (detail::makeRoaring20sFx, roaring (1.0f, 0.0f, 0.0f, 0.0f, 0.0f, first));
        Stereo audio (48000);
        runBlocks (*fx, audio, first);
        return rms (audio.left, 0, audio.size());
    };
    const double usual = crackleLevel (1000);
    const double zeroSeed = crackleLevel (0x1920F00D);
    EXPECT_GT (usual, 1e-4);
    EXPECT_LT (zeroSeed, 3.0 * usual);
    EXPECT_GT (zeroSeed, usual / 3.0);
}

} // namespace
} // namespace pk::drop::fxtest
