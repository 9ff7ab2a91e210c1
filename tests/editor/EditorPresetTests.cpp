// The preset cards on a real processor and editor: a card that changes the drop puts its blocks in
// with the user's macros and length and tells the host; the card of the drop's own preset only
// says so, for four seconds on the processor's clock.

#include "PaletteFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
juce::String presetName (int index)
{
    return juce::String::fromUTF8 (pk::drop::PresetTable[(size_t) index].name).toUpperCase();
}

const char* const alreadyHint = "add or take away Zorps and Blorts, or CLEAR to start over";
}

TEST (EditorPresets, ACardChangesTheDropOrSaysItAlreadyIs)
{
    const struct
    {
        const char* name;
        int before;  // the preset the drop is before the click; -1 an emptied drop
        int clicked; // the card's index as given
        int preset;  // the preset it acts as
        bool changes;
    } cases[] = {
        { "the active card", 3, 3, 3, false },
        { "the first preset, already the drop", 0, 0, 0, false },
        { "another card", 0, 6, 6, true },
        { "a card on an emptied drop", -1, 2, 2, true },
        { "index 12 acts as 9", 1, 12, 9, true },
        { "index 12 on preset 9", 9, 12, 9, false },
        { "index -5 acts as 0", 4, -5, 0, true },
    };
    for (const auto& c : cases)
    {
        PaletteSession s;
        auto& e = s.editor();
        if (c.before >= 0)
        {
            e.applyPreset (c.before);
            s.tick();
        }

        // The user's own macros and length, which a recipe keeps.
        auto mine = s.working();
        mine.macros = { 0.9f, 0.1f, 0.7f, 0.2f, 0.6f };
        mine.autoLength = false;
        mine.lengthSeconds = 7.5;
        s.p->setTreatment (mine, false);
        s.tick();
        const auto before = s.working();
        const int undoSteps = s.controller().getUndoCount();
        const int presetParameter = s.p->getPresetIndex();

        PresetParameterWatch watch (*s.p);
        e.applyPreset (c.clicked);
        s.tick();

        const auto& after = s.working();
        const auto& caption = e.getSplash().getCaptionTag();
        if (c.changes)
        {
            const auto recipe = pk::drop::treatmentFromRecipe (c.preset);
            EXPECT_EQ (after.recipe, c.preset) << c.name;
            EXPECT_EQ (after.effects.size(), recipe.effects.size()) << c.name;
            EXPECT_EQ (after.sounds.size(), recipe.sounds.size()) << c.name;
            EXPECT_EQ (after.macros, before.macros) << c.name;
            EXPECT_FALSE (after.autoLength) << c.name;
            EXPECT_EQ (after.lengthSeconds, 7.5) << c.name;
            EXPECT_EQ (s.controller().getUndoCount(), undoSteps + 1) << c.name;
            EXPECT_EQ (s.p->getPresetIndex(), c.preset) << c.name;
            EXPECT_EQ (s.p->getRecipeIndex(), c.preset) << c.name;
            // The host records the choice as one gesture.
            EXPECT_EQ (watch.begins, 1) << c.name;
            EXPECT_EQ (watch.ends, 1) << c.name;
            EXPECT_GE (watch.changes, 1) << c.name;
            EXPECT_FALSE (caption.getText().contains ("is already the drop")) << c.name;
        }
        else
        {
            EXPECT_TRUE (after == before) << c.name;
            EXPECT_EQ (s.controller().getUndoCount(), undoSteps) << c.name;
            EXPECT_EQ (s.p->getPresetIndex(), presetParameter) << c.name;
            EXPECT_EQ (watch.changes + watch.begins + watch.ends, 0) << c.name;
            EXPECT_EQ (caption.getText(), presetName (c.preset) + " is already the drop") << c.name;
            EXPECT_EQ (caption.getSecondLine(), alreadyHint) << c.name;
            EXPECT_TRUE (caption.isAlert()) << c.name;
        }
    }
}

TEST (EditorPresets, TheAlreadyNoteShowsForFourSecondsOnTheProcessorsClock)
{
    PaletteSession s;
    auto& e = s.editor();
    e.applyPreset (5);
    s.tick();

    const double clicked = s.clock.ms;
    e.applyPreset (5);
    const auto& caption = e.getSplash().getCaptionTag();
    EXPECT_EQ (caption.getText(), presetName (5) + " is already the drop"); // at once, before a tick

    while (s.clock.ms + 33.0 < clicked + 4000.0)
        s.tick();
    EXPECT_EQ (caption.getText(), presetName (5) + " is already the drop") << s.clock.ms - clicked;

    s.wait (40.0);
    s.tick();
    EXPECT_GE (s.clock.ms - clicked, 4000.0);
    EXPECT_FALSE (caption.getText().contains ("already")) << s.clock.ms - clicked;
    EXPECT_FALSE (caption.isAlert());

    // A card that changes the drop leaves no note on the caption.
    e.applyPreset (5);
    e.applyPreset (2);
    s.tick();
    EXPECT_FALSE (caption.getText().contains ("already"));
}

TEST (EditorPresets, ACardThatChangesTheDropPlaysItWithAVocal)
{
    PaletteSession s (true);
    auto& e = s.editor();
    const int generation = s.p->getRenderGeneration();

    e.applyPreset (4); // the host's transport stands still
    EXPECT_TRUE (s.p->isRenderPending());
    EXPECT_GT (s.p->getRenderGeneration(), generation);

    // The card of the drop's own preset asks for nothing.
    s.p->stopPlayback();
    const int stopped = s.p->getRenderGeneration();
    e.applyPreset (4);
    EXPECT_FALSE (s.p->isRenderPending());
    EXPECT_EQ (s.p->getRenderGeneration(), stopped);
}
