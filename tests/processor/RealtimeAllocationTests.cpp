// The audio thread allocates and frees nothing: a second of processBlock calls in every mode,
// with what the message thread does between blocks (publishing buffers, timer steps, knob moves)
// left out of the count.

#include "PlaybackFixture.h"

#include "AllocationCounter.h"
#include "CaseNames.h"
#include "document/PresetTable.h"
#include "processor/files/AudioFormats.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

enum class Mode
{
    liveVoice,
    liveChain,
    playback,
    bypass,
    preview,
};

struct ModeCase
{
    const char* name;
    Mode mode;
};

// GoogleTest finds this overload by argument lookup and prints the name in failure messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo (const ModeCase& c, std::ostream* os) { *os << c.name; }

const ModeCase modeCases[] = {
    { "live voice", Mode::liveVoice },
    { "live chain", Mode::liveChain },
    { "playback", Mode::playback },
    { "bypass", Mode::bypass },
    { "preview", Mode::preview },
};

// Replaces the recipe's effects with one block of each listed kind, each spanning the vocal, so
// that a single live chain takes the audio thread through eight different effects.
pk::drop::Treatment eightZorps()
{
    auto t = pk::drop::treatmentFromRecipe (0);
    t.effects.clear();
    using K = pk::drop::ZorpKind;
    for (auto kind : { K::polish, K::radio, K::crush, K::laser, K::doubler, K::reverb, K::echo_throw, K::pump })
    {
        auto z = pk::drop::makeEffectBlock (kind);
        z.spansVocal = true;
        t.addZorp (z);
    }
    return t;
}

struct RealtimeAllocations : ::testing::TestWithParam<ModeCase>
{
};
}

TEST_P (RealtimeAllocations, ASecondOfBlocksAllocatesAndFreesNothing)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();

    const auto mode = GetParam().mode;
    ScratchFolder scratch;
    StepClock clock;
    PlonkwerkAudioProcessor p;
    clock.attach (p);
    p.prepareToPlay (rate, blockSize);
    // The counted run is 48128 samples long but the play buffers hold 20000 and 30000. Without
    // looping, playback would end early and the isPlaying check at the end would fail.
    p.loopEnabled = true;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::int64 sample = 0;
    // The sample counter carries on across blocks, so the input is one unbroken sine with no jumps
    // at the block borders.
    auto fill = [&] {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.3f * (float) std::sin (0.02 * (double) (sample + i) + ch));
        sample += blockSize;
    };

    auto drop = [] (int ch, int i) { return 0.2f * (float) std::sin (0.01 * i + ch); };
    if (mode == Mode::liveChain)
    {
        p.setTreatment (eightZorps(), false);
        // The clock moves only when the test moves it. It has to advance before the tick for the
        // changed treatment to become due and the chain to be built.
        clock.ms += 100.0;
        p.tick(); // built and published; the audio thread takes it up inside the counted second
        ASSERT_NE (p.lastBuiltLiveChain.load(), nullptr);
    }
    // Bypass and preview get a play buffer too, so both are measured while playback is running
    // underneath.
    if (mode == Mode::playback || mode == Mode::bypass || mode == Mode::preview)
        p.adoptPlayBuffer (makePlayBuffer (20000, drop, drop, 100, false, 1));
    if (mode == Mode::bypass)
        hostSets (p, "bypass", 1.0f);
    if (mode == Mode::preview)
    {
        juce::AudioFormatManager formats;
        Plonkwerk::registerAudioFormats (formats);
        // 88200 frames at 44100 Hz last two seconds, so the preview is still sounding when the
        // counted second is over.
        const auto file = writeBytes (scratch.file ("p.wav"), wavBytes (44100, 2, 88200, true, [] (int, int i) { return 0.1f * (float) std::sin (0.03 * i); }));
        ASSERT_TRUE (p.previewPlayer.play (file, formats));
    }

    AllocationCounts total;
    // 48000 / 512 is 93.75, cut to 93, and the added block makes 94, just over one second.
    const int blocks = (int) (rate / blockSize) + 1;
    for (int b = 0; b < blocks; ++b)
    {
        // The message thread's part, between blocks and outside the count.
        if (b % 6 == 0)
        {
            clock.ms += 16.0 * 6;
            p.tick();
        }
        // Block 31 of 94, late enough for the first state to be running and early enough for the
        // change to play out fully inside the count.
        if (b == blocks / 3)
        {
            if (mode == Mode::liveVoice)
                hostSets (p, "preset", 6.0f); // the voices crossfade to another preset
            if (mode == Mode::liveChain)
                hostSets (p, "crush", 0.8f); // a mix-only update of the running chain
            if (mode == Mode::playback || mode == Mode::bypass)
                p.adoptPlayBuffer (makePlayBuffer (30000, drop, drop, 300, true, 2)); // a seamless switch
        }
        fill();

        // Created after the message thread's work and the fill, and gone at the end of each pass,
        // so that only processBlock is counted.
        ScopedAllocationCounter counter;
        p.processBlock (buffer, midi);
        const auto counts = counter.counts();
        total.allocations += counts.allocations;
        total.frees += counts.frees;
    }

    EXPECT_EQ (total.allocations, 0u);
    EXPECT_EQ (total.frees, 0u);
    // Each mode really ran what it names.
    EXPECT_EQ (p.zorpChainLive.load(), mode == Mode::liveChain);
    // The two live modes never received a play buffer. These checks keep a mode that silently did
    // not start from passing with a count of zero.
    EXPECT_EQ (p.isPlaying(), mode != Mode::liveVoice && mode != Mode::liveChain);
    EXPECT_EQ (p.previewPlayer.isSounding(), mode == Mode::preview);
}

// GoogleTest allows only letters, digits and underscores in test names, so names with spaces such
// as "live voice" go through caseName.
INSTANTIATE_TEST_SUITE_P (Modes, RealtimeAllocations, ::testing::ValuesIn (modeCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });
