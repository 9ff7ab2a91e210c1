// Sound-pack downloads through the service: refusals, names, the checksum, every outcome's
// message, and what stays on disk (never a ".part" file, never a half-unpacked pack).

#include "ServiceTestSupport.h"
#include "ZipFixtures.h"
#include "notice/SoundPackDownload.h"

#include <gtest/gtest.h>

using namespace pk::notice;
using pk::test::RawZipEntry;
using pk::test::sha256Hex;

namespace
{
// One pack as the notice lists it, together with the bytes the scripted download serves for its
// URL.
struct OfferedPack
{
    juce::String name;
    juce::String url;
    std::string body;
    juce::String sha; // the body's own by default
};

// What the completion callback reported. The calls are counted so that a missing or a second
// callback shows up.
struct Outcome
{
    int calls = 0;
    bool ok = false;
    juce::String message;
};

// Drives one download from start to end: offer() stores the notice and scripts the bodies,
// download() starts a pack by its index and finishes the job, and everythingOnDisk() shows what is
// left. Settings such as limits or the packs folder have to be changed before download().
struct PackRig : pk::test::ServiceRig
{
    // The extra members are pasted in right after the list, so they have to start with a comma.
    void offer (const std::vector<OfferedPack>& packs, const juce::String& extraMembers = {})
    {
        juce::String list;
        for (const auto& pack : packs)
        {
            // Names and URLs go into the JSON without escaping, so they must not hold quotes or
            // backslashes. An empty checksum is replaced by the body's real one, which makes a
            // pack valid unless a test says otherwise.
            list << (list.isEmpty() ? "" : ",") << R"({"name":")" << pack.name << R"(","url":")" << pack.url
                 << R"(","sha256":")" << (pack.sha.isEmpty() ? sha256Hex (pack.body) : pack.sha) << "\"}";
            // Bodies are keyed by URL, so two packs with the same URL would both get the later
            // body.
            script->downloadBodies[pack.url.toStdString()] = pack.body;
        }
        storeNotice ("{\"soundPacks\":[" + list + "]" + extraMembers + "}");
    }

    // The vector is spelled out because a bare braced pack could select this same overload again
    // and recurse without end.
    void offer (const OfferedPack& pack) { offer (std::vector<OfferedPack> { pack }); }

    // The index counts packs in the order they were offered.
    Outcome download (int index = 0)
    {
        Outcome outcome;
        // The callback writes to a local by reference, so it has to run before this function
        // returns.
        const bool started = service->downloadPack (index, [&outcome] (bool ok, juce::String message) {
            ++outcome.calls;
            outcome.ok = ok;
            outcome.message = message;
        });
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE (started);
        if (started)
        {
            // A refused start queues nothing to finish, so this runs only after a real start. One
            // finished job has to bring the download to its end, since the service is expected to
            // be idle right after.
            EXPECT_TRUE (steps.finishNextJob());
        }
        EXPECT_FALSE (service->isBusy());
        return outcome;
    }

    juce::File packs() const { return settings.packsFolder(); }
    juce::File folderOf (const juce::String& name) const { return packs().getChildFile (name); }

    /** Every file and folder under the test's own folder, as paths relative to it. */
    juce::String everythingOnDisk() const
    {
        juce::StringArray paths;
        // The search is recursive and includes folders, so an empty folder left behind shows up as
        // well as a file.
        for (const auto& f : settings.folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            paths.add (f.getRelativePathFrom (settings.folder));
        // The order of a folder search isn't fixed, so the paths are sorted to be comparable.
        // Sorting respects case, which puts capitals before small letters: "Drums/Snares" comes
        // before "Drums/kick.wav".
        paths.sort (false);
        return paths.joinIntoString ("|");
    }
};

// Turns an archive into the string type that OfferedPack takes as its body.
std::string zipBytes (const juce::MemoryBlock& block)
{
    return pk::test::bytesOfBlock (block);
}
}

