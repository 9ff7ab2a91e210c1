// The LENGTH menu and the DROP LENGTH dialog on a real processor and editor: the ticks for the
// drop's length, automatic length keeping the fixed one, the dialog's entries, and its lifetime:
// closed from a posted follow-up, replaced by a new one, and closed with the editor.

#include "PaletteFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
void setLength (PaletteSession& s, bool autoLength, double seconds)
{
    s.controller().setDropLength (autoLength, seconds);
}

/** Opens the LENGTH menu and answers it. */
void chooseLength (PaletteSession& s, int item)
{
    s.editor().showLengthMenu();
    s.lastMenu().onResult (item);
}
}

TEST (EditorLength, TheMenuTicksTheDropsLength)
{
    const struct
    {
        const char* name;
        bool autoLength;
        double seconds;
        std::vector<int> ticked;
    } cases[] = {
        { "a fixed 6", false, 6.0, { 5 } },
        { "Auto alone when on", true, 6.0, { 1 } },
        { "nothing for 7", false, 7.0, {} },
        { "a fixed 15", false, 15.0, { 9 } },
        { "Auto alone with 3 stored", true, 3.0, { 1 } },
        { "a fixed 2 within a micro-second", false, 2.0000004, { 2 } },
        { "a fixed 4 off by a milli-second", false, 4.001, {} },
    };
    for (const auto& c : cases)
    {
        PaletteSession s;
        setLength (s, c.autoLength, c.seconds);
        s.editor().showLengthMenu();
        ASSERT_EQ (s.desktop.menus.size(), 1u) << c.name;
        EXPECT_EQ (tickedIds (s.lastMenu().menu), c.ticked) << c.name;
        EXPECT_EQ (s.lastMenu().target, &s.editor().inkButton (InkButtonRole::length)) << c.name;
    }
}

TEST (EditorLength, TheMenusResultsSetTheLength)
{
    const struct
    {
        int item;
        bool autoLength;
        double seconds;
    } cases[] = {
        { 1, true, 6.0 }, // the fixed length stays stored
        { 2, false, 2.0 },
        { 5, false, 6.0 },
        { 9, false, 15.0 },
        { 0, false, 6.0 },  // dismissed
        { 10, false, 6.0 }, // past the fixed lengths
    };
    for (const auto& c : cases)
    {
        PaletteSession s;
        setLength (s, false, 6.0);
        chooseLength (s, c.item);
        EXPECT_EQ (s.working().autoLength, c.autoLength) << c.item;
        EXPECT_DOUBLE_EQ (s.working().lengthSeconds, c.seconds) << c.item;
        EXPECT_TRUE (s.desktop.prompts.empty()) << c.item;

        // The LENGTH button follows on the next tick.
        s.tick();
        EXPECT_EQ (s.editor().inkButton (InkButtonRole::length).getButtonText(), lengthButtonText (c.autoLength, c.seconds)) << c.item;
    }
}

TEST (EditorLength, TheDialogIsPrefilledWithTheStoredLengthAfterAuto)
{
    PaletteSession s;
    setLength (s, false, 6.0);
    chooseLength (s, 1);
    ASSERT_TRUE (s.working().autoLength);

    chooseLength (s, 100);
    ASSERT_EQ (s.desktop.prompts.size(), 1u);
    const auto& prompt = *s.lastPrompt();
    EXPECT_EQ (prompt.spec.title, "DROP LENGTH");
    EXPECT_EQ (prompt.spec.fieldName, "seconds");
    EXPECT_EQ (prompt.spec.fieldText, "6");
    EXPECT_NE (s.editor().getLengthDialog(), nullptr);
    EXPECT_TRUE (s.working().autoLength); // opening it changes nothing
}

