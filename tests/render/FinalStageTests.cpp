// The last loops of a render: send returns, a Blort track's tails rung out into the bus, and the
// final mix loop's end rules and progress.

#include "RenderTestSupport.h"

#include "render/FinalStage.h"
#include "render/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

constexpr double sr = 48000.0;

/** A tail effect that hums at a fixed level for ever. */
class HumEffect final : public BlockEffect
{
public:
    explicit HumEffect (float levelToUse) : level (levelToUse) {}

    void process (float* left, float* right, int numSamples, int) noexcept override
    {
        for (int k = 0; k < numSamples; ++k)
            left[k] = right[k] = level;
    }

    int silenceHoldSamples() const noexcept override { return 512; }

private:
    float level;
};

ScheduledZorp humTail (float level, int start, int end)
{
    ScheduledZorp e;
    e.kind = ZorpKind::reverb;
    e.stage = 4;
    e.editClass = static_cast<std::uint8_t> (EditClass::tail);
    e.start = start;
    e.end = end;
    e.ramp = 384;
    e.mix = 1.0f;
    e.amount = 1.0f;
    e.preStart = start - 24000;
    e.effect = std::make_unique<HumEffect> (level);
    return e;
}

struct ReturnRun
{
    std::vector<float> left;
    std::vector<float> right;
    float peak = 0.0f;
};

ReturnRun runReturn (bool isReverb, int blocks)
{
    const ScopedFlushToZero noDenormals;
    SendReturns returns;
    returns.reverb.prepare (sr);
    returns.echo.prepare (sr);
    // A send whose window starts at track sample 0 with an impulse.
    TrackWindow send;
    send.left.assign (4096, 0.0f);
    send.right.assign (4096, 0.0f);
    send.left[0] = send.right[0] = 1.0f;

    ReturnRun run;
    run.left.assign (static_cast<std::size_t> (blocks) * 512, 0.0f);
    run.right.assign (static_cast<std::size_t> (blocks) * 512, 0.0f);
    for (int b = 0; b < blocks; ++b)
        processSendReturn (b * 512, send, isReverb, returns, run.left.data() + b * 512,
                           run.right.data() + b * 512, run.peak);
    return run;
}

TEST (FinalStage, SendReturnsCarryOnlyTheWetSignal)
{
    struct Case
    {
        bool reverb;
        int firstPossibleWet; // pre-delay, or the echo time
    };
    for (const auto& c : { Case { true, 720 }, Case { false, 17000 } })
    {
        const auto run = runReturn (c.reverb, 60);
        // A dry leak would put the impulse itself at sample 0.
        for (int i = 0; i < c.firstPossibleWet; ++i)
            ASSERT_LT (std::abs (run.left[static_cast<std::size_t> (i)]), 1.0e-6f) << c.reverb << " " << i;
        // Past the send's end the return rings on.
        EXPECT_GT (rmsOf (run.left, 4096, run.left.size()), 1.0e-4) << c.reverb;
        EXPECT_GT (run.peak, 1.0e-3f) << c.reverb;
        float largest = 0.0f;
        for (float x : run.left)
            largest = std::max (largest, std::abs (x));
        EXPECT_LE (largest, run.peak) << c.reverb;
    }
}

TEST (FinalStage, BlortTrackWithoutTailsIsAddedIntoTheBus)
{
    BlortTrack track;
    track.left.assign (2000, 0.25f);
    track.right.assign (2000, -0.25f);
    BlortBus bus;
    bus.left.assign (2000, 0.5f);
    bus.right.assign (2000, 0.5f);
    StageList list;
    WorkBlock work;
    ASSERT_TRUE (runBlortTailLoop (list, track, bus, 48000, RenderControl {}, work));

    // The loop ends with the first quiet block past the track, which is added as silence.
    EXPECT_EQ (bus.left.size(), 2048u + 512u);
    EXPECT_EQ (bus.left[0], 0.75f);
    EXPECT_EQ (bus.right[1999], 0.25f);
    EXPECT_EQ (bus.left[2000], 0.0f);
}

TEST (FinalStage, BlortTailsStopAtTheTailCap)
{
    BlortTrack track;
    track.left.assign (1024, 0.0f);
    track.right.assign (1024, 0.0f);
    BlortBus bus;
    bus.left.assign (1024, 0.0f);
    bus.right.assign (1024, 0.0f);
    StageList list;
    list.entries.push_back (humTail (0.01f, 0, 512));
    WorkBlock work;
    ASSERT_TRUE (runBlortTailLoop (list, track, bus, 2048, RenderControl {}, work));

    // Blocks at 0 .. 2560: the last one starts before the cap of 1024 + 2048 samples.
    ASSERT_EQ (bus.left.size(), 3072u);
    EXPECT_FLOAT_EQ (bus.left[3071], 0.01f);
}

