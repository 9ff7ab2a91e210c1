// The audio callback on synthetic input and hand-made play buffers: host block splits, INPUT
// off, bypass during playback, the seamless restart, loop at the end with the published playhead,
// offline processing, the host's position, and whether audio is running.

#include "PlaybackFixture.h"

#include "CaseNames.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace pk::test;
constexpr double rate = 48000.0;
// Not an upper limit for the tests' blocks: the split test passes 12000 samples in one call and
// the mono test 960, so the callback has to cope with more than it was prepared for.
constexpr int prepared = 512;
constexpr int ramp = 240; // 5 ms at 48 kHz

// The value depends on the absolute sample index and not on the block, so the input stays the same
// however the blocks are cut. The 0.7 rad phase shift makes the two channels differ, so mixing
// them up would change the output.
float tone (int channel, juce::int64 i)
{
    return 0.4f * (float) std::sin (0.031 * (double) i + (channel == 0 ? 0.0 : 0.7));
}

// A drop whose every sample tells where it is.
float indexSample (int channel, int i)
{
    // Counting from i + 1 keeps sample 0 at 1e-5, distinct from silence, and the right channel is
    // the left one negated. For 48000 samples the peak is 0.48, so neighbouring samples remain
    // distinct as floats and tests can compare them exactly.
    return (channel == 0 ? 1.0f : -1.0f) * 1.0e-5f * (float) (i + 1);
}

// The member order matters: members are destroyed in reverse, so the runner goes before the
// processor it drives, and the clock outlives the processor it is attached to.
struct AudioCallback : ::testing::Test
{
    void SetUp() override
    {
        clock.attach (p);
        p.prepareToPlay (rate, prepared);
    }

    StepClock clock;
    PlonkwerkAudioProcessor p;
    BlockRunner audio { p };
};

/** The same session twice: a live tone through the preset voice, and a looping drop. */
std::array<std::vector<float>, 2> sessionOutput (const std::vector<int>& blocks)
{
    // A new processor for every call, so no playhead, ramp or voice state carries over from one
    // way of splitting to the next.
    PlonkwerkAudioProcessor p;
    p.prepareToPlay (rate, prepared);
    p.loopEnabled = true;
    // At 3001 samples the loop wraps at 3001, 6002 and 9003 within the 12000 samples of a session,
    // so random splits place the seam at different points inside a block.
    p.adoptPlayBuffer (makePlayBuffer (3001, [] (int ch, int i) { return 0.2f * (float) std::sin (0.01 * i + ch); }));
    BlockRunner audio (p);
    audio.input = tone;
    for (int n : blocks)
        audio.block (n);
    return audio.out;
}
}

TEST (AudioCallbackSplits, HostBlocksSplitInAnyWayGiveTheSameOutputAsOneBlock)
{
    constexpr int total = 12000;
    const auto whole = sessionOutput ({ total });

    // The fixed seed repeats the same splits on one standard library. Another library may map the
    // numbers differently, which does no harm because the expected result is the same for every
    // split.
    std::mt19937 random (15);
    for (int trial = 0; trial < 4; ++trial)
    {
        std::vector<int> blocks;
        for (int left = total; left > 0;)
        {
            // Sizes run from a single sample to well above the prepared 512. The limit of what is
            // left makes the blocks add up to exactly 12000.
            const int n = juce::jmin (left, std::uniform_int_distribution<int> (1, 1500) (random));
            blocks.push_back (n);
            left -= n;
        }
        const auto split = sessionOutput (blocks);
        // Compared without tolerance: state that moves on once per block instead of once per
        // sample would show up as a difference here.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (split[(size_t) ch][(size_t) i], whole[(size_t) ch][(size_t) i])
                    << "trial " << trial << " channel " << ch << " sample " << i;
    }
}