TEST (SoundPackDownload, RefusalsStartNothingAndNeverCallBack)
{
    PackRig rig;
    rig.offer (OfferedPack { "Kicks", "https://example.invalid/kicks.wav", "data", {} });
    int calls = 0;
    // With one pack on offer, 0 is the only valid index; 1 is the first past the end.
    for (const int index : { -1, 1, 1000 })
        EXPECT_FALSE (rig.service->downloadPack (index, [&] (bool, juce::String) { ++calls; })) << index;

    PackRig outOfDate;
    // The recommended version is far above the running one and the grace period is long over,
    // which together make the version out of date.
    outOfDate.offer ({ OfferedPack { "Kicks", "https://example.invalid/kicks.wav", "data", {} } },
                     R"(,"minRecommendedVersion":"99.0","graceEndsAt":"2000-01-01")");
    // Confirms the premise. The next call uses the valid index 0, so its refusal can only come
    // from the version.
    ASSERT_TRUE (outOfDate.service->isVersionOutOfDate());
    EXPECT_FALSE (outOfDate.service->downloadPack (0, [&] (bool, juce::String) { ++calls; }));

    for (auto* r : { &rig, &outOfDate })
    {
        EXPECT_FALSE (r->service->isBusy());
        // No step was queued, so no callback can still arrive after the count is checked below.
        EXPECT_EQ (r->steps.runAll(), 0);
        EXPECT_TRUE (r->script->callsSoFar().empty());
    }
    EXPECT_EQ (calls, 0);
}

