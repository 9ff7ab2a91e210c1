// The vocoder: the voice's band envelopes shaping a fixed-note carrier.

#include "EffectBlockHarness.h"

#include "effects/EffectClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pk::drop
{
namespace
{

using fxtest::FxSetup;
using fxtest::Stereo;

Stereo runVocoder (float note, float tone, float clarity, double sampleRate, Stereo audio)
{
    FxSetup setup;
    setup.kind = ZorpKind::vocoder;
    setup.sampleRate = sampleRate;
    setup.params = { { 1, note }, { 2, tone }, { 3, clarity } };
    auto fx = fxtest::makeFx (detail::makeVocoderFx, setup);
    fxtest::warmUp (*fx, 0);
    fxtest::runBlocks (*fx, audio);
    return audio;
}

struct Voice
{
    float note, tone, clarity;
    double sampleRate;
};

TEST (VocoderFx, SilenceGivesSilence)
{
    // The carrier runs all the time; it must never be heard without a voice to shape it.
    const std::vector<Voice> voices {
        { 45.0f, 0.5f, 0.5f, 48000.0 },
        { 28.0f, 0.0f, 0.0f, 16000.0 },
        { 64.0f, 1.0f, 1.0f, 44100.0 },
        { 64.0f, 0.5f, 0.5f, 1000.0 },
        { 45.0f, 0.5f, 0.5f, 1000000.0 },
    };
    for (const auto& v : voices)
    {
        const Stereo out = runVocoder (v.note, v.tone, v.clarity, v.sampleRate, Stereo (20000));
        EXPECT_EQ (fxtest::peak (out.left), 0.0f) << v.note << " at " << v.sampleRate;
        EXPECT_EQ (fxtest::peak (out.right), 0.0f) << v.note << " at " << v.sampleRate;
    }
}

TEST (VocoderFx, OutputIsMonoAndScalesWithTheVoice)
{
    const Stereo loud = runVocoder (45.0f, 0.5f, 0.5f, 48000.0, fxtest::noise (48000, 0.5f));
    const Stereo quiet = runVocoder (45.0f, 0.5f, 0.5f, 48000.0, fxtest::noise (48000, 0.05f));

    EXPECT_EQ (loud.left, loud.right);
    // Band filters, followers and the sibilance path are all homogeneous: a voice ten times
    // quieter gives an output ten times quieter.
    const double ratio = fxtest::rms (loud.left, 4800, 48000) / fxtest::rms (quiet.left, 4800, 48000);
    EXPECT_NEAR (ratio, 10.0, 0.05);
    EXPECT_GT (fxtest::rms (loud.left, 4800, 48000), 0.01);
}

TEST (VocoderFx, SpeaksAtTheCarrierNote)
{
    struct Case
    {
        float note;
        double sampleRate;
        double carrierHz; // the sawtooths; the square sits an octave below
    };
    const std::vector<Case> cases {
        { 45.0f, 48000.0, 110.0 },
        { 64.0f, 48000.0, 329.63 },
        { 28.0f, 44100.0, 41.2 },
        { 64.0f, 1000.0, 200.0 }, // capped at 0.2 x the sample rate
    };

    for (const auto& c : cases)
    {
        const auto n = (std::size_t) c.sampleRate;
        const Stereo out = runVocoder (c.note, 0.5f, 0.5f, c.sampleRate, fxtest::noise (n, 0.5f));

        // Lines at the harmonics of the square's fundamental (half the carrier), and nothing
        // a quarter of the way between them. Up to the tenth harmonic of the carrier the
        // 9-cent detuned sawtooths stay well clear of the quarter points.
        const double sub = c.carrierHz / 2.0;
        const double maxHz = std::min (10.0 * c.carrierHz, 0.45 * c.sampleRate);
        double onLines = 0.0, offLines = 0.0;
        for (double f = sub; f < maxHz; f += sub)
        {
            onLines += fxtest::levelAt (out.left, f, c.sampleRate, n / 10, n);
            offLines += fxtest::levelAt (out.left, f + sub / 4.0, c.sampleRate, n / 10, n);
        }
        EXPECT_GT (onLines, 5.0 * offLines) << "note " << c.note << " at " << c.sampleRate;
    }
}

TEST (VocoderFx, ToneOpensTheTopAndClarityAddsTheSibilants)
{
    // Summed single-bin levels across a band of the output for a noise voice.
    auto bandLevel = [] (float tone, float clarity, double lowHz, double highHz) {
        const Stereo out = runVocoder (45.0f, tone, clarity, 48000.0, fxtest::noise (24000, 0.5f));
        double sum = 0.0;
        for (double f = lowHz; f <= highHz; f += 97.0)
            sum += fxtest::levelAt (out.left, f, 48000.0, 4800, 24000);
        return sum;
    };

    // The tone low-pass: 1500 Hz at tone 0, 12 kHz at tone 1 (no sibilance path in either).
    EXPECT_GT (bandLevel (1.0f, 0.0f, 5000.0, 7000.0), 8.0 * bandLevel (0.0f, 0.0f, 5000.0, 7000.0));
    // Above the top band only the high-passed voice is left: 0.35 of it at clarity 1, none at 0.
    EXPECT_GT (bandLevel (0.0f, 1.0f, 10000.0, 14000.0), 10.0 * bandLevel (0.0f, 0.0f, 10000.0, 14000.0));
}

TEST (VocoderFx, ANonFiniteVoiceSampleDoesNotSilenceTheRest)
{
    Stereo in = fxtest::noise (48000, 0.5f);
    in.left[1000] = std::numeric_limits<float>::quiet_NaN();
    in.right[2000] = std::numeric_limits<float>::infinity();
    const Stereo out = runVocoder (45.0f, 0.5f, 0.5f, 48000.0, in);
    EXPECT_TRUE (fxtest::allFinite (out));
    EXPECT_GT (fxtest::rms (out.left, 24000, 48000), 0.01);
}

} // namespace
} // namespace pk::drop
