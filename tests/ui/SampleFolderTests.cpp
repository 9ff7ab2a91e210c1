// Where the sample picker opens and what it remembers: the start-folder rule over each of its
// cases, and the last folder kept in the application settings file of a home of the test's own.

#include "TemporaryHome.h"

#include "processor/AppSettings.h"
#include "processor/PlatformPaths.h"
#include "ui/picker/SampleFolders.h"

#include <gtest/gtest.h>

using namespace Plonkwerk::UI;

namespace
{
// A temporary home with the folders these tests need. Blorts is only named, not created, so each
// test starts without it and makes it when a rule needs it.
struct FolderHome
{
    FolderHome()
    {
        music.createDirectory();
        voice.createDirectory();
        saved.createDirectory();
    }

    juce::File file (const juce::String& relative) const { return home.folder.getChildFile (relative); }

    juce::String savedValue() const
    {
        auto settings = Plonkwerk::openAppSettings();
        return settings->getValue (lastSampleFolderKey, "<none>");
    }

    // Must stay the first member: the folders below are initialised through file(), which reads
    // home.folder, and members are initialised in the order of their declaration.
    pk::test::TemporaryHome home;
    juce::File music = file ("Music");
    juce::File blorts = music.getChildFile ("Plonkwerk").getChildFile ("Blorts");
    juce::File voice = file ("Voice");
    juce::File saved = file ("Kicks");
};
}

TEST (SampleFolders, PickStartFolderTakesTheFirstRuleThatHolds)
{
    FolderHome h;
    const auto gone = h.file ("Gone");
    const auto afile = h.file ("kick.wav");
    afile.replaceWithText ("not a folder");

    // The order is saved folder, fallback, Blorts, then Music, and a candidate counts only if it
    // is an existing folder. "Kicks" does exist in this home, yet the saved text is refused
    // because it is not a full path. With nothing usable the result is an empty File.
    const struct Row
    {
        const char* name;
        juce::String saved;
        juce::File fallback;
        bool makeBlorts;
        juce::File music;
        juce::File expected;
    } rows[] = {
        { "the saved folder", h.saved.getFullPathName(), h.voice, true, h.music, h.saved },
        { "a saved folder that vanished", gone.getFullPathName(), h.voice, true, h.music, h.voice },
        { "a saved relative path", "Kicks", h.voice, true, h.music, h.voice },
        { "a saved path to a file", afile.getFullPathName(), h.voice, true, h.music, h.voice },
        { "a saved home-relative path", "~/Kicks", h.voice, true, h.music, h.voice },
        { "nothing saved: the fallback", {}, h.voice, true, h.music, h.voice },
        { "a fallback that vanished: Blorts", {}, gone, true, h.music, h.blorts },
        { "no fallback: Blorts", {}, {}, true, h.music, h.blorts },
        { "no Blorts folder: Music", {}, {}, false, h.music, h.music },
        { "no Music folder reported", {}, {}, false, {}, {} },
        { "a fallback that is a file", {}, afile, false, h.music, h.music },
    };

    for (const auto& row : rows)
    {
        // All rows share one home, so each sets up the Blorts folder both ways instead of relying
        // on what the row before left behind. Deleting the parent removes Blorts with it.
        if (row.makeBlorts)
            h.blorts.createDirectory();
        else
            h.music.getChildFile ("Plonkwerk").deleteRecursively();

        // Paths are compared as text so that a failure prints them, and an empty File compares as
        // an empty path.
        EXPECT_EQ (pickStartFolder (row.saved, row.fallback, row.music).getFullPathName(), row.expected.getFullPathName())
            << row.name;
    }
}

TEST (SampleFolders, FirstUseOpensInTheMusicFolder)
{
    FolderHome h;
    ASSERT_EQ (h.savedValue(), "<none>");
    // Also shows that musicFolder() points into the temporary home, so the test does not depend on
    // the user's real Music folder.
    EXPECT_EQ (sampleStartFolder ({}), Plonkwerk::musicFolder());
    EXPECT_EQ (sampleStartFolder ({}), h.music);

    // Asking wrote nothing: no settings file appears.
    EXPECT_FALSE (Plonkwerk::appSettingsOptions().getDefaultFile().existsAsFile());

    // Blorts is picked up as soon as it exists, with nothing saved. A usable fallback still goes
    // before it.
    h.blorts.createDirectory();
    EXPECT_EQ (sampleStartFolder ({}), h.blorts);
    EXPECT_EQ (sampleStartFolder (h.voice), h.voice);
}

TEST (SampleFolders, RememberedFolderIsTheNextStartUntilItVanishes)
{
    FolderHome h;
    const auto kick = h.saved.getChildFile ("kick.wav");
    kick.replaceWithText ("x");

    // What is stored is the folder that holds the file, not the file's own path.
    EXPECT_TRUE (rememberSampleFolder (kick));
    EXPECT_EQ (h.savedValue(), h.saved.getFullPathName());
    EXPECT_EQ (sampleStartFolder (h.voice), h.saved);

    // A file whose folder no longer exists stores nothing.
    const auto lost = h.file ("Lost").getChildFile ("snare.wav");
    EXPECT_FALSE (rememberSampleFolder (lost));
    EXPECT_FALSE (rememberSampleFolder ({}));
    EXPECT_EQ (h.savedValue(), h.saved.getFullPathName());

    // Once the folder goes, the next rule applies (and the stored value stays as it was).
    h.saved.deleteRecursively();
    // The voice folder and an empty fallback are both tried, to show that a vanished saved folder
    // passes on to each later rule in turn.
    EXPECT_EQ (sampleStartFolder (h.voice), h.voice);
    EXPECT_EQ (sampleStartFolder ({}), h.music);
    EXPECT_EQ (h.savedValue(), h.saved.getFullPathName());
}

TEST (SampleFolders, TheSavedFolderIsReadFromTheSettingsFileEachTime)
{
    FolderHome h;

    // Another program (the desktop program, another plug-in instance) writes the file.
    {
        // The block ends the other object's life before the folder is asked for, so the value can
        // only arrive through the file.
        auto other = Plonkwerk::openAppSettings();
        other->setValue (lastSampleFolderKey, h.saved.getFullPathName());
        ASSERT_TRUE (other->saveIfNeeded());
    }
    EXPECT_EQ (sampleStartFolder ({}), h.saved);

    // Relative, empty and blank texts are all passed over. The voice folder is given as the
    // fallback so that the result differs from the Music folder, which an empty fallback would
    // give.
    for (const auto* bad : { "Kicks", "", "   ", "../Kicks" })
    {
        auto other = Plonkwerk::openAppSettings();
        other->setValue (lastSampleFolderKey, juce::String (bad));
        ASSERT_TRUE (other->saveIfNeeded());
        EXPECT_EQ (sampleStartFolder (h.voice), h.voice) << bad;
    }
}
