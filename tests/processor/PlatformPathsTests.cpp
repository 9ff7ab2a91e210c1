// The platform's folders, its rule for absolute paths, and file names of paths.

#include "TemporaryHome.h"

#include "processor/PlatformPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    pk::test::TemporaryHome scoped;

    // Neither ~/Music nor ~/.config exists yet: both give the home folder.
    EXPECT_EQ (Plonkwerk::musicFolder(), scoped.folder);
    EXPECT_EQ (Plonkwerk::appDataFolder(), scoped.folder);

    scoped.folder.getChildFile ("Music").createDirectory();
    scoped.folder.getChildFile (".config").createDirectory();
    EXPECT_EQ (Plonkwerk::musicFolder(), scoped.folder.getChildFile ("Music"));
    EXPECT_EQ (Plonkwerk::appDataFolder(), scoped.folder.getChildFile (".config"));

    // A home that is not there leaves the temporary folder, still an absolute path.
    setenv ("HOME", scoped.folder.getChildFile ("gone").getFullPathName().toRawUTF8(), 1);
    EXPECT_TRUE (Plonkwerk::isAbsolutePath (Plonkwerk::musicFolder().getFullPathName()));
    EXPECT_TRUE (Plonkwerk::musicFolder().isDirectory());
    EXPECT_TRUE (Plonkwerk::isAbsolutePath (Plonkwerk::appDataFolder().getFullPathName()));
}
