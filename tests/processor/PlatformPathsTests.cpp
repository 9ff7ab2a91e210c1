// The platform's folders, its rule for absolute paths, and file names of paths.

#include "processor/PlatformPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Points HOME at a fresh folder for one test and puts the old value back afterwards. */
struct ScopedHome
{
    ScopedHome()
        : saved (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plonkwerk-home", ""))
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        setenv ("HOME", saved.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::String saved;
    juce::File home;
};
}

TEST (PlatformPaths, AbsolutePathsByThePlatformsRule)
{
    const struct
    {
        const char* path;
        bool absolute;
    } cases[] = {
        { "/home/me/kick.wav", true }, { "/", true }, { "kick.wav", false }, { "samples/kick.wav", false }, { "./kick.wav", false }, { "../kick.wav", false }, { "~/kick.wav", false }, { "", false }, { "C:\\Samples\\kick.wav", false }, // a drive letter means nothing here
    };
    for (const auto& c : cases)
        EXPECT_EQ (Plonkwerk::isAbsolutePath (c.path), c.absolute) << c.path;
}

TEST (PlatformPaths, FileNameIsTheLastComponent)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = { { "/home/me/kick.wav", "kick.wav" },
                  { "kick.wav", "kick.wav" },
                  { "/home/me/", "" },
                  { "", "" },
                  { "C:\\Samples\\kick.wav", "C:\\Samples\\kick.wav" } };
    for (const auto& c : cases)
        EXPECT_EQ (Plonkwerk::fileNameOf (c.path), juce::String (c.name)) << c.path;
}

TEST (PlatformPaths, FoldersFallBackToHomeAndAreAlwaysAbsolute)
{
    ScopedHome scoped;

    // Neither ~/Music nor ~/.config exists yet: both give the home folder.
    EXPECT_EQ (Plonkwerk::musicFolder(), scoped.home);
    EXPECT_EQ (Plonkwerk::appDataFolder(), scoped.home);

    scoped.home.getChildFile ("Music").createDirectory();
    scoped.home.getChildFile (".config").createDirectory();
    EXPECT_EQ (Plonkwerk::musicFolder(), scoped.home.getChildFile ("Music"));
    EXPECT_EQ (Plonkwerk::appDataFolder(), scoped.home.getChildFile (".config"));

    // A home that is not there leaves the temporary folder, still an absolute path.
    setenv ("HOME", scoped.home.getChildFile ("gone").getFullPathName().toRawUTF8(), 1);
    EXPECT_TRUE (Plonkwerk::isAbsolutePath (Plonkwerk::musicFolder().getFullPathName()));
    EXPECT_TRUE (Plonkwerk::musicFolder().isDirectory());
    EXPECT_TRUE (Plonkwerk::isAbsolutePath (Plonkwerk::appDataFolder().getFullPathName()));
}