//==============================================================================
namespace
{
struct InputOffCase
{
    const char* name;
    bool bypass;
    bool playback;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo (const InputOffCase& c, std::ostream* os) { *os << c.name; }

const InputOffCase inputOffCases[] = {
    { "live path", false, false },
    { "bypassed path", true, false },
    { "live path with playback", false, true },
    { "bypassed path with playback", true, true },
};

struct InputOff : AudioCallback, ::testing::WithParamInterface<InputOffCase>
{
};
}

TEST_P (InputOff, SilencesTheLiveAndBypassedPathsWhilePlaybackSounds)
{
    const auto& c = GetParam();
    p.inputOn = false;
    hostSets (p, "bypass", c.bypass ? 1.0f : 0.0f);
    // The drop is a constant 0.3 and its dry vocal a constant -0.2, so the output's value alone
    // tells which of the two is heard and whether any input is mixed in.
    if (c.playback)
        p.adoptPlayBuffer (makePlayBuffer (
            48000, [] (int, int) { return 0.3f; }, [] (int, int) { return -0.2f; }));

    audio.input = tone;
    audio.run (9600, 480);

    float largest = 0.0f;
    // The first 4800 samples are skipped to let ramps and the switch to bypass settle. The
    // 48000-sample buffer can't end within the 9600 that are run.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 4800; i < 9600; ++i)
        {
            const float s = audio.out[(size_t) ch][(size_t) i];
            if (c.playback)
            {
                ASSERT_EQ (s, c.bypass ? -0.2f : 0.3f) << "sample " << i; // the drop, or its dry vocal
            }
            largest = juce::jmax (largest, std::abs (s));
        }
    // Without playback a small residue is tolerated: 1e-4 is far below the tone's peak of 0.4, so
    // input that passed through would be caught.
    if (! c.playback)
    {
        EXPECT_LT (largest, 1.0e-4f) << "the input reached the output";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, InputOff, ::testing::ValuesIn (inputOffCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });

TEST_F (AudioCallback, BypassCrossfadesWithin5MsToTheDryVocalAtTheSamePosition)
{
    p.inputOn = false;
    auto drop = [] (int ch, int i) { return 0.5f * (float) std::sin (0.02 * i + ch); };
    p.adoptPlayBuffer (makePlayBuffer (48000, drop, indexSample));
    // Leaves the playhead at 4800, the position from which the crossfade is worked out below.
    audio.run (4800, 480); // playing at full level, not bypassed

    hostSets (p, "bypass", 1.0f);
    audio.run (960, 480);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int k = 0; k < 960; ++k)
        {
            const int position = 4800 + k;
            // The first sample after the switch already has one step of the mix, hence k + 1. With
            // a step of 1/240, k = 119 is half drop and half vocal, and from k = 239 on only the
            // vocal is left.
            const float mix = juce::jmin (1.0f, (float) (k + 1) * p.getRampStep());
            // Both sources are read at the same position: the dry vocal joins where the drop has
            // got to and doesn't start from its own beginning.
            const float expected = (1.0f - mix) * drop (ch, position) + mix * indexSample (ch, position);
            ASSERT_NEAR (audio.out[(size_t) ch][(size_t) position], expected, 1.0e-6f) << "sample " << k;
        }
        // Exact, unlike the check above: 240 samples after the switch nothing of the drop may
        // remain in the sum.
        EXPECT_EQ (audio.out[(size_t) ch][4800 + ramp], indexSample (ch, 4800 + ramp)) << "done within 5 ms";
    }
}

//==============================================================================
namespace
{
// The offsets say where the vocal begins inside each buffer. The expected start is playedSamples +
// newOffset - oldOffset, limited to 0..newLength: 4800 + 3000 - 1000 = 6800, while 4800 + 0 - 6000
// = -1200 becomes 0.
struct SeamlessCase
{
    const char* name;
    int oldOffset, playedSamples, newOffset, newLength;
    int expectedStart;
};

void PrintTo (const SeamlessCase& c, std::ostream* os) { *os << c.name; }

const SeamlessCase seamlessCases[] = {
    { "same offset", 1000, 4800, 1000, 48000, 4800 },
    { "the new vocal starts later", 1000, 4800, 3000, 48000, 6800 },
    { "the new vocal starts earlier", 3000, 4800, 1000, 48000, 2800 },
    { "before the new buffer's start", 6000, 4800, 0, 48000, 0 },
    { "past the new buffer's end", 0, 4800, 0, 3000, 3000 },
};

struct SeamlessRestart : AudioCallback, ::testing::WithParamInterface<SeamlessCase>
{
};
}

TEST_P (SeamlessRestart, ContinuesAtTheSamePlaceOfTheVocal)
{
    const auto& c = GetParam();
    // Looping is needed for the last case, where playback goes on at the very end of the new
    // buffer and has to wrap to its start.
    p.loopEnabled = true;
    p.inputOn = false;
    // The old drop is a constant, so whatever remained of it after the crossfade would spoil the
    // exact comparison with the new one.
    p.adoptPlayBuffer (makePlayBuffer (
        48000, [] (int, int) { return 0.1f; }, {}, c.oldOffset, false, 1));
    audio.run (c.playedSamples, 480);

    p.adoptPlayBuffer (makePlayBuffer (c.newLength, indexSample, {}, c.newOffset, true, 2));
    audio.block (480);
    EXPECT_EQ (p.currentPlayBufferId.load(), 2);
    EXPECT_TRUE (p.isPlaying());

    // After the 5 ms crossfade the output is the new drop from the expected place on (looping).
    const int k = 300;
    // Sample 300 lies past the 240-sample crossfade and still inside the block of 480. In the last
    // case (3000 + 300) % 3000 gives 300, and in the others the remainder changes nothing.
    const int expected = (c.expectedStart + k) % c.newLength;
    EXPECT_EQ (audio.out[0][(size_t) (c.playedSamples + k)], indexSample (0, expected));
}

