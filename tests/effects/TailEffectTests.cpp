// Echo throw, reverb and ghost: the wet signal alone, the echo times that the slap and the
// tempo sync choose, how the tails end after the block, and the ghost's pitch and silence.

#include "EffectBlockHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace pk::drop::fxtest
{
namespace
{

constexpr double sr = 48000.0;

Stereo impulseAt (std::size_t n, std::size_t at, float value = 1.0f)
{
    Stereo s (n);
    s.left[at] = value;
    s.right[at] = value;
    return s;
}

// ---------------------------------------------------------------------------- echo throw

struct EchoTimeCase
{
    const char* what;
    float timeS, slapMs, syncBeats, tempo;
    double expectedSeconds;
};

void PrintTo (const EchoTimeCase& c, std::ostream* os) { *os << c.what; }

class EchoThrowTime : public ::testing::TestWithParam<EchoTimeCase>
{};

TEST_P (EchoThrowTime, FirstEchoLandsAtTheChosenTime)
{
    const auto& c = GetParam();
    FxSetup setup;
    setup.kind = ZorpKind::echo_throw;
    setup.tempo = c.tempo;
    setup.params = { { 1, c.timeS }, { 2, c.slapMs }, { 3, 0.0f }, { 5, c.syncBeats } };
    auto fx = makeFx (detail::makeEchoThrowFx, setup);

    Stereo audio = impulseAt ((std::size_t) (2.7 * sr), 0);
    runBlocks (*fx, audio);

    const double expected = c.expectedSeconds * sr;
    EXPECT_NEAR ((double) peakIndex (audio.left), expected, 1.5) << c.what;
    // The right echo comes 3 % later.
    EXPECT_NEAR ((double) peakIndex (audio.right), 1.03 * expected, 2.5) << c.what;
    EXPECT_GT (peak (audio.left), 0.5f);
}

INSTANTIATE_TEST_SUITE_P (EchoThrow, EchoThrowTime, ::testing::Values (EchoTimeCase { "the set time", 0.25f, 0.0f, 0.0f, 120.0f, 0.25 }, EchoTimeCase { "a slap wins over the time", 0.25f, 120.0f, 0.0f, 120.0f, 0.12 }, EchoTimeCase { "a slap wins over the sync", 1.5f, 120.0f, 0.75f, 120.0f, 0.12 }, EchoTimeCase { "0.75 beats at 120 BPM", 1.5f, 0.0f, 0.75f, 120.0f, 0.375 }, EchoTimeCase { "1 beat at 300 BPM", 1.5f, 0.0f, 1.0f, 300.0f, 0.2 }, EchoTimeCase { "2 beats at 40 BPM, lowered to 2 s", 0.25f, 0.0f, 2.0f, 40.0f, 2.0 }));

TEST (EchoThrow, OutputsTheEchoesWithoutTheDrySignal)
{
    FxSetup setup;
    setup.kind = ZorpKind::echo_throw;
    auto fx = makeFx (detail::makeEchoThrowFx, setup);

    Stereo audio = noise (9000, 0.5f); // shorter than the 0.25 s echo
    for (std::size_t i = 4000; i < audio.size(); ++i)
        audio.left[i] = audio.right[i] = 0.0f;
    runBlocks (*fx, audio);
    EXPECT_LT (peak (audio.left, 0, 4000), 1e-6f);
    EXPECT_LT (peak (audio.right, 0, 4000), 1e-6f);
}

// With the block ending at once and a 0.6 s fade-out, the feedback is gone from 28800
// samples after the end; with no end it keeps repeating.
TEST (EchoThrow, FeedbackFadesOutAfterTheBlocksEnd)
{
    auto tailLevel = [] (int endSample) {
        FxSetup setup;
        setup.kind = ZorpKind::echo_throw;
        setup.endSample = endSample;
        setup.params = { { 1, 0.1f }, { 3, 0.9f }, { 4, 0.6f } };
        auto fx = makeFx (detail::makeEchoThrowFx, setup);
        Stereo audio = noise ((std::size_t) (2.5 * sr), 0.5f);
        for (std::size_t i = 2400; i < audio.size(); ++i)
            audio.left[i] = audio.right[i] = 0.0f;
        runBlocks (*fx, audio);
        return std::pair { rms (audio.left, 4800, 9600), rms (audio.left, (std::size_t) (1.5 * sr), (std::size_t) (2.5 * sr)) };
    };

    const auto [earlyFading, lateFading] = tailLevel (2400);
    const auto [earlyHeld, lateHeld] = tailLevel (std::numeric_limits<int>::max());
    EXPECT_NEAR (earlyFading / earlyHeld, 1.0, 0.05);
    EXPECT_GT (lateHeld, 1e-3);
    EXPECT_LT (lateFading, 1e-4 * lateHeld);
}

// The fade is taken from the position of each call's first sample, in 64 bits: a call far
// past an end near the top of the int range neither overflows nor brings the feedback back.
TEST (EchoThrow, FadeHoldsAtTheEdgesOfTheTimeline)
{
    FxSetup setup;
    setup.kind = ZorpKind::echo_throw;
    setup.firstSample = -2147483647 - 1;
    setup.endSample = -2147483000;
    setup.params = { { 1, 0.05f }, { 3, 0.9f }, { 4, 0.1f } };
    auto fx = makeFx (detail::makeEchoThrowFx, setup);

    Stereo audio = noise (48000, 0.5f);
    for (std::size_t i = 1200; i < audio.size(); ++i)
        audio.left[i] = audio.right[i] = 0.0f;
    runBlocks (*fx, audio, 2147483647 - 48000);
    EXPECT_TRUE (allFinite (audio));
    EXPECT_LT (rms (audio.left, 36000, 48000), 1e-5);
}

// -------------------------------------------------------------------------------- reverb

FxSetup reverb (float decay, float gateHold, int endSample = std::numeric_limits<int>::max())
{
    FxSetup setup;
    setup.kind = ZorpKind::reverb;
    setup.endSample = endSample;
    setup.params = { { 1, decay }, { 2, 0.2f }, { 3, 12.0f }, { 4, gateHold } };
    return setup;
}

TEST (Reverb, OutputsOnlyTheWetSignal)
{
    auto fx = makeFx (detail::makeReverbFx, reverb (1.5f, 0.0f));
    Stereo audio = impulseAt (9600, 0);
    runBlocks (*fx, audio);
    // Nothing before the 12 ms pre-delay and the shortest comb.
    EXPECT_LT (peak (audio.left, 0, 1500), 1e-6f);
    EXPECT_GT (peak (audio.left, 1500, 9600), 1e-3f);
}

struct DecayCase
{
    float decay;
};

void PrintTo (const DecayCase& c, std::ostream* os) { *os << "decay " << c.decay; }

class ReverbDecay : public ::testing::TestWithParam<DecayCase>
{};

// The level falls by 60 dB over the decay time.
TEST_P (ReverbDecay, FallsSixtyDecibelsOverTheDecayTime)
{
    const float decay = GetParam().decay;
    auto fx = makeFx (detail::makeReverbFx, reverb (decay, 0.0f));
    Stereo audio = noise ((std::size_t) (3.0 * sr), 0.5f);
    for (std::size_t i = 2400; i < audio.size(); ++i)
        audio.left[i] = audio.right[i] = 0.0f;
    runBlocks (*fx, audio);

    const double a = rms (audio.left, (std::size_t) (0.3 * sr), (std::size_t) (0.5 * sr));
    const double b = rms (audio.left, (std::size_t) (1.3 * sr), (std::size_t) (1.5 * sr));
    EXPECT_NEAR (20.0 * std::log10 (a / b), 60.0 / decay, 6.0);
}

INSTANTIATE_TEST_SUITE_P (Reverb, ReverbDecay, ::testing::Values (DecayCase { 1.0f }, DecayCase { 1.5f }, DecayCase { 3.0f }));

// With a gate hold the tail is cut that long after the input stops being active, and a call
// whose first sample is the block's end already counts as ended.
TEST (Reverb, GateClosesAfterTheHoldFromTheBlocksEnd)
{
    constexpr int end = 24576; // a call boundary
    auto tail = [] (int endSample, float hold) {
        auto fx = makeFx (detail::makeReverbFx, reverb (3.0f, hold, endSample));
        Stereo audio = noise ((std::size_t) (1.5 * sr), 0.5f);
        for (std::size_t i = (std::size_t) end; i < audio.size(); ++i)
            audio.left[i] = audio.right[i] = 0.0f;
        runBlocks (*fx, audio);
        return audio;
    };

    const Stereo open = tail (end, 0.0f);
    const Stereo gated = tail (end, 0.1f);
    const Stereo gatedLater = tail (end + 1, 0.1f);

    const std::size_t afterHold = (std::size_t) end + 4800;
    EXPECT_NEAR (rms (gated.left, end, afterHold) / rms (open.left, end, afterHold), 1.0, 0.01);
    // The gate closes with a 60 ms time constant: 200 ms on it is below -29 dB, 500 ms on
    // below -70 dB.
    EXPECT_LT (rms (gated.left, afterHold + 9600, afterHold + 14400), 0.04 * rms (open.left, afterHold + 9600, afterHold + 14400));
    EXPECT_LT (rms (gated.left, afterHold + 24000, afterHold + 28800), 3e-4 * rms (open.left, afterHold + 24000, afterHold + 28800));

    // Ending one sample later keeps the input active for the call at `end`: the gate closes a
    // whole call (512 samples) later.
    const double closing = rms (gated.left, afterHold, afterHold + 1024);
    const double closingLater = rms (gatedLater.left, afterHold, afterHold + 1024);
    EXPECT_LT (closing, 0.9 * closingLater);
    EXPECT_NEAR (rms (gatedLater.left, afterHold + 512, afterHold + 1536) / closing, 1.0, 0.15);
}

// --------------------------------------------------------------------------------- ghost

FxSetup ghost (float pitch, float air, float decay)
{
    FxSetup setup;
    setup.kind = ZorpKind::ghost;
    setup.params = { { 1, pitch }, { 2, air }, { 3, decay } };
    return setup;
}

TEST (Ghost, SilenceStaysSilent)
{
    auto fx = makeFx (detail::makeGhostFx, ghost (12.0f, 1.0f, 8.0f));
    warmUp (*fx, -8192);
    Stereo audio ((std::size_t) sr);
    runBlocks (*fx, audio);
    EXPECT_EQ (peak (audio.left), 0.0f);
    EXPECT_EQ (peak (audio.right), 0.0f);
}

struct GhostPitchCase
{
    float pitch;
    double expectedFrequency;
};

void PrintTo (const GhostPitchCase& c, std::ostream* os) { *os << "pitch " << c.pitch << " -> " << c.expectedFrequency << " Hz"; }

class GhostPitch : public ::testing::TestWithParam<GhostPitchCase>
{};

// The ghost voice is the input shifted up by the pitch, bounded to 0..24 semitones. At 200 Hz
// the shifter's two grains, half a 70 ms window apart, stay in phase at every shift.
TEST_P (GhostPitch, ShiftsTheVoiceUp)
{
    const auto& c = GetParam();
    auto fx = makeFx (detail::makeGhostFx, ghost (c.pitch, 0.0f, 0.5f));
    Stereo audio = sine (200.0, sr, 48000, 0.3f);
    runBlocks (*fx, audio);

    const double atExpected = levelAt (audio.left, c.expectedFrequency, sr, 12000, 48000);
    EXPECT_GT (atExpected, 0.03);
    for (double other : { 200.0, 400.0, 800.0 })
    {
        if (other != c.expectedFrequency)
        {
            EXPECT_GT (atExpected, 3.0 * levelAt (audio.left, other, sr, 12000, 48000)) << "pitch " << c.pitch << " against " << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Ghost, GhostPitch, ::testing::Values (GhostPitchCase { 0.0f, 200.0 }, GhostPitchCase { 12.0f, 400.0 }, GhostPitchCase { 24.0f, 800.0 }, GhostPitchCase { 30.0f, 800.0 }, GhostPitchCase { -5.0f, 200.0 }));

TEST (Ghost, AirAddsBreathThatFollowsTheVoice)
{
    auto hissLevel = [] (float air) {
        auto fx = makeFx (detail::makeGhostFx, ghost (0.0f, air, 0.5f));
        Stereo audio = sine (300.0, sr, 24000, 0.3f);
        runBlocks (*fx, audio);
        return levelAt (audio.left, 6000.0, sr, 12000, 24000) + levelAt (audio.left, 5000.0, sr, 12000, 24000);
    };
    EXPECT_LT (hissLevel (0.0f), 1e-4);
    EXPECT_GT (hissLevel (1.0f), 1e-3);
}

} // namespace
} // namespace pk::drop::fxtest
