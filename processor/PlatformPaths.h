#pragma once

#include <juce_core/juce_core.h>

namespace Plonkwerk
{

/** The user's Music folder (JUCE's special location for this platform). When that folder does
    not exist, the home folder; when there is no home folder either, the temporary folder. Always
    an absolute path. */
juce::File musicFolder();

/** The user's application-data folder (JUCE's special location for this platform), with the same
    fallbacks as musicFolder(). Always an absolute path. */
juce::File appDataFolder();

/** Whether a path is absolute by this platform's rule: on Linux and macOS it starts with "/", on
    Windows it starts with a drive letter, a colon and a separator, or with two backslashes. A
    path starting with "~" is not absolute: it names no file until a shell expands it. */
bool isAbsolutePath (const juce::String& path);

/** The last component of a path by this platform's separator (the whole text when it has none). */
juce::String fileNameOf (const juce::String& path);

} // namespace Plonkwerk