INSTANTIATE_TEST_SUITE_P (Cases, SeamlessRestart, ::testing::ValuesIn (seamlessCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });

TEST_F (AudioCallback, ASeamlessBufferThatArrivesWhileNothingPlaysIsDropped)
{
    p.adoptPlayBuffer (makePlayBuffer (4800, indexSample, {}, 0, true, 1));
    audio.block (480);
    EXPECT_FALSE (p.isPlaying());
    // The buffer is taken out of the pending slot as well, so it can't start by surprise in a
    // later block.
    EXPECT_EQ (p.pendingPlayBuffer.load(), nullptr);
    EXPECT_EQ (p.currentPlayBuffer.load(), nullptr);
}

//==============================================================================
TEST_F (AudioCallback, AtTheEndLoopGoesOnWithoutAGapAndWithoutLoopPlaybackStops)
{
    for (const bool loop : { true, false })
    {
        SCOPED_TRACE (loop ? "loop on" : "loop off");
        PlonkwerkAudioProcessor q;
        q.prepareToPlay (rate, prepared);
        q.inputOn = false;
        q.loopEnabled = loop;
        // The offset of 100 separates the two playheads: after 900 samples the buffer's is at 900
        // and the vocal's at 900 - 100 = 800.
        q.adoptPlayBuffer (makePlayBuffer (1000, indexSample, {}, 100));
        BlockRunner run (q);
        run.run (900, 300);
        EXPECT_NEAR (q.playProgress.load(), 0.9f, 1.0e-6f);
        EXPECT_NEAR (q.playheadSeconds.load(), 900.0 / rate, 1.0e-9);
        EXPECT_NEAR (q.playheadVocalSeconds.load(), 800.0 / rate, 1.0e-9);

        // Covers samples 900 to 1199, so 100 come before the end and 200 after it. With the loop
        // on, the playhead is then at 200 of 1000 and the vocal's at 100.
        run.block (300); // crosses the end at sample 1000
        if (loop)
        {
            EXPECT_TRUE (q.isPlaying());
            EXPECT_NEAR (q.playProgress.load(), 0.2f, 1.0e-6f);
            EXPECT_NEAR (q.playheadSeconds.load(), 200.0 / rate, 1.0e-9);
            EXPECT_NEAR (q.playheadVocalSeconds.load(), 100.0 / rate, 1.0e-9);
            // Exact from the first sample after the end: the loop seam has no fade and skips or
            // repeats nothing.
            for (int j = 0; j < 200; ++j)
                ASSERT_EQ (run.out[0][(size_t) (1000 + j)], indexSample (0, j)) << "sample " << j << " after the end";
        }
        else
        {
            EXPECT_FALSE (q.isPlaying());
            EXPECT_EQ (q.playProgress.load(), 0.0f);
            EXPECT_EQ (q.playheadSeconds.load(), 0.0f);
            EXPECT_EQ (q.playheadVocalSeconds.load(), 0.0f);
            for (int j = 0; j < 200; ++j)
                ASSERT_LT (std::abs (run.out[0][(size_t) (1000 + j)]), 1.0e-4f);
            // The block before had 200 samples after the end, fewer than the 240 of a ramp, so the
            // buffer is looked for only after another block.
            run.block (480);
            EXPECT_EQ (q.currentPlayBuffer.load(), nullptr) << "let go once the ramp ended";
        }
    }
}

TEST_F (AudioCallback, OfflineProcessingStopsPlaybackAndKeepsThePendingBuffer)
{
    p.loopEnabled = true;
    p.adoptPlayBuffer (makePlayBuffer (48000, indexSample, {}, 0, false, 1));
    audio.block (480);
    ASSERT_TRUE (p.isPlaying());

    // Kept here as well, so that its address can be compared with the pending slot afterwards.
    auto next = makePlayBuffer (48000, indexSample, {}, 0, false, 2);
    p.adoptPlayBuffer (next);
    p.setNonRealtime (true);
    audio.run (960, 480);
    EXPECT_FALSE (p.isPlaying());
    EXPECT_EQ (p.pendingPlayBuffer.load(), next.get());
    EXPECT_EQ (p.currentPlayBuffer.load(), nullptr);

    // Back in real time, the buffer that waited starts with the next block, without being handed
    // over again.
    p.setNonRealtime (false);
    audio.block (480);
    EXPECT_TRUE (p.isPlaying());
    EXPECT_EQ (p.currentPlayBufferId.load(), 2);
}

