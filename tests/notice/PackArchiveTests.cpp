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
// Gives a test its own root with the pack folder, a sibling the unpacker must not write to, and
// the archive; the destructor removes the root with all three.
struct Folders
{
    Folders()
    {
        pack.createDirectory();
        outside.createDirectory();
    }
    ~Folders() { root.deleteRecursively(); }

    // Overwrites pack.zip on each call but does not empty the pack folder, so a test may unpack
    // several archives one after another into what the earlier ones left.
    PackUnpackResult unpack (const juce::MemoryBlock& zip, PackUnpackLimits limits = {}, const std::atomic<bool>* stop = nullptr)
    {
        archive.replaceWithData (zip.getData(), zip.getSize());
        return unpackPackArchive (archive, pack, limits, stop);
    }

    // Declared first, since members are initialised in this order and the three below are built
    // from it.
    const juce::File root = pk::test::makeUniqueTemporaryFolder ("plonkwerk-unpack");
    const juce::File pack = root.getChildFile ("pack");
    const juce::File outside = root.getChildFile ("outside");
    const juce::File archive = root.getChildFile ("pack.zip");
};
}

TEST (PackArchive, APathThroughALinkedFolderKeepsJucesRefusal)
{
    // A file right behind the link, a folder entry, and a file one level deeper are refused alike.
    for (const char* entry : { "linked/x.wav", "linked/sub/", "linked/sub/x.wav" })
    {
        Folders folders;
        // The file object is the link's target and the argument is the link to create: pack/linked
        // leads to outside.
        ASSERT_TRUE (folders.outside.createSymbolicLink (folders.pack.getChildFile ("linked"), true));
        const auto result = folders.unpack (pk::test::rawZip ({ { entry, "x" } }));
        EXPECT_EQ (result.outcome, PackUnpackResult::entryFailed) << entry;
        // The message names the path without a trailing slash, so "linked/sub/" is trimmed before
        // the comparison.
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
    // kick.wav in the pack now leads to victim.txt, so a plain write to that name would end up
    // outside the pack.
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
    // Writing through the dangling link would have created new.txt, so its absence shows that the
    // link was replaced.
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
    // In "a header claiming less" the entry unpacks to 3 MiB while its header says 1 byte, and the
    // 2 MiB limit still stops it; the opposite claim, 0xffffffff for 5 bytes, passes under 4096.
    // The entry limit counts folders too: "c/" is the third entry against a limit of 2.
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
    // A stop has no outcome of its own: it is reported like a failed entry, and the message is
    // what tells them apart.
    EXPECT_EQ (result.outcome, PackUnpackResult::entryFailed);
    EXPECT_EQ (result.error, "Unpacking was stopped");
}

TEST (PackArchive, DamagedArchivesNeverEscapeOrCrash)
{
    // Every prefix and several corruptions of a valid archive: whatever JUCE makes of them,
    // nothing lands outside the pack folder.
    const auto valid = pk::test::bytesOfBlock (pk::test::rawZip ({ { "dir/a.wav", std::string (2000, 'a'), true }, { "b.wav", "bbbb" } }));
    // One set of folders serves the whole run, so a file that some round put outside the pack
    // would still be there for the counts at the end.
    Folders folders;
    for (std::size_t cut = 0; cut <= valid.size(); cut += 7)
        folders.unpack (juce::MemoryBlock (valid.data(), cut));
    for (std::size_t at = 0; at < valid.size(); at += 3)
    {
        auto damaged = valid;
        // XOR with a nonzero value changes the byte whatever it was, so no round repeats the valid
        // archive.
        damaged[at] = (char) (damaged[at] ^ 0x5a);
        juce::MemoryBlock block (damaged.data(), damaged.size());
        // Limits below the defaults bound what a damaged size can make one round write: 1 MiB and
        // 100 entries.
        folders.unpack (block, { 1 << 20, 100 });
    }
    // Counts the root's direct children, not what lies inside the pack folder.
    EXPECT_EQ (folders.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3); // pack, outside, pack.zip
    EXPECT_EQ (folders.outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (PackArchive, SizesInMessages)
{
    // The cast comes before the shift, because 2 << 30 does not fit a 32-bit int. Whole gibibytes
    // and mebibytes get their own unit; smaller sizes are given in bytes, even the 4096 in the
    // limit messages above.
    EXPECT_EQ (describeByteCount (juce::int64 (2) << 30), "2 GiB");
    EXPECT_EQ (describeByteCount (juce::int64 (3) << 20), "3 MiB");
    EXPECT_EQ (describeByteCount (1000), "1000 bytes");
    EXPECT_EQ (describeByteCount (1), "1 byte");
    EXPECT_EQ (describeByteCount (0), "0 bytes");
}

TEST (PackArchive, NamesThatAreNotUtf8OrTooLongAreRefused)
{
    // The first: a fuzzer's find, an archive whose second name holds bytes that are no UTF-8
    // (JUCE's File::isAChildOf recursed on it until the stack overflowed).
    juce::MemoryOutputStream found;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (found, "UEsDBBQAAAAAAAAAAACDFtyMAQAAAAEAAAAQAAAAbGlua2VkL3N1Yi94LndhdnhQSwECFAMUAAAAAAAAAAAAgxbcjAEAAAABAAAAEAAAAAAAAAAAAAAAAAAAAAAAbGlua2VkL3N1zc3NzS9zdWIveC53YXZ4UEsBAhQDFAAAAAAAAAAAAIMW3IwBAAAAAQAAABAAAAAAAAAAAAAAAAAAAAAAAGxpbmtlZC9zdc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc1iL3gud2F2UM3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3NzWIveC53YXZQSwUGAAAAAAEAAQA+AAAALwAAAAAA"));
    struct Case
    {
        const char* name;
        juce::MemoryBlock archive;
        juce::String error;
    };
    // Length is judged before depth: 30000 levels make 60001 bytes and are refused as too long,
    // while 2000 levels make 4001 bytes, pass the 4096 limit and are refused as too deep. A
    // lenient decoder would take the overlong pair c0 af for a slash and read that name as
    // "a/../x". Backslashes count as separators, so 33 of them are too deep as well.
    const Case cases[] = {
        { "found by fuzzing", found.getMemoryBlock(), "An entry's name is not UTF-8 text" },
        { "a lone continuation byte", pk::test::rawZip ({ { "a\x80/b.wav", "x" } }), "An entry's name is not UTF-8 text" },
        { "an overlong slash", pk::test::rawZip ({ { "a\xc0\xaf..\xc0\xafx", "x" } }), "An entry's name is not UTF-8 text" },
        { "a cut sequence", pk::test::rawZip ({ { "a\xe2\x82", "x" } }), "An entry's name is not UTF-8 text" },
        { "4097 bytes", pk::test::rawZip ({ { std::string (4095, 'a') + "/b", "x" } }), "An entry's name is longer than 4096 bytes" },
        { "thousands of levels", pk::test::rawZip ({ { juce::String::repeatedString ("a/", 30000).toStdString() + "x", "x" } }), "An entry's name is longer than 4096 bytes" },
        { "2000 levels in 4001 bytes (found by fuzzing: checking each level took minutes)", pk::test::rawZip ({ { juce::String::repeatedString ("a/", 2000).toStdString() + "x", "x" } }), "An entry's path is more than 32 folders deep" },
        { "33 levels", pk::test::rawZip ({ { juce::String::repeatedString ("a/", 33).toStdString() + "x", "x" } }), "An entry's path is more than 32 folders deep" },
        { "33 levels of a folder entry", pk::test::rawZip ({ { juce::String::repeatedString ("a\\", 33).toStdString(), "" } }), "An entry's path is more than 32 folders deep" },
    };
    for (const auto& c : cases)
    {
        Folders folders;
        const auto result = folders.unpack (c.archive);
        EXPECT_EQ (result.outcome, PackUnpackResult::entryFailed) << c.name;
        EXPECT_EQ (result.error, c.error) << c.name;
        EXPECT_EQ (folders.outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.name;
    }

    Folders folders; // UTF-8 beyond ASCII is a name like any other, and 32 levels are fine
    // Mixes characters of two, three and four UTF-8 bytes.
    const auto name = juce::String::fromUTF8 ("Dr\xc3\xbcms/\xe2\x82\xac kick \xf0\x9f\x98\x80.wav");
    // 32 folders and then the file, the deepest path allowed; one more "a/" gives the 33 levels
    // refused above.
    const auto deep = juce::String::repeatedString ("a/", 32) + "x";
    EXPECT_EQ (folders.unpack (pk::test::rawZip ({ { name.toStdString(), "x" }, { deep.toStdString(), "deep" } })).outcome, PackUnpackResult::unpacked);
    EXPECT_EQ (folders.pack.getChildFile (name).loadFileAsString(), "x");
    EXPECT_EQ (folders.pack.getChildFile (deep).loadFileAsString(), "deep");
}
