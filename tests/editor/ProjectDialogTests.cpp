// The project dialogs: nothing while this version is out of date, the proposed names, the
// Projects folder made before the dialog opens, saving with the ".plonkwerk" extension and its
// message, loads and their refusals, and the question before writing over another project the
// extension leads to.

#include "EditorFixture.h"
#include "SignedNoticeSettings.h"

#include "processor/PlatformPaths.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
struct ProjectSession
{
    ProjectSession()
    {
        settings.attach (s.p->noticeService);
    }

    juce::File projects() const { return Plonkwerk::appDataFolder().getChildFile ("Plonkwerk").getChildFile ("Projects"); }

    void useFileVocal (const juce::String& name)
    {
        auto v = s.fileVocal (1.0, 48000.0, 2);
        v->source = s.home.folder.getChildFile (name);
        s.useVocal (v);
    }

    void useTake (const juce::String& name)
    {
        auto v = toneVocal (48000.0, 1.0);
        v->takeId = "take-3";
        v->takeName = name;
        s.useVocal (v);
    }

    SignedNoticeSettings settings; // before the processor, so its start reads this file
    EditorSession s;
};

constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
    | juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
}

TEST (ProjectDialog, OutOfDateOpensNoDialog)
{
    ProjectSession p;
    p.settings.storeOutOfDateNotice();
    p.settings.attach (p.s.p->noticeService);
    ASSERT_TRUE (p.s.p->noticeService.isVersionOutOfDate());

    for (bool save : { true, false })
        p.s.editor().projectDialog (save);
    p.s.editor().getFooter().onSave();
    p.s.editor().getFooter().onOpen();
    EXPECT_TRUE (p.s.desktop.choosers.empty());
    EXPECT_TRUE (p.s.p->getStatusNotice().text.isEmpty());
    EXPECT_FALSE (p.projects().exists());
}

TEST (ProjectDialog, ProposedNamesInTheProjectsFolder)
{
    const struct Row
    {
        const char* name;
        std::function<void (ProjectSession&)> setUp;
        const char* proposed;
    } rows[] = {
        { "a vocal from hello.wav", [] (ProjectSession& p) { p.useFileVocal ("hello.wav"); }, "hello.plonkwerk" },
        { "a recorded take", [] (ProjectSession& p) { p.useTake ("Take 3"); }, "Take 3.plonkwerk" },
        { "no vocal", [] (ProjectSession&) {}, "Plonkwerk project.plonkwerk" },
        { "a take name with a slash", [] (ProjectSession& p) { p.useTake ("AC/DC"); }, "AC-DC.plonkwerk" },
    };
    for (const auto& row : rows)
    {
        ProjectSession p;
        row.setUp (p);
        ASSERT_FALSE (p.projects().exists()) << row.name;

        p.s.editor().getFooter().onSave();
        ASSERT_EQ (p.s.desktop.choosers.size(), 1u) << row.name;
        EXPECT_EQ (p.s.desktop.choosers[0].spec.flags, saveFlags) << row.name;
        EXPECT_TRUE (p.projects().isDirectory()) << row.name << ": made before the dialog opens";

        const auto spec = p.s.editor().projectDialogSpecForEditor (true);
        EXPECT_EQ (p.s.desktop.choosers[0].spec.start, spec.start) << row.name;
        EXPECT_EQ (p.s.desktop.choosers[0].spec.title, spec.title) << row.name;
        EXPECT_TRUE (p.s.desktop.choosers[0].spec.native) << row.name;
        EXPECT_EQ (spec.title, "Save the Plonkwerk project") << row.name;
        EXPECT_EQ (spec.patterns, "*.plonkwerk") << row.name;
        EXPECT_EQ (spec.start, p.projects().getChildFile (row.proposed)) << row.name;
        EXPECT_EQ (PlonkwerkAudioProcessor::projectsFolder(), p.projects()) << row.name << ": one folder for both";
    }

    ProjectSession p;
    p.s.editor().getFooter().onOpen();
    ASSERT_EQ (p.s.desktop.choosers.size(), 1u);
    EXPECT_EQ (p.s.desktop.choosers[0].spec.flags, openFlags);
    const auto spec = p.s.editor().projectDialogSpecForEditor (false);
    EXPECT_EQ (p.s.desktop.choosers[0].spec.start, spec.start);
    EXPECT_EQ (p.s.desktop.choosers[0].spec.title, spec.title);
    EXPECT_EQ (spec.title, "Open a Plonkwerk project");
    EXPECT_EQ (spec.patterns, "*.plonkwerk");
    EXPECT_EQ (spec.start, p.projects());
}

