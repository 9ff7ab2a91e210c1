/*
 * Checks an export target by its path text and then on disk, and does the final swap from the
 * temporary file. The checks answer an empty string when nothing is wrong.
 */
#include "processor/export/ExportTarget.h"

#include "processor/PlatformPaths.h"

namespace Plonkwerk
{

juce::String exportTargetNameProblem (const juce::String& path)
{
    if (! isAbsolutePath (path) || fileNameOf (path).removeCharacters (".").trim().isEmpty())
        return "Can't write there: " + path + " isn't a file name";
    return {};
}

juce::String exportFolderProblem (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return "Can't write there: " + folder.getFullPathName() + " doesn't exist";
    return {};
}

juce::String couldNotReplaceMessage (const juce::File& target)
{
    return "Couldn't replace " + target.getFileName() + "; is it open somewhere else?";
}

bool replaceTargetWithTemporary (const juce::TemporaryFile& temporary)
{
    // Asked at the moment of the replace, since a folder can appear under that name while the
    // audio is being written.
    if (temporary.getTargetFile().isDirectory())
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace Plonkwerk
