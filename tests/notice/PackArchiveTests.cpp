// The pack unpacker on its own: links already in the folder, the limits, the stop flag and the
// sizes named in its messages.

#include "UniqueTemporaryFolder.h"
#include "ZipFixtures.h"
#include "notice/PackArchive.h"

#include <gtest/gtest.h>

using namespace pk::notice;
using pk::test::RawZipEntry;

namespace
{
struct Folders
{
    Folders()
    {
        pack.createDirectory();
        outside.createDirectory();
    }
    ~Folders() { root.deleteRecursively(); }

    PackUnpackResult unpack (const juce::MemoryBlock& zip, PackUnpackLimits limits = {}, const std::atomic<bool>* stop = nullptr)
    {
        archive.replaceWithData (zip.getData(), zip.getSize());
        return unpackPackArchive (archive, pack, limits, stop);
    }

    const juce::File root = pk::test::makeUniqueTemporaryFolder ("plonkwerk-unpack");
    const juce::File pack = root.getChildFile ("pack");
    const juce::File outside = root.getChildFile ("outside");
    const juce::File archive = root.getChildFile ("pack.zip");
};
}

TEST (PackArchive, APathThroughALinkedFolderKeepsJucesRefusal)
{
    for (const char* entry : { "linked/x.wav", "linked/sub/", "linked/sub/x.wav" })
    {
        Folders folders;
        ASSERT_TRUE (folders.outside.createSymbolicLink (folders.pack.getChildFile ("linked"), true));
        const auto result = folders.unpack (pk::test::rawZip ({ { entry, "x" } }));
        EXPECT_EQ (result.outcome, PackUnpackResult::entryFailed) << entry;
        EXPECT_EQ (result.error, "Parent directory leads through symlink for target file: " + folders.pack.getChildFile (juce::String (entry).trimCharactersAtEnd ("/")).getFullPathName())
            << entry;
        EXPECT_EQ (folders.outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << entry;
    }
}

TEST (PackArchive, ALinkAtAnEntrysNameIsReplacedNotWrittenThrough)
{
    Folders folders;
    const auto victim = folders.outside.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("untouched"));
    const auto entryFile = folders.pack.getChildFile ("kick.wav");
    ASSERT_TRUE (victim.createSymbolicLink (entryFile, true));

    const auto result = folders.unpack (pk::test::rawZip ({ { "kick.wav", "kick" } }));
    EXPECT_EQ (result.outcome, PackUnpackResult::unpacked) << result.error;
    EXPECT_EQ (victim.loadFileAsString(), "untouched");
    EXPECT_FALSE (entryFile.isSymbolicLink());
    EXPECT_EQ (entryFile.loadFileAsString(), "kick");

    // A dangling link too (it does not "exist").
    ASSERT_TRUE (entryFile.deleteFile());
    ASSERT_TRUE (folders.outside.getChildFile ("new.txt").createSymbolicLink (entryFile, true));
    EXPECT_EQ (folders.unpack (pk::test::rawZip ({ { "kick.wav", "kick" } })).outcome, PackUnpackResult::unpacked);
    EXPECT_FALSE (folders.outside.getChildFile ("new.txt").exists());
}

TEST (PackArchive, LimitsCountWhatIsWrittenNotWhatHeadersSay)
{
    struct Case
    {
        const char* name;
        std::vector<RawZipEntry> entries;
        PackUnpackLimits limits;
        PackUnpackResult::Outcome outcome;
        juce::String error;
    };
    const Case cases[] = {
        { "exactly the cap", { { "a", std::string (4096, 'a'), true } }, { 4096, 10 }, PackUnpackResult::unpacked, {} },
        { "one byte more", { { "a", std::string (4097, 'a'), true } }, { 4096, 10 }, PackUnpackResult::entryFailed, "The archive unpacks to more than 4096 bytes" },
        { "a header claiming less", { { "a", std::string (3u << 20, 'z'), true, 0, 1 } }, { 2 << 20, 10 }, PackUnpackResult::entryFailed, "The archive unpacks to more than 2 MiB" },
        { "a header claiming more", { { "a", "small", false, 0, 0xffffffffu } }, { 4096, 10 }, PackUnpackResult::unpacked, {} },
        { "exactly the entry count", { { "a", "" }, { "b", "" } }, { 4096, 2 }, PackUnpackResult::unpacked, {} },
        { "one entry more", { { "a", "" }, { "b", "" }, { "c/", "" } }, { 4096, 2 }, PackUnpackResult::entryFailed, "The archive has more than 2 entries" },
    };
    for (const auto& c : cases)
    {
        Folders folders;
        const auto result = folders.unpack (pk::test::rawZip (c.entries), c.limits);
        EXPECT_EQ (result.outcome, c.outcome) << c.name;
        EXPECT_EQ (result.error, c.error) << c.name;
    }

    // The default limits are 2 GiB and 10000 entries.
    EXPECT_EQ (PackUnpackLimits().maxBytes, juce::int64 (2147483648));
    EXPECT_EQ (PackUnpackLimits().maxEntries, 10000);
}

TEST (PackArchive, ARaisedStopFlagEndsTheUnpack)
{
    Folders folders;
    const std::atomic<bool> stop { true };
    const auto result = folders.unpack (pk::test::rawZip ({ { "a", "bytes" } }), {}, &stop);
    EXPECT_EQ (result.outcome, PackUnpackResult::entryFailed);
    EXPECT_EQ (result.error, "Unpacking was stopped");
}

TEST (PackArchive, DamagedArchivesNeverEscapeOrCrash)
{
    // Every prefix and several corruptions of a valid archive: whatever JUCE makes of them,
    // nothing lands outside the pack folder.
    const auto valid = pk::test::bytesOfBlock (pk::test::rawZip ({ { "dir/a.wav", std::string (2000, 'a'), true }, { "b.wav", "bbbb" } }));
    Folders folders;
    for (std::size_t cut = 0; cut <= valid.size(); cut += 7)
        folders.unpack (juce::MemoryBlock (valid.data(), cut));
    for (std::size_t at = 0; at < valid.size(); at += 3)
    {
        auto damaged = valid;
        damaged[at] = (char) (damaged[at] ^ 0x5a);
        juce::MemoryBlock block (damaged.data(), damaged.size());
        folders.unpack (block, { 1 << 20, 100 });
    }
    EXPECT_EQ (folders.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3); // pack, outside, pack.zip
    EXPECT_EQ (folders.outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (PackArchive, SizesInMessages)
{
    EXPECT_EQ (describeByteCount (juce::int64 (2) << 30), "2 GiB");
    EXPECT_EQ (describeByteCount (juce::int64 (3) << 20), "3 MiB");
    EXPECT_EQ (describeByteCount (1000), "1000 bytes");
    EXPECT_EQ (describeByteCount (1), "1 byte");
    EXPECT_EQ (describeByteCount (0), "0 bytes");
}