TEST (FinalStage, BlortTailLoopHonoursTheCancelFlag)
{
    BlortTrack track;
    track.left.assign (1024, 0.1f);
    track.right.assign (1024, 0.1f);
    BlortBus bus;
    StageList list;
    WorkBlock work;
    const std::atomic<bool> cancel { true };
    EXPECT_FALSE (runBlortTailLoop (list, track, bus, 2048, RenderControl { &cancel, nullptr }, work));
    EXPECT_TRUE (bus.left.empty());
}

struct MixRun
{
    std::vector<float> left;
    std::vector<float> right;
    float progress = -1.0f;
};

MixRun runMix (StageList& vocalList, const std::vector<float>& vocal, const FinalMixSettings& settings)
{
    const ScopedFlushToZero noDenormals;
    StageList blortsList;
    BlortBus bus;
    SendReturns returns;
    LookaheadLimiter limiter;
    limiter.prepare (sr);
    std::atomic<float> progress { -1.0f };
    // The loop writes its output over the vocal track it reads.
    MixRun run;
    run.left = vocal;
    run.right = vocal;
    EXPECT_TRUE (runFinalMixLoop (vocalList, run.left, run.right, blortsList, bus, &returns, limiter, settings,
                                  RenderControl { nullptr, &progress }));
    run.progress = progress.load();
    return run;
}

TEST (FinalStage, FixedLengthLoopStopsAtTheTarget)
{
    const std::vector<float> vocal (1024, 0.2f);
    StageList list;
    list.entries.push_back (humTail (0.01f, 0, 1 << 29)); // would ring for ever
    FinalMixSettings settings;
    settings.trackLength = 1024;
    settings.contentEnd = 1024;
    settings.target = 3000;
    settings.oneSecond = 48000;
    settings.progressDenominator = 3000;
    settings.autoLength = false;
    const auto run = runMix (list, vocal, settings);

    EXPECT_EQ (run.left.size(), 3000u);
    EXPECT_FLOAT_EQ (run.progress, 0.95f);
    EXPECT_NEAR (run.left[100], 0.21f, 1e-4f);
    EXPECT_NEAR (run.left[2000], 0.01f, 1e-4f);
}

TEST (FinalStage, AutomaticLengthWaitsForOneQuietSecondPastTheContent)
{
    const std::vector<float> vocal (1024, 0.2f);
    StageList list;
    FinalMixSettings settings;
    settings.trackLength = 1024;
    settings.contentEnd = 1024;
    settings.target = 1024 + 48000;
    settings.oneSecond = 1000;
    settings.progressDenominator = 4000;
    settings.autoLength = true;
    const auto run = runMix (list, vocal, settings);

    // The limiter's 72-sample latency is dropped; the run of 1000 quiet samples past sample
    // 1024 is complete after the fifth block, which ends the loop before its progress is told.
    EXPECT_EQ (run.left.size(), 5u * 512u - 72u);
    EXPECT_NEAR (run.progress, 0.5f + 0.45f * (4.0f * 512.0f - 72.0f) / 4000.0f, 1e-6f);
}

TEST (FinalStage, AutomaticLengthNeverRunsPastTheTailCap)
{
    const std::vector<float> vocal (1024, 0.2f);
    StageList list;
    list.entries.push_back (humTail (0.01f, 0, 512)); // input over at 512, never quiet
    FinalMixSettings settings;
    settings.trackLength = 1024;
    settings.contentEnd = 1024;
    settings.target = 1024 + 4096;
    settings.oneSecond = 1000;
    settings.progressDenominator = 4000;
    settings.autoLength = true;
    const auto run = runMix (list, vocal, settings);
    EXPECT_EQ (run.left.size(), 1024u + 4096u);
}

TEST (FinalStage, ReverbSendAddsOnlyItsWetSignalToTheDrop)
{
    TestVocal none;
    auto dry = bareTreatment (false, 2.0);
    dry.sounds.push_back (makeSoundBlock (BlortKind::impact, 0.5, 1.0, -12.0f));
    auto wet = dry;
    wet.sounds[0].reverbSend = 1.0f;

    const auto a = render (inputFor (none, dry));
    const auto b = render (inputFor (none, wet));
    ASSERT_EQ (a.left.size(), b.left.size());
    ASSERT_LT (peakOf (b), 0.9f); // the limiter stays a plain delay

    // Up to the reverb's 15 ms pre-delay past the Blort's start the two drops are the same.
    for (std::size_t i = 0; i < 24000 + 700; ++i)
        ASSERT_EQ (a.left[i], b.left[i]) << i;
    std::vector<float> diff (a.left.size());
    for (std::size_t i = 0; i < diff.size(); ++i)
        diff[i] = b.left[i] - a.left[i];
    EXPECT_GT (rmsOf (diff, 48000, 72000), 1.0e-3); // the tail after the Blort
}

