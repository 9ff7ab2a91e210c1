#pragma once

#include <juce_core/juce_core.h>

namespace Plonkwerk::UI
{

/** This program's version, as the notice service compares it. */
inline constexpr const char* programVersion = "1.0.0";

/** "Plonkwerk " followed by the version. */
juce::String versionTitle();

/** The documents installed with the program. */
inline constexpr const char* manualFileName = "Plonkwerk - The How-To Comic.pdf";
inline constexpr const char* noticesFileName = "THIRD-PARTY-NOTICES.txt";

/** The first of these that exists as a file (not a folder), else the empty file:
    a. beside the module file;
    b. in "Resources" beside the module file's folder (a plug-in bundle's Contents/Resources);
    c. in each install folder in order, trimmed of white space; empty and relative ones are
       skipped.
    An empty module file gives neither a nor b. */
juce::File findInstalledDocument (const juce::String& name, const juce::File& moduleFile,
                                  const juce::StringArray& installFolders);

/** The install folders of this build (the build setting PLONKWERK_INSTALL_FOLDERS, by default
    the install prefix's share/plonkwerk), in order, empty entries and exact repeats left out. */
juce::StringArray installFolder();

/** The file of the module holding this code: the program, or inside the plug-in the library in
    its bundle. */
juce::File moduleFile();

/** The donation page of this build (the build setting PLONKWERK_DONATION_URL); empty when none
    was set. */
juce::String donationAddress();

/** The About text's credit lines, each ending with a line feed; the notices file follows them. */
juce::String buildAboutText();

} // namespace Plonkwerk::UI