TEST (SoundPackDownload, PackFolderNames)
{
    // Characters that can't stand in a file name are dropped, then spaces are cut from both ends
    // and dots from the end only. So "Drums. . " becomes "Drums", while "..hidden" keeps its dots.
    // A name with nothing left becomes "Sound pack", which keeps a pack from landing in the packs
    // folder itself or its parent.
    const std::pair<const char*, const char*> cases[] = {
        { "Kicks", "Kicks" },
        { "...", "Sound pack" },
        { ". . .", "Sound pack" },
        { "   ", "Sound pack" },
        { "", "Sound pack" },
        { "Drums...", "Drums" },
        { "Drums. . ", "Drums" },
        { "  Drums  ", "Drums" },
        { "a/b\\c:d*e?f", "abcdef" },
        { "..hidden", "..hidden" },
        { "V1.2 Pack", "V1.2 Pack" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (packFolderName (juce::String::fromUTF8 (name)), juce::String::fromUTF8 (expected)) << name;

    PackRig rig;
    rig.offer (OfferedPack { "...", "https://example.invalid/k.wav", "x", {} });
    // The service has to apply the same rule as the free function tested above.
    EXPECT_EQ (rig.service->packFolder (rig.service->soundPacks()[0]), rig.folderOf ("Sound pack"));
    EXPECT_EQ (rig.service->packsFolder(), rig.packs());

    pk::notice::NoticeService plain ("1.0.0"); // the default folder lies under the user's data folder
    EXPECT_TRUE (plain.packsFolder().getFullPathName().endsWith ("/Plonkwerk/Sound Packs"));
}

TEST (SoundPackDownload, AFileThatIsNoArchiveIsStoredUnderItsUrlsLastName)
{
    // The query and the fragment are cut off before the last name is taken, so "..?x=1" is seen as
    // "..". The names "." and ".." would mean a folder, so they become "pack", as an empty name
    // does. A URL without a path gives its host.
    const std::pair<const char*, const char*> names[] = {
        { "https://example.invalid/packs/kick.wav?x=1", "kick.wav" },
        { "https://example.invalid/packs/kick.wav#intro", "kick.wav" },
        { "https://example.invalid/packs/", "pack" },
        { "https://example.invalid/packs/.", "pack" },
        { "https://example.invalid/packs/..", "pack" },
        { "https://example.invalid/packs/..?x=1", "pack" },
        { "https://example.invalid/a:b*c.wav", "abc.wav" },
        { "https://example.invalid", "example.invalid" },
    };
    for (const auto& [url, expected] : names)
        EXPECT_EQ (packFileNameForUrl (url), expected) << url;

    // The same table again, now through a whole download, so the name on disk must agree with the
    // function.
    for (const auto& [url, expected] : names)
    {
        PackRig rig;
        // Neither the URL nor the bytes suggest a zip archive, so the body is stored as one file.
        rig.offer (OfferedPack { "Kicks", url, "RIFF....WAVE", {} });
        const auto outcome = rig.download();
        EXPECT_TRUE (outcome.ok) << url;
        EXPECT_EQ (outcome.message, "Kicks is ready in " + rig.folderOf ("Kicks").getFullPathName());
        EXPECT_EQ (rig.folderOf ("Kicks").getChildFile (expected).loadFileAsString(), "RIFF....WAVE") << url;
        // The full listing is compared, so a leftover temporary file or a second copy would fail
        // the test.
        EXPECT_EQ (rig.everythingOnDisk(), "Plonkwerk.xml|Sound Packs|Sound Packs/Kicks|Sound Packs/Kicks/" + juce::String (expected)) << url;
    }
}

TEST (SoundPackDownload, TheChecksumDecidesAndAFailureLeavesTheOldPackAlone)
{
    const std::string body = "a sample that is no archive";
    const auto sha = sha256Hex (body);
    // Changes one digit to a different one and keeps the length, so the checksum is still
    // well-formed and fails only by comparison.
    auto oneOff = sha;
    oneOff = oneOff.substring (0, 10) + (oneOff[10] == '0' ? "1" : "0") + oneOff.substring (11);

    {
        PackRig rig; // capitals in the notice match: the notice holds small letters
        rig.offer (OfferedPack { "Kicks", "https://example.invalid/kick.wav", body, sha.toUpperCase() });
        EXPECT_TRUE (rig.download().ok);
    }

    PackRig rig;
    rig.offer (OfferedPack { "Kicks", "https://example.invalid/kick.wav", body, oneOff });
    // Stands in for a pack from an earlier download. The folder has to be made first, since the
    // file is written into it.
    const auto old = rig.folderOf ("Kicks").getChildFile ("old.wav");
    ASSERT_TRUE (old.getParentDirectory().createDirectory());
    ASSERT_TRUE (old.replaceWithText ("the old pack"));

    const auto outcome = rig.download();
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.calls, 1);
    EXPECT_EQ (outcome.message, "Kicks: the download didn't match its checksum, so it was deleted.");
    // The old file is the only one in the pack folder: the rejected download added nothing and
    // removed nothing.
    EXPECT_EQ (rig.everythingOnDisk(), "Plonkwerk.xml|Sound Packs|Sound Packs/Kicks|Sound Packs/Kicks/old.wav");
    EXPECT_EQ (old.loadFileAsString(), "the old pack");
}

TEST (SoundPackDownload, EveryOutcomeHasItsMessage)
{
    const auto good = zipBytes (pk::test::builtZip ({ { "kick.wav", "kick" } }));
    const auto climbing = zipBytes (pk::test::builtZip ({ { "../x", "x" } }));
    const auto empty = zipBytes (pk::test::rawZip ({}));
    // 100 characters of four bytes each exceed the 255 bytes that common file systems allow in a
    // name, so the download succeeds but storing the file fails.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x98\x80"), 100); // 400 bytes

    struct Case
    {
        const char* name;
        OfferedPack pack;
        bool ok;
        // "{F}" stands for the pack folder, whose path is known only once the case has its rig.
        juce::String reason; // after "Kicks: "; empty for success
        // False takes the scripted body away after the offer, so the notice still lists the pack
        // but its transfer fails.
        bool scriptedBody = true;
    };
    // The wrong checksum is 64 valid digits, so it fails as a mismatch and not as a malformed
    // notice. An unsafe entry is named in the message, while an archive without entries and one
    // that can't be read give the bare "couldn't unpack it".
    const Case cases[] = {
        { "stored", { "Kicks", "https://example.invalid/kick.wav", "plain bytes", {} }, true, {} },
        { "unpacked", { "Kicks", "https://example.invalid/kicks.zip", good, {} }, true, {} },
        { "transfer failed", { "Kicks", "https://example.invalid/gone.zip", good, {} }, false, "download failed. Check your connection and try again.", false },
        { "checksum", { "Kicks", "https://example.invalid/kicks.zip", good, juce::String::repeatedString ("f", 64) }, false, "the download didn't match its checksum, so it was deleted." },
        { "entry failed", { "Kicks", "https://example.invalid/kicks.zip", climbing, {} }, false, "couldn't unpack it: Entry ../x is outside the target directory" },
        { "no entries", { "Kicks", "https://example.invalid/kicks.zip", empty, {} }, false, "couldn't unpack it" },
        { "not readable", { "Kicks", "https://example.invalid/kicks.zip", "PK but no archive", {} }, false, "couldn't unpack it" },
        { "copy failed", { "Kicks", "https://example.invalid/" + longName, "plain bytes", {} }, false, "couldn't save it in {F}" },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps files of one outcome from being counted in the next.
        PackRig rig;
        rig.offer (c.pack);
        if (! c.scriptedBody)
            rig.script->downloadBodies.clear();
        const auto outcome = rig.download();
        const auto folder = rig.folderOf ("Kicks").getFullPathName();
        EXPECT_EQ (outcome.calls, 1) << c.name;
        EXPECT_EQ (outcome.ok, c.ok) << c.name;
        EXPECT_EQ (outcome.message, c.ok ? "Kicks is ready in " + folder : "Kicks: " + c.reason.replace ("{F}", folder)) << c.name;
        // The pack folder exists only after success, so even a failed copy must take away the
        // folder it was to fill.
        EXPECT_EQ (rig.folderOf ("Kicks").isDirectory(), c.ok) << c.name;
        EXPECT_TRUE (rig.packs().findChildFiles (juce::File::findFiles, true, "*.part").isEmpty()) << c.name;
    }

    // The packs folder cannot be made where a file stands.
    PackRig rig;
    rig.offer (OfferedPack { "Kicks", "https://example.invalid/kick.wav", "bytes", {} });
    ASSERT_TRUE (rig.settings.folder.getChildFile ("plain file").replaceWithText ("x"));
    // A folder can't be created beneath a plain file, so making the packs folder fails before
    // anything is downloaded.
    rig.service->packsFolderOverride = rig.settings.folder.getChildFile ("plain file").getChildFile ("Sound Packs");
    const auto outcome = rig.download();
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.message, "Kicks: couldn't create " + rig.service->packsFolderOverride.getFullPathName());
    EXPECT_TRUE (rig.script->callsSoFar().empty()); // nothing was fetched
}

