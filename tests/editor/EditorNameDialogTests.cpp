// NAME THIS RECORDING: asked once per kept take, answered through the recorded prompt, a failed
// name asked again with its message, and nothing after the editor or the dialog is gone.

#include "EditorFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** A session with the editor open and a real take of 2 s recorded and kept. */
struct TakeSession : EditorSession
{
    TakeSession()
    {
        editor();
        runAudio();
        took = recordTake ({ { 0.2, silence() }, { 2.0, speech() } });
    }

    juce::File takeFile() const { return juce::File (vocal()->takeFile); }

    bool took = false;
};
}

TEST (EditorNameDialog, AsksOnceForEachKeptTake)
{
    TakeSession s;
    ASSERT_TRUE (s.took);
    ASSERT_TRUE (s.p->takeReadyToName.load());
    s.tick();
    ASSERT_EQ (s.desktop.prompts.size(), 1u);
    const auto prompt = s.desktop.lastPrompt();
    EXPECT_EQ (prompt->spec.title, "NAME THIS RECORDING");
    EXPECT_EQ (prompt->spec.message, "It's saved in " + s.takeFile().getParentDirectory().getFullPathName() + ".");
    EXPECT_EQ (prompt->spec.fieldName, "name");
    EXPECT_EQ (prompt->spec.fieldLabel, "Name:");
    EXPECT_EQ (prompt->spec.fieldText, s.vocal()->takeName);
    ASSERT_EQ (prompt->spec.buttons.size(), 2u);
    EXPECT_EQ (prompt->spec.buttons[0].text, "SAVE NAME");
    EXPECT_EQ (prompt->spec.buttons[0].result, 1);
    EXPECT_EQ (prompt->spec.buttons[0].key, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (prompt->spec.buttons[1].text, "KEEP THIS NAME");
    EXPECT_EQ (prompt->spec.buttons[1].result, 0);
    EXPECT_EQ (prompt->spec.buttons[1].key, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (s.editor().getNameTakeDialog() != nullptr, true);

    s.ticks (40);
    EXPECT_EQ (s.desktop.prompts.size(), 1u) << "asked once";

    // A second take asks again, and the open dialog makes way for the new one.
    ASSERT_TRUE (s.recordTake ({ { 1.5, speech() } }));
    s.tick();
    ASSERT_EQ (s.desktop.prompts.size(), 2u);
    EXPECT_TRUE (prompt->closed);
    EXPECT_EQ (s.desktop.lastPrompt()->spec.fieldText, s.vocal()->takeName);
}

TEST (EditorNameDialog, SaveNameRenamesAndKeepNameKeeps)
{
    for (int button : { 1, 0 })
    {
        TakeSession s;
        ASSERT_TRUE (s.took);
        s.tick();
        auto prompt = s.desktop.lastPrompt();
        ASSERT_NE (prompt, nullptr);
        const auto oldName = s.vocal()->takeName;
        prompt->fieldText = "Big Shout";

        prompt->onResult (button);
        EXPECT_TRUE (prompt->dismissed);
        EXPECT_FALSE (prompt->closed) << "closed by the posted follow-up, not inside the callback";
        s.desktop.deliverPosted();
        EXPECT_TRUE (prompt->closed);
        EXPECT_EQ (s.editor().getNameTakeDialog(), nullptr);
        EXPECT_EQ (s.desktop.prompts.size(), 1u);

        ASSERT_TRUE (waitForLoads (*s.p)); // the renamed take is loaded as the vocal
        EXPECT_EQ (s.vocal()->takeName, button == 1 ? juce::String ("Big Shout") : oldName) << button;
        if (button == 1)
        {
            EXPECT_EQ (s.takeFile().getFileName(), "Big Shout.wav");
        }
    }
}

TEST (EditorNameDialog, AFailedNameIsAskedAgainWithItsMessage)
{
    TakeSession s;
    ASSERT_TRUE (s.took);
    s.tick();
    auto first = s.desktop.lastPrompt();
    const auto where = first->spec.message;
    const auto name = s.vocal()->takeName;

    first->fieldText = "   ";
    first->onResult (1);
    s.desktop.deliverPosted();
    EXPECT_TRUE (first->closed);
    ASSERT_EQ (s.desktop.prompts.size(), 2u);
    const auto again = s.desktop.lastPrompt();
    EXPECT_EQ (again->spec.message, "Type a name for the recording\r\n\r\n" + where);
    EXPECT_EQ (again->spec.fieldText, name) << "the take keeps its name";
    EXPECT_EQ (s.vocal()->takeName, name);

    // A name the folder already holds (a file of that name).
    s.takeFile().getSiblingFile ("Taken.wav").replaceWithText ("not a take");
    again->fieldText = "Taken";
    again->onResult (1);
    s.desktop.deliverPosted();
    ASSERT_EQ (s.desktop.prompts.size(), 3u);
    EXPECT_TRUE (s.desktop.lastPrompt()->spec.message.startsWith ("A vocal called Taken.wav is already there\r\n\r\n"));
}

TEST (EditorNameDialog, LateResultsAndFollowUpsDoNothing)
{
    TakeSession s;
    ASSERT_TRUE (s.took);
    s.tick();
    auto first = s.desktop.lastPrompt();

    // A newer dialog replaces it; the old one's late result is ignored.
    s.editor().showNameTakeDialog ({});
    ASSERT_EQ (s.desktop.prompts.size(), 2u);
    EXPECT_TRUE (first->closed);
    first->fieldText = "From The Old Dialog";
    first->onResult (1);
    s.desktop.deliverPosted();
    ASSERT_TRUE (waitForLoads (*s.p));
    EXPECT_NE (s.vocal()->takeName, "From The Old Dialog");
    EXPECT_FALSE (s.desktop.lastPrompt()->closed);

    // A failed name's follow-up that arrives after the editor has gone does nothing.
    auto current = s.desktop.lastPrompt();
    current->fieldText = "";
    current->onResult (1);
    ASSERT_EQ (s.desktop.posted.size(), 1u);
    s.closeEditor();
    EXPECT_TRUE (current->closed);
    s.desktop.deliverPosted();
    EXPECT_EQ (s.desktop.prompts.size(), 2u);
}

TEST (EditorNameDialog, OnlyARecordedTakeIsNamedAndWhereItIsKeptIsSaid)
{
    EditorSession s;
    s.useVocal (s.fileVocal (1.0, 48000.0, 1));
    s.editor().showNameTakeDialog ({});
    EXPECT_TRUE (s.desktop.prompts.empty()) << "a vocal from a file has no take name";

    auto take = toneVocal (48000.0, 1.0); // a take without its WAV file
    s.useVocal (take);
    s.editor().showNameTakeDialog ({});
    ASSERT_EQ (s.desktop.prompts.size(), 1u);
    EXPECT_EQ (s.desktop.lastPrompt()->spec.message, "It's kept inside the project.");

    // A take file path that is not absolute (as a damaged state could hold) names no file.
    auto relative = toneVocal (48000.0, 1.0);
    relative->takeFile = "Mic take.wav";
    juce::File::getCurrentWorkingDirectory().getChildFile ("Mic take.wav").deleteFile();
    s.useVocal (relative);
    s.editor().showNameTakeDialog ({});
    EXPECT_EQ (s.desktop.lastPrompt()->spec.message, "It's kept inside the project.");
}