TEST_F (AudioCallback, OneOutputChannelHearsTheAverageOfBoth)
{
    // The layout has to be set before prepareToPlay, and the fixture's processor is already
    // prepared, so this test makes its own.
    PlonkwerkAudioProcessor mono;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (mono.setBusesLayout (layout));
    mono.prepareToPlay (rate, prepared);
    mono.inputOn = false;
    mono.adoptPlayBuffer (makePlayBuffer (48000, [] (int ch, int) { return ch == 0 ? 0.4f : 0.2f; }));

    juce::AudioBuffer<float> buffer (1, 960);
    buffer.clear();
    juce::MidiBuffer midi;
    mono.processBlock (buffer, midi);
    // (0.4 + 0.2) / 2 = 0.3, whereas one channel alone would give 0.4 or 0.2 and a plain sum 0.6.
    // The last sample is read because it lies well past a 5 ms ramp.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 959), 0.3f);
}

//==============================================================================
TEST_F (AudioCallback, TheHostsTempoAndTransportAreTakenWhenUsable)
{
    FakePlayHead head;
    p.setPlayHead (&head);
    struct Step
    {
        std::optional<double> bpm;
        bool playing;
        float expectedTempo;
    };
    // The order counts, as a refused tempo leaves the one from the step before: 140 lasts through
    // 0.5, NaN and infinity until 96 replaces it. The playing flag is taken over even when the
    // tempo isn't.
    const Step steps[] = {
        { std::nullopt, false, 120.0f },
        { 140.0, true, 140.0f },
        { 0.5, true, 140.0f }, // not above 1 BPM: the last tempo stays
        { std::numeric_limits<double>::quiet_NaN(), false, 140.0f },
        { std::numeric_limits<double>::infinity(), false, 140.0f },
        { 96.0, false, 96.0f },
    };
    for (const auto& s : steps)
    {
        head.bpm = s.bpm;
        head.isPlaying = s.playing;
        audio.block (64);
        EXPECT_EQ (p.tempoBpm.load(), s.expectedTempo);
        EXPECT_EQ (p.isHostPlaying(), s.playing);
    }
    // The play head is a local that goes before the fixture's processor does, so it is detached
    // here. The last tempo, 96, outlives it.
    p.setPlayHead (nullptr);
    audio.block (64);
    EXPECT_FALSE (p.isHostPlaying()) << "without a play head the host counts as not playing";
    EXPECT_EQ (p.tempoBpm.load(), 96.0f);
}

TEST_F (AudioCallback, AudioRunsUntilASecondWithoutACallback)
{
    EXPECT_FALSE (p.isAudioRunning());
    audio.block (64);
    EXPECT_TRUE (p.isAudioRunning());
    // The clock moves only by hand. At 999 ms after the callback audio still counts as running,
    // and at exactly 1000 ms it no longer does.
    clock.ms += 999.0;
    EXPECT_TRUE (p.isAudioRunning());
    clock.ms += 1.0;
    EXPECT_FALSE (p.isAudioRunning());
    audio.block (64);
    EXPECT_TRUE (p.isAudioRunning());
}

TEST (AudioCallbackStandalone, TheInputNeverReachesTheLiveSideAndARecordingSilencesEverything)
{
    // JUCE reads this setting while the processor is constructed, so it is set just before. It is
    // put back right after, or processors made later would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    PlonkwerkAudioProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (p.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    p.prepareToPlay (rate, prepared);
    BlockRunner audio (p);
    audio.input = tone;
    // The input switch is left alone here, so the silence comes from running standalone and not
    // from INPUT being off.
    audio.run (4800, 480);
    for (int i = 2400; i < 4800; ++i)
        ASSERT_LT (std::abs (audio.out[0][(size_t) i]), 1.0e-4f) << "the input was heard";

    p.adoptPlayBuffer (makePlayBuffer (48000, [] (int, int) { return 0.3f; }));
    audio.run (960, 480);
    EXPECT_EQ (audio.out[0].back(), 0.3f);

    // The drop is still far from its end, with 960 of 48000 samples played, so the zeros below
    // come from the recording state and not from playback running out.
    for (const int state : { (int) Plonkwerk::recordListening, (int) Plonkwerk::recordRecording })
    {
        p.recordState = state;
        const auto block = audio.block (480);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                ASSERT_EQ (block.getSample (ch, i), 0.0f);
    }
    p.recordState = Plonkwerk::recordIdle;
}