TEST (SoundPackDownload, HostileArchivesAreRefusedAndLeaveNothingBehind)
{
    // The absolute entry needs a real path before the table is built, so a separate rig supplies
    // one outside its packs folder.
    PackRig probe;
    const auto escaped = probe.settings.folder.getChildFile ("escaped.txt").getFullPathName().toStdString();

    struct Case
    {
        const char* name;
        juce::MemoryBlock archive;
        juce::String reason;
        PackUnpackLimits limits {};
    };
    // At most 1000 bytes in all and 10000 entries; the entry limit is far off, so only the byte
    // limit can be hit.
    const auto lowCap = PackUnpackLimits { 1000, 10000 };
    // "a/../../x" goes down one level and up two, ending beside the pack folder. The backslash
    // entry is reported as "../x", so separators are converted before the check. The three entries
    // of 400 bytes pass one by one but make 1200 together, so the cap applies to the running
    // total. The mebibyte of zeros must stop at 65536 whatever its headers say, so declared sizes
    // can't be relied on. The four empty entries add no bytes and can only fail by their number.
    const Case cases[] = {
        { "climbing out", pk::test::builtZip ({ { "../x", "x" } }), "couldn't unpack it: Entry ../x is outside the target directory" },
        { "climbing through a folder", pk::test::builtZip ({ { "a/../../x", "x" } }), "couldn't unpack it: Entry a/../../x is outside the target directory" },
        { "climbing with backslashes", pk::test::rawZip ({ { "..\\x", "x" } }), "couldn't unpack it: Entry ../x is outside the target directory" },
        { "climbing to the settings", pk::test::builtZip ({ { "../../escaped.txt", "x" } }), "couldn't unpack it: Entry ../../escaped.txt is outside the target directory" },
        { "absolute path", pk::test::rawZip ({ { escaped, "x" } }), "couldn't unpack it: Entry " + juce::String (escaped) + " is outside the target directory" },
        { "an absolute path that climbs (found by fuzzing)", pk::test::rawZip ({ { "/../xP./x", "x" } }), "couldn't unpack it: Entry /../xP./x is outside the target directory" },
        { "a path in the home folder", pk::test::rawZip ({ { "~/escaped.txt", "x" } }), "couldn't unpack it: Entry ~/escaped.txt is outside the target directory" },
        { "the pack folder itself", pk::test::rawZip ({ { ".", "x" } }), "couldn't unpack it: Entry . is outside the target directory" },
        { "a link entry", pk::test::rawZip ({ { "link", "/etc", false, pk::test::symbolicLinkAttributes } }), "couldn't unpack it: Entry link is a symbolic link" },
        { "a link, then a file through it", pk::test::rawZip ({ { "link", "..", false, pk::test::symbolicLinkAttributes }, { "link/escaped.txt", "x" } }), "couldn't unpack it: Entry link is a symbolic link" },
        { "past the lowered cap", pk::test::rawZip ({ { "big.wav", std::string (1001, 'b') } }), "couldn't unpack it: The archive unpacks to more than 1000 bytes", lowCap },
        { "past the cap in all", pk::test::rawZip ({ { "a", std::string (400, 'a') }, { "b", std::string (400, 'b') }, { "c", std::string (400, 'c') } }), "couldn't unpack it: The archive unpacks to more than 1000 bytes", lowCap },
        { "headers that lie", pk::test::rawZip ({ { "bomb.wav", std::string (1 << 20, 0), true, 0, 10 } }), "couldn't unpack it: The archive unpacks to more than 65536 bytes", { 65536, 10000 } },
        { "past the lowered entry count", pk::test::builtZip ({ { "1", "" }, { "2", "" }, { "3", "" }, { "4", "" } }), "couldn't unpack it: The archive has more than 3 entries", { 1000, 3 } },
        { "PK but no archive", pk::test::bytesOf (juce::String ("PK\x03\x04 and then nothing of a zip")), "couldn't unpack it" },
        { "an empty archive", pk::test::rawZip ({}), "couldn't unpack it" },
    };

    for (const auto& c : cases)
    {
        PackRig rig;
        // Set before the download starts; most cases keep the default limits.
        rig.service->unpackLimits = c.limits;
        rig.offer (OfferedPack { "Kicks", "https://example.invalid/kicks.zip", zipBytes (c.archive), {} });
        const auto outcome = rig.download();
        EXPECT_FALSE (outcome.ok) << c.name;
        // The whole message is compared, so a refusal for another reason doesn't count as a pass.
        EXPECT_EQ (outcome.message, "Kicks: " + c.reason) << c.name;
        // No pack folder, no temporary file, nothing outside the packs folder.
        EXPECT_EQ (rig.everythingOnDisk(), "Plonkwerk.xml|Sound Packs") << c.name;
        // Checked by its own path, because that was taken from the probe and not from this rig.
        EXPECT_FALSE (juce::File (escaped).exists());
    }
}

