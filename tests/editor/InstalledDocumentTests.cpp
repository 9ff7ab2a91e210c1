// Where the manual and the notices file are looked for (beside the module, then the bundle's
// Resources, then each install folder), and the About text's credit lines.

#include "EditorFixture.h"
#include "UniqueTemporaryFolder.h"

#include "ui/editor/InstalledDocuments.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** A plug-in bundle and two install folders in a temporary folder; a document can be put in any
    of the places that are searched. */
struct DocumentPlaces
{
    DocumentPlaces()
    {
        module.getParentDirectory().createDirectory();
        module.replaceWithText ("a module");
    }
    ~DocumentPlaces() { root.deleteRecursively(); }

    juce::File place (const juce::String& which) const
    {
        if (which == "module")
            return module.getParentDirectory();
        if (which == "resources")
            return root.getChildFile ("Plonkwerk.vst3/Contents/Resources");
        return root.getChildFile (which);
    }

    juce::File put (const juce::String& which, const juce::String& content = "the document")
    {
        const auto file = place (which).getChildFile ("Manual.pdf");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    const juce::File root = makeUniqueTemporaryFolder ("plonkwerk-documents");
    const juce::File module = root.getChildFile ("Plonkwerk.vst3/Contents/x86_64-linux/Plonkwerk.so");
};
}

TEST (InstalledDocuments, TheFirstPlaceHoldingTheFileWins)
{
    const struct Row
    {
        const char* name;
        std::vector<const char*> present;  // places holding the document
        std::vector<const char*> asFolder; // places holding a folder of the document's name
        bool withModule;
        std::vector<juce::String> installFolders; // "@x" stands for the place x
        const char* expected;                     // the place found, or "" for none
    } rows[] = {
        { "beside the module first", { "module", "resources", "user" }, {}, true, { "@user" }, "module" },
        { "then the bundle's Resources", { "resources", "user" }, {}, true, { "@user" }, "resources" },
        { "then the first install folder", { "user", "machine" }, {}, true, { "@user", "@machine" }, "user" },
        { "only in the second install folder", { "machine" }, {}, true, { "@user", "@machine" }, "machine" },
        { "no module file: only install folders", { "module", "machine" }, {}, false, { "@machine" }, "machine" },
        { "a relative install folder is skipped", { "machine" }, {}, true, { "machine", "Plonkwerk" }, "" },
        { "white space around an install folder", { "user" }, {}, true, { "  @user \t" }, "user" },
        { "empty install folders", { "user" }, {}, true, { "", "   " }, "" },
        { "a folder of that name is no document", { "user" }, { "module", "resources" }, true, { "@user" }, "user" },
        { "nowhere", {}, {}, true, { "@user", "@machine" }, "" },
        { "a vanished install folder", { "machine" }, {}, true, { "@gone", "@machine" }, "machine" },
    };

    for (const auto& row : rows)
    {
        DocumentPlaces places;
        for (const auto* which : row.present)
            places.put (which);
        for (const auto* which : row.asFolder)
            places.place (which).getChildFile ("Manual.pdf").createDirectory();

        juce::StringArray folders;
        for (auto entry : row.installFolders)
        {
            if (const int at = entry.indexOfChar ('@'); at >= 0)
            {
                int end = at + 1;
                while (end < entry.length() && juce::CharacterFunctions::isLetter (entry[end]))
                    ++end;
                entry = entry.substring (0, at) + places.place (entry.substring (at + 1, end)).getFullPathName() + entry.substring (end);
            }
            folders.add (entry);
        }

        // Run from the places' own folder, so a relative install folder would name one of them.
        const auto previousFolder = juce::File::getCurrentWorkingDirectory();
        places.root.setAsCurrentWorkingDirectory();
        const auto found = findInstalledDocument ("Manual.pdf", row.withModule ? places.module : juce::File(), folders);
        previousFolder.setAsCurrentWorkingDirectory();
        const juce::String expected = row.expected;
        if (expected.isEmpty())
            EXPECT_EQ (found, juce::File()) << row.name;
        else
            EXPECT_EQ (found, places.place (expected).getChildFile ("Manual.pdf")) << row.name;
    }
}

TEST (InstalledDocuments, TheBuildsInstallFoldersAreAbsoluteAndListedOnce)
{
    const auto folders = installFolder();
    ASSERT_FALSE (folders.isEmpty());
    juce::StringArray seen;
    for (const auto& folder : folders)
    {
        EXPECT_TRUE (folder.startsWithChar ('/')) << folder;
        EXPECT_FALSE (seen.contains (folder)) << folder;
        seen.add (folder);
    }
    // By default the install prefix's share/plonkwerk, where `install` puts the notices.
    EXPECT_TRUE (folders[0].endsWith ("/share/plonkwerk")) << folders[0];
}

TEST (InstalledDocuments, TheModuleFileIsThisProgram)
{
    // In a test program the code lives in the program itself; in the plug-in it is the library.
    const auto module = moduleFile();
    EXPECT_TRUE (module.existsAsFile());
    EXPECT_EQ (module.getLinkedTarget(), juce::File ("/proc/self/exe").getLinkedTarget());
}

TEST (AboutText, SixCreditLinesTrueOfThisBuild)
{
    const auto lines = juce::StringArray::fromLines (buildAboutText());
    const juce::StringArray expected {
        "Plonkwerk 1.0.0",
        "A comic-book DJ drop builder.",
        "",
        "Built with JUCE.",
        "VST is a trademark of Steinberg Media Technologies GmbH. VST3 SDK under Steinberg's VST3 licence or the GNU General Public License version 3.",
        "Update notices are checked with libsodium (ISC licence).",
        "MP3 export uses the LAME encoder library (GNU LGPL).",
        "", // the text ends with a line feed
    };
    EXPECT_EQ (lines, expected);
    EXPECT_TRUE (buildAboutText().endsWith ("\n"));

    // None of the credits of another build: no MIT SDK, no TweetNaCl, no Windows encoder.
    for (const char* untrue : { "MIT", "TweetNaCl", "Windows" })
        EXPECT_FALSE (buildAboutText().contains (untrue)) << untrue;
}

TEST (AboutText, TheVersionIsTheOneTheNoticeServiceCompares)
{
    EditorSession s;
    EXPECT_EQ (versionTitle(), "Plonkwerk " + s.p->noticeService.getCurrentVersion());
    EXPECT_EQ (versionTitle(), "Plonkwerk 1.0.0");
}
