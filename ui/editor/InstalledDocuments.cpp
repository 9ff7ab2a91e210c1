/*
 * Finds the files installed with the program and supplies the version, donation address and
 * credits that the build fixes. A caller passes moduleFile and installFolder into
 * findInstalledDocument, which takes both as arguments and so can search other places as well. The
 * search builds its full candidate list first and then returns the first entry that exists.
 */
#include "ui/editor/InstalledDocuments.h"

#include "AppBuildSettings.h"
#include "processor/PlatformPaths.h"

namespace Plonkwerk::UI
{

juce::String versionTitle()
{
    return juce::String ("Plonkwerk ") + programVersion;
}

juce::File findInstalledDocument (const juce::String& name, const juce::File& module, const juce::StringArray& installFolders)
{
    juce::Array<juce::File> candidates;
    if (module.getFullPathName().isNotEmpty())
    {
        const auto folder = module.getParentDirectory();
        candidates.add (folder.getChildFile (name));
        // For a module at Contents/MacOS/Plonkwerk this gives Contents/Resources/ and the name.
        candidates.add (folder.getParentDirectory().getChildFile ("Resources").getChildFile (name));
    }

    for (const auto& entry : installFolders)
    {
        const auto folder = entry.trim();
        // A relative folder would be read against whatever the working folder happens to be.
        if (folder.isNotEmpty() && Plonkwerk::isAbsolutePath (folder))
            candidates.add (juce::File (folder).getChildFile (name));
    }

    for (const auto& candidate : candidates)
        if (candidate.getFullPathName().isNotEmpty() && candidate.existsAsFile())
            return candidate;
    return {};
}

juce::StringArray installFolder()
{
    // The setting must expand to string literals that each end with a comma, or to nothing at all.
    // The nullptr closes the list and stops the loop below.
    static const char* const configured[] = { PLONKWERK_INSTALL_FOLDERS nullptr };

    juce::StringArray folders;
    for (const char* const* entry = configured; *entry != nullptr; ++entry)
    {
        const auto folder = juce::String::fromUTF8 (*entry);
        // The comparison is exact, so "/opt/a" and "/opt/a/" both stay; the first occurrence keeps
        // its place in the search order.
        if (folder.isNotEmpty() && ! folders.contains (folder))
            folders.add (folder);
    }
    return folders;
}

juce::File moduleFile()
{
    // JUCE finds the file that holds its own code (dladdr), so inside the plug-in this is the
    // library in the bundle, not the host's program.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::String donationAddress()
{
    return juce::String::fromUTF8 (PLONKWERK_DONATION_URL);
}

juce::String buildAboutText()
{
    juce::String text;
    text << versionTitle() << "\n";
    text << "A comic-book DJ drop builder.\n\n";
    text << "Built with JUCE.\n";
    text << "VST is a trademark of Steinberg Media Technologies GmbH. VST3 SDK under Steinberg's VST3 licence "
            "or the GNU General Public License version 3.\n";
    text << "Update notices are checked with libsodium (ISC licence).\n";
    text << "MP3 export uses the LAME encoder library (GNU LGPL).\n";
    return text;
}

} // namespace Plonkwerk::UI