TEST (EditorLength, TheDialogsEntriesSetAFixedLengthOrNothing)
{
    const struct
    {
        const char* text;
        int button;
        bool changes;
        double seconds;
    } cases[] = {
        { "12.5", 1, true, 12.5 },
        { "100", 1, true, 45.0 },
        { "0.2", 1, true, 0.5 },
        { "12s", 1, true, 12.0 },
        { "abc", 1, false, 0.0 },
        { "0", 1, false, 0.0 },
        { "-3", 1, false, 0.0 },
        { "12.5", 0, false, 0.0 }, // Cancel
    };
    for (const auto& c : cases)
    {
        PaletteSession s;
        setLength (s, true, 6.0);
        const auto before = s.working();
        const int undoSteps = s.controller().getUndoCount();

        chooseLength (s, 100);
        auto prompt = s.lastPrompt();
        ASSERT_NE (prompt, nullptr) << c.text;
        prompt->fieldText = c.text;
        prompt->onResult (c.button);

        EXPECT_TRUE (prompt->dismissed) << c.text;
        if (c.changes)
        {
            EXPECT_FALSE (s.working().autoLength) << c.text;
            EXPECT_DOUBLE_EQ (s.working().lengthSeconds, c.seconds) << c.text;
            EXPECT_EQ (s.controller().getUndoCount(), undoSteps + 1) << c.text;
            s.tick();
            EXPECT_EQ (s.editor().inkButton (InkButtonRole::length).getButtonText(), lengthButtonText (false, c.seconds)) << c.text;
        }
        else
        {
            EXPECT_TRUE (s.working() == before) << c.text;
            EXPECT_EQ (s.controller().getUndoCount(), undoSteps) << c.text;
        }
        // Nothing else is shown, and the dialog goes from the posted follow-up, not its callback.
        EXPECT_EQ (s.desktop.prompts.size(), 1u) << c.text;
        EXPECT_FALSE (prompt->closed) << c.text;
        s.desktop.deliverPosted();
        EXPECT_TRUE (prompt->closed) << c.text;
        EXPECT_EQ (s.editor().getLengthDialog(), nullptr) << c.text;
    }
}

TEST (EditorLength, ANewDialogReplacesTheOldAndALateFollowUpLeavesItOpen)
{
    PaletteSession s;
    auto& e = s.editor();
    chooseLength (s, 100);
    auto first = s.lastPrompt();
    first->fieldText = "8";
    first->onResult (1);
    ASSERT_EQ (s.desktop.posted.size(), 1u);

    // The custom item again before the follow-up arrives: the first dialog goes at once.
    chooseLength (s, 100);
    auto second = s.lastPrompt();
    EXPECT_TRUE (first->closed);
    EXPECT_FALSE (second->closed);
    EXPECT_EQ (second->spec.fieldText, "8");

    s.desktop.deliverPosted(); // the first one's follow-up
    EXPECT_FALSE (second->closed);
    EXPECT_NE (e.getLengthDialog(), nullptr);

    // The first dialog's callback, late, does not act on the second.
    first->onResult (1);
    EXPECT_FALSE (second->dismissed);
    EXPECT_TRUE (s.desktop.posted.empty());

    second->fieldText = "9";
    second->onResult (1);
    s.desktop.deliverPosted();
    EXPECT_TRUE (second->closed);
    EXPECT_DOUBLE_EQ (s.working().lengthSeconds, 9.0);
}

TEST (EditorLength, DestroyingTheEditorClosesTheDialogAndALateFollowUpDoesNothing)
{
    PaletteSession s;
    chooseLength (s, 100);
    auto open = s.lastPrompt();
    open->onResult (1); // posts its follow-up
    ASSERT_EQ (s.desktop.posted.size(), 1u);

    chooseLength (s, 100);
    auto second = s.lastPrompt();
    auto callback = second->onResult;

    s.closeEditor();
    EXPECT_TRUE (second->closed);

    s.desktop.deliverPosted(); // arrives after the editor has gone
    callback (1);
    EXPECT_TRUE (s.desktop.posted.empty());
}
