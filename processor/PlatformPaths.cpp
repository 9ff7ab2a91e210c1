/*
 * Finds the user's standard folders through JUCE and examines paths by the platform's rules. Both
 * folder getters share one chain of fallbacks, which accepts a location only when isAbsolutePath
 * agrees and the folder exists.
 */
#include "processor/PlatformPaths.h"

namespace Plonkwerk
{

namespace
{
juce::File existingFolderOrFallback (juce::File::SpecialLocationType type)
{
    const auto folder = juce::File::getSpecialLocation (type);
    if (isAbsolutePath (folder.getFullPathName()) && folder.isDirectory())
        return folder;

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (isAbsolutePath (home.getFullPathName()) && home.isDirectory())
        return home;

    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
}

juce::File musicFolder()
{
    return existingFolderOrFallback (juce::File::userMusicDirectory);
}

juce::File appDataFolder()
{
    return existingFolderOrFallback (juce::File::userApplicationDataDirectory);
}

bool isAbsolutePath (const juce::String& path)
{
#if JUCE_WINDOWS
    const auto isSeparator = [] (juce::juce_wchar c) { return c == '\\' || c == '/'; };
    if (path.startsWith ("\\\\"))
        return true;
    // "C:\a" passes; "C:a" does not, since Windows reads it relative to the current folder of that
    // drive.
    return path.length() >= 3 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'
        && isSeparator (path[2]);
#else
    return path.startsWithChar ('/');
#endif
}

juce::String fileNameOf (const juce::String& path)
{
#if JUCE_WINDOWS
    const int cut = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
#else
    const int cut = path.lastIndexOfChar ('/');
#endif
    // Without a separator cut is -1, so the substring starts at 0. A path that ends in a separator
    // gives an empty name.
    return path.substring (cut + 1);
}

} // namespace Plonkwerk