TEST (FinalStage, EchoSendKeepsAnAutomaticDropGoing)
{
    TestVocal none;
    auto dry = bareTreatment();
    dry.sounds.push_back (makeSoundBlock (BlortKind::impact, 0.0, 0.5, -6.0f));
    auto echoed = dry;
    echoed.sounds[0].echoSend = 1.0f;

    const auto a = render (inputFor (none, dry));
    const auto b = render (inputFor (none, echoed));
    // Echoes every 375 ms, each 0.4 of the last: well over a second more before they fade.
    EXPECT_GT (b.left.size(), a.left.size() + 48000u);
    EXPECT_LT (b.left.size(), a.left.size() + 10u * 48000u);
}

TEST (FinalStage, BlortWithoutZorpsIsItsPlacedSoundThroughTheLimiter)
{
    TestVocal none;
    auto treatment = bareTreatment (false, 1.0);
    auto blort = makeSoundBlock (BlortKind::laser_shot, 0.1, 0.6, 6.0f); // loud enough to be limited
    blort.pan = 0.3f;
    treatment.sounds.push_back (blort);
    const auto drop = render (inputFor (none, treatment));
    ASSERT_EQ (drop.left.size(), 48000u);

    const ScopedFlushToZero noDenormals;
    const ScheduledBlort scheduled { &treatment.sounds[0], nullptr, 0.1, 0.6, 0, nullptr };
    std::vector<float> placedLeft, placedRight;
    ASSERT_TRUE (renderPlacedBlort (scheduled, sr, nullptr, placedLeft, placedRight));
    std::vector<float> left (48000 + 4096, 0.0f), right (48000 + 4096, 0.0f);
    for (std::size_t j = 0; j < placedLeft.size(); ++j)
    {
        left[4800 + j] = placedLeft[j];
        right[4800 + j] = placedRight[j];
    }
    LookaheadLimiter limiter;
    limiter.prepare (sr);
    for (std::size_t off = 0; off + 512 <= left.size(); off += 512)
        limiter.process (left.data() + off, right.data() + off, 512, masterCeiling);

    const auto lookahead = static_cast<std::size_t> (limiter.getLookahead());
    for (std::size_t j = 0; j < 48000 - 2400; ++j)
    {
        ASSERT_EQ (drop.left[j], std::clamp (left[j + lookahead], -masterCeiling, masterCeiling)) << j;
        ASSERT_EQ (drop.right[j], std::clamp (right[j + lookahead], -masterCeiling, masterCeiling)) << j;
    }
    EXPECT_GT (peakOf (drop), 0.9f);
}

TEST (FinalStage, VocalAndBlortsMixLinearlyBelowTheCeiling)
{
    // Each track rings out on its own and the mix is a plain sum while the limiter stays at
    // unity: the drop with both equals the drop of the vocal plus the drop of the Blorts.
    const auto vocal = sineVocal (220.0, 0.15f, 1.0, sr);
    const TestVocal none;
    auto vocalOnly = bareTreatment (false, 3.0);
    vocalOnly.effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.6f, 2.5f }));
    auto blortsOnly = bareTreatment (false, 3.0);
    blortsOnly.sounds.push_back (makeSoundBlock (BlortKind::impact, 0.2, 0.8, -18.0f));
    blortsOnly.sounds[0].reverbSend = 0.5f;
    auto busVerb = zorpAt (ZorpKind::reverb, 0.0, 1.0, { 0.8f, 3.0f }); // its own span: the Blorts drop has no vocal
    busVerb.target = ZorpTarget::blorts;
    blortsOnly.effects.push_back (busVerb);
    auto both = vocalOnly;
    both.sounds = blortsOnly.sounds;
    both.effects.push_back (busVerb);

    const auto a = render (inputFor (vocal, vocalOnly));
    const auto b = render (inputFor (none, blortsOnly));
    const auto ab = render (inputFor (vocal, both));
    ASSERT_LT (peakOf (ab), 0.8f);
    ASSERT_EQ (ab.left.size(), a.left.size());
    ASSERT_EQ (ab.left.size(), b.left.size());
    for (std::size_t i = 0; i < ab.left.size(); ++i)
    {
        ASSERT_NEAR (ab.left[i], a.left[i] + b.left[i], 1e-5f) << i;
        ASSERT_NEAR (ab.right[i], a.right[i] + b.right[i], 1e-5f) << i;
    }
    EXPECT_GT (rmsOf (b.left, 60000, 120000), 1e-3); // the Blorts' reverb rings on after them
}

TEST (FinalStage, BlortWithItsOwnZorpsReachesTheDropThroughTheBus)
{
    TestVocal none;
    auto treatment = bareTreatment (false, 1.5);
    treatment.sounds.push_back (makeSoundBlock (BlortKind::impact, 0.2, 1.0, -6.0f));
    auto z = makeEffectBlock (ZorpKind::crush);
    z.target = ZorpTarget::blort;
    z.sound = 0;
    treatment.effects.push_back (z);
    const auto drop = render (inputFor (none, treatment));
    EXPECT_EQ (rmsOf (drop.left, 0, 9000), 0.0);
    EXPECT_GT (rmsOf (drop.left, 9600, 48000), 0.01);
}

} // namespace
} // namespace pk::drop