TEST (SoundPackDownload, AnArchiveWithSubFoldersUnpacksInsideThePackFolder)
{
    // "Drums/Snares" has no entry of its own, so unpacking has to create it for the file inside.
    // "Empty/" holds nothing and must still become a folder.
    auto entries = std::vector<RawZipEntry> {
        { "Drums/", "" },
        { "Drums/kick.wav", "kick" },
        { "Drums/Snares/snare.wav", std::string (300000, 's'), true },
        { "Empty/", "" },
        { "readme.txt", "read me" },
    };
    PackRig rig;
    rig.offer (OfferedPack { "Drum Kit", "https://example.invalid/kit.zip", zipBytes (pk::test::rawZip (entries)), {} });
    // Placed under the same pack name to show what a successful download does with older content.
    const auto old = rig.folderOf ("Drum Kit").getChildFile ("from an old download.wav");
    ASSERT_TRUE (old.getParentDirectory().createDirectory());
    ASSERT_TRUE (old.replaceWithText ("old"));

    const auto outcome = rig.download();
    EXPECT_TRUE (outcome.ok) << outcome.message;
    // The older file is missing from the expected list: a new download replaces the pack folder
    // instead of merging into it. The entries stand in case-sensitive order, as everythingOnDisk()
    // sorts them.
    EXPECT_EQ (rig.everythingOnDisk(), juce::StringArray ({ "Plonkwerk.xml", "Sound Packs", "Sound Packs/Drum Kit", "Sound Packs/Drum Kit/Drums", "Sound Packs/Drum Kit/Drums/Snares", "Sound Packs/Drum Kit/Drums/Snares/snare.wav", "Sound Packs/Drum Kit/Drums/kick.wav", "Sound Packs/Drum Kit/Empty", "Sound Packs/Drum Kit/readme.txt" }).joinIntoString ("|"));
    EXPECT_EQ (rig.folderOf ("Drum Kit").getChildFile ("Drums/Snares/snare.wav").getSize(), 300000);
    EXPECT_EQ (rig.folderOf ("Drum Kit").getChildFile ("readme.txt").loadFileAsString(), "read me");
}

