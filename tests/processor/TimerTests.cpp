// The 16 ms timer's rules on a set clock: the host's preset choice, the macro re-render 150 ms
// after the last move, the processor's own preset changes, and an idle processor that renders
// nothing.

#include "PlaybackFixture.h"

#include "CaseNames.h"
#include "document/PresetTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;

pk::drop::Treatment editedRecipe (int index)
{
    auto t = pk::drop::treatmentFromRecipe (index);
    t.addZorp (pk::drop::makeEffectBlock (pk::drop::ZorpKind::radio));
    return t;
}

struct TimerFixture : ::testing::Test
{
    void SetUp() override
    {
        clock.attach (p);
        p.prepareToPlay (48000.0, 512);
    }

    void step (double ms = 16.0)
    {
        clock.ms += ms;
        p.tick();
    }

    /** PLAY, the render taken, and the audio thread playing it. */
    void startPlaying()
    {
        ASSERT_TRUE (useVocal (p, toneVocal (48000.0, 1.0)));
        p.loopEnabled = true;
        p.requestPreviewRender();
        ASSERT_TRUE (waitForRender (p));
        audio.block (512);
        ASSERT_TRUE (p.isPlaying());
    }

    StepClock clock;
    PlonkwerkAudioProcessor p;
    BlockRunner audio { p };
};

struct HostPresetCase
{
    const char* name;
    bool edited;
    bool renderPending;
    int expectedRecipe; // after the host picks preset 4
    bool expectRender;
};

void PrintTo (const HostPresetCase& c, std::ostream* os) { *os << c.name; }

const HostPresetCase hostPresetCases[] = {
    { "a pristine recipe is replaced", false, false, 4, false },
    { "an edited drop is kept", true, false, 0, false },
    { "a pristine recipe with a pending render is replaced and rendered", false, true, 4, true },
    { "an edited drop with a pending render is kept and not rendered", true, true, 0, false },
};

struct HostPresetChanges : TimerFixture, ::testing::WithParamInterface<HostPresetCase>
{
};
}

TEST_P (HostPresetChanges, ReplaceOnlyAPristineRecipeOnTheNextTick)
{
    const auto& c = GetParam();
    ASSERT_TRUE (useVocal (p, toneVocal (48000.0, 1.0)));
    if (c.edited)
        p.setTreatment (editedRecipe (0), false);
    if (c.renderPending)
        p.requestPreviewRender();
    const int generation = p.getRenderGeneration();
    const auto before = documentOf (p).treatment;

    hostSets (p, "preset", 4.0f);
    EXPECT_EQ (documentOf (p).treatment, before) << "nothing changes before the tick";
    step();

    const auto after = documentOf (p).treatment;
    EXPECT_EQ (after.recipe, c.expectedRecipe);
    if (c.expectedRecipe == 4)
        EXPECT_EQ (after, pk::drop::treatmentFromRecipe (4));
    else
        EXPECT_EQ (after, before);
    EXPECT_EQ (p.getRenderGeneration(), generation + (c.expectRender ? 1 : 0));
    EXPECT_EQ (p.getPresetIndex(), 4);
}

INSTANTIATE_TEST_SUITE_P (Cases, HostPresetChanges, ::testing::ValuesIn (hostPresetCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });

TEST_F (TimerFixture, MacroMovesEvery16MsForASecondRenderOnce150MsAfterTheLastMove)
{
    startPlaying();
    const int generation = p.getRenderGeneration();

    // A knob turned for a second, one host change every 16 ms.
    for (int i = 0; i < 63; ++i)
    {
        hostSets (p, i % 2 == 0 ? "riser" : "space", (float) (i % 10) * 0.1f);
        step();
        ASSERT_EQ (p.getRenderGeneration(), generation) << "rendered during the moves, at step " << i;
    }
    const double lastMoveSeen = clock.ms;

    int rendersSeen = 0;
    double renderedAt = 0.0;
    for (int i = 0; i < 40; ++i)
    {
        step();
        if (p.getRenderGeneration() != generation + rendersSeen)
        {
            ++rendersSeen;
            renderedAt = clock.ms;
        }
    }
    EXPECT_EQ (rendersSeen, 1);
    EXPECT_GE (renderedAt - lastMoveSeen, 150.0);
    EXPECT_LT (renderedAt - lastMoveSeen, 150.0 + 16.0);

    // The playing drop goes on at the same place: the new buffer is seamless.
    ASSERT_TRUE (waitForRender (p));
    ASSERT_NE (p.pendingPlayBuffer.load(), nullptr);
    EXPECT_TRUE (p.pendingPlayBuffer.load()->seamless);
}