TEST (ProjectDialog, ASaveAsSongTxtWritesSongPlonkwerk)
{
    ProjectSession p;
    const auto vocal = writeVoice (p.s.home.folder.getChildFile ("hello.wav"), 1.0);
    ASSERT_TRUE (loadVocal (*p.s.p, vocal));
    const auto folder = p.s.home.folder.getChildFile ("mine");
    ASSERT_TRUE (folder.createDirectory());

    p.s.editor().projectChooserResult (folder.getChildFile ("song.txt"), true);
    EXPECT_TRUE (p.s.desktop.questions.empty());
    EXPECT_TRUE (folder.getChildFile ("song.plonkwerk").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("song.txt").exists());
    EXPECT_EQ (p.s.p->getStatusNotice().text, "Saved song.plonkwerk");
    EXPECT_FALSE (p.s.p->getStatusNotice().alert);

    // Loaded back: the processor takes it, and nothing is written on the status line here.
    p.s.p->setStatusNotice ({}, false);
    p.s.editor().projectChooserResult (folder.getChildFile ("song.plonkwerk"), false);
    ASSERT_TRUE (waitForLoads (*p.s.p));
    EXPECT_TRUE (p.s.p->getStatusNotice().text.isEmpty()) << p.s.p->getStatusNotice().text;
    EXPECT_FALSE (p.s.p->getStatusNotice().alert);
    ASSERT_NE (p.s.p->getVocal(), nullptr);
    EXPECT_EQ (p.s.p->getVocal()->source, vocal);

    // A cancelled dialog does nothing.
    p.s.editor().projectChooserResult ({}, true);
    p.s.editor().projectChooserResult ({}, false);
    EXPECT_TRUE (p.s.p->getStatusNotice().text.isEmpty());
}

TEST (ProjectDialog, AFailedLoadShowsTheProcessorsTextAsAnAlert)
{
    ProjectSession p;
    const auto folder = p.s.home.folder;
    folder.getChildFile ("notes.plonkwerk").replaceWithText ("just some notes");
    folder.getChildFile ("other.plonkwerk").replaceWithText ("<?xml version=\"1.0\"?><SomethingElse/>");
    folder.getChildFile ("a folder.plonkwerk").createDirectory();

    for (const auto* name : { "notes.plonkwerk", "other.plonkwerk", "missing.plonkwerk", "a folder.plonkwerk" })
    {
        const auto file = folder.getChildFile (name);
        p.s.p->setStatusNotice ({}, false);
        p.s.editor().projectChooserResult (file, false);
        const auto shown = p.s.p->getStatusNotice();
        EXPECT_TRUE (shown.alert) << name;
        EXPECT_FALSE (shown.text.isEmpty()) << name;

        // The same text as the processor's own answer.
        EXPECT_EQ (shown.text, p.s.p->loadProject (file)) << name;
    }
}

TEST (ProjectDialog, AnotherExistingProjectIsAskedAboutFirst)
{
    for (bool ok : { true, false })
    {
        ProjectSession p;
        p.useFileVocal ("hello.wav");
        const auto folder = p.s.home.folder;
        const auto target = folder.getChildFile ("song.plonkwerk");
        target.replaceWithText ("the old project");

        p.s.editor().projectChooserResult (folder.getChildFile ("song.txt"), true);
        ASSERT_EQ (p.s.desktop.questions.size(), 1u);
        EXPECT_EQ (p.s.desktop.questions[0].spec.title, "Replace song.plonkwerk?");
        EXPECT_EQ (target.loadFileAsString(), "the old project") << "nothing written before the answer";

        p.s.desktop.questions[0].onResult (ok);
        if (ok)
        {
            EXPECT_NE (target.loadFileAsString(), "the old project");
            EXPECT_EQ (p.s.p->getStatusNotice().text, "Saved song.plonkwerk");
        }
        else
        {
            EXPECT_EQ (target.loadFileAsString(), "the old project");
            EXPECT_TRUE (p.s.p->getStatusNotice().text.isEmpty());
        }
        EXPECT_FALSE (folder.getChildFile ("song.txt").exists());
    }
}

TEST (ProjectDialog, AProjectsFolderThatCannotBeMadeStillOpensTheDialog)
{
    ProjectSession p;
    p.projects().getParentDirectory().createDirectory();
    p.projects().replaceWithText ("a file where the folder should be");
    p.s.editor().projectDialog (true);
    EXPECT_EQ (p.s.desktop.choosers.size(), 1u);
    EXPECT_TRUE (p.projects().existsAsFile());
}