TEST (SoundPackDownload, AnArchiveOfExactlyTheCapUnpacks)
{
    PackRig rig;
    // The contents are 600 + 400 = 1000 bytes in two entries, so both limits are met exactly and
    // both must be inclusive.
    rig.service->unpackLimits = { 1000, 2 };
    rig.offer (OfferedPack { "Kicks", "https://example.invalid/kicks.zip", zipBytes (pk::test::rawZip ({ { "a", std::string (600, 'a') }, { "b", std::string (400, 'b'), true } })), {} });
    const auto outcome = rig.download();
    EXPECT_TRUE (outcome.ok) << outcome.message;
    EXPECT_EQ (rig.folderOf ("Kicks").getChildFile ("b").getSize(), 400);
}

TEST (SoundPackDownload, TheJobAsksForAtMostFiveHundredMiBIntoAFreeTemporaryName)
{
    PackRig rig;
    // The second pack's folder name equals the usual temporary name, which matters in the second
    // half of the test.
    rig.offer ({ OfferedPack { "Kicks", "https://example.invalid/kick.wav", "kick", {} },
                 OfferedPack { "download.part", "https://example.invalid/other.wav", "other", {} } });
    ASSERT_TRUE (rig.packs().createDirectory());
    // Occupies the usual temporary name, as a file left from an earlier run would.
    const auto leftover = rig.packs().getChildFile ("download.part");
    ASSERT_TRUE (leftover.replaceWithText ("left over"));

    EXPECT_TRUE (rig.download (0).ok);
    auto calls = rig.script->callsSoFar();
    ASSERT_EQ (calls.size(), 1u);
    // 500 * 1024 * 1024 = 524288000 bytes.
    EXPECT_EQ (calls[0].maxBytes, 524288000);
    // The first name is taken, so the next free one is used and the existing file is neither
    // overwritten nor deleted.
    EXPECT_EQ (calls[0].target, rig.packs().getChildFile ("download2.part"));
    EXPECT_EQ (leftover.loadFileAsString(), "left over");

    // A pack whose folder would take the temporary file's name: the download goes elsewhere.
    leftover.deleteFile();
    // The name is now free on disk, so only the clash with the pack's own folder can push the
    // download to another one.
    EXPECT_TRUE (rig.download (1).ok);
    calls = rig.script->callsSoFar();
    // The script keeps the earlier call in its list, so the second download is at index 1.
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1].target, rig.packs().getChildFile ("download2.part"));
    // The pack could take "download.part" as a folder because the temporary file never used that
    // name.
    EXPECT_EQ (rig.folderOf ("download.part").getChildFile ("other.wav").loadFileAsString(), "other");
}