TEST_F (TimerFixture, TheProcessorsOwnPresetChangeIsNeitherAHostPresetNorAMacroChange)
{
    ASSERT_TRUE (useVocal (p, toneVocal (48000.0, 1.0)));
    const auto before = documentOf (p).treatment;

    // The host's transport stands still, so the preset card renders the drop at once.
    p.setPresetParameter (4);
    EXPECT_EQ (p.getPresetIndex(), 4);
    EXPECT_FALSE (p.presetChangePending.load());
    EXPECT_EQ (p.getRenderGeneration(), 1);

    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ (p.getRenderGeneration(), 1) << "no macro re-render followed";
    EXPECT_EQ (documentOf (p).treatment, before) << "not taken for the host's preset choice";

    // Out-of-range indices are kept within the table.
    p.setPresetParameter (42);
    EXPECT_EQ (p.getPresetIndex(), 9);
    p.setPresetParameter (-3);
    EXPECT_EQ (p.getPresetIndex(), 0);
}

TEST_F (TimerFixture, MacroChangesMadeWhileThePresetIsSetByTheProcessorAreNotCounted)
{
    ASSERT_TRUE (useVocal (p, toneVocal (48000.0, 1.0)));

    // Another listener of "preset" moves a macro inside the processor's own preset change.
    struct MacroMover : juce::AudioProcessorValueTreeState::Listener
    {
        explicit MacroMover (PlonkwerkAudioProcessor& owner) : processor (owner) {}
        void parameterChanged (const juce::String&, float) override { hostSets (processor, "crush", 0.7f); }
        PlonkwerkAudioProcessor& processor;
    } mover (p);
    p.parameters.addParameterListener ("preset", &mover);

    p.playing = true; // a drop that plays re-renders after a counted macro change
    p.setPresetParameter (6);
    p.parameters.removeParameterListener ("preset", &mover);
    const int generation = p.getRenderGeneration();

    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ (p.getRenderGeneration(), generation);
    p.playing = false;
}

TEST_F (TimerFixture, AnIdleProcessorRendersNothing)
{
    ASSERT_TRUE (useVocal (p, toneVocal (48000.0, 1.0)));

    for (int i = 0; i < 60; ++i)
    {
        if (i < 20)
            hostSets (p, "throw", (float) i * 0.05f);
        if (i == 30)
            hostSets (p, "preset", 7.0f); // a pristine recipe follows the host, but nothing plays
        step();
    }
    EXPECT_EQ (documentOf (p).treatment.recipe, 7);
    EXPECT_EQ (p.getRenderGeneration(), 0);
    ASSERT_TRUE (waitForPool (p));
    p.tick();
    EXPECT_EQ (p.pendingPlayBuffer.load(), nullptr);
    EXPECT_EQ (p.getRetainedPlayBufferCount(), 0);
}

TEST_F (TimerFixture, ThePresetCardRendersOnlyWhenTheHostStandsStillOrTheDropIsActive)
{
    ASSERT_TRUE (useVocal (p, toneVocal (48000.0, 1.0)));
    FakePlayHead head;
    head.isPlaying = true;
    p.setPlayHead (&head);
    audio.block (512);
    ASSERT_TRUE (p.isHostPlaying());

    p.setPresetParameter (2);
    EXPECT_EQ (p.getRenderGeneration(), 0) << "the host plays and the drop does not";

    head.isPlaying = false;
    audio.block (512);
    p.setPresetParameter (3);
    EXPECT_EQ (p.getRenderGeneration(), 1);
    p.setPlayHead (nullptr);

    // Without a vocal there is nothing to render and nothing to say.
    PlonkwerkAudioProcessor empty;
    empty.setPresetParameter (5);
    EXPECT_EQ (empty.getRenderGeneration(), 0);
    EXPECT_TRUE (empty.getStatusNotice().text.isEmpty());
}
