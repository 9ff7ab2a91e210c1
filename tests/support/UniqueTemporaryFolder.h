#pragma once

// A new folder in the temporary folder whose name no other process can be given at the same time.
// CTest runs every test case as its own process, many at once: a name that was merely checked to be
// free (File::getNonexistentChildFile) can be chosen by two of them, which then share the folder
// and delete it under each other's feet.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pk::test
{

/** Makes the folder "<prefix>-XXXXXX" in the temporary folder, the X's chosen and the folder made
    in one step by mkdtemp. Throws when no folder could be made. */
inline juce::File makeUniqueTemporaryFolder (const char* prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("could not make a temporary folder from " + pattern);
    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

} // namespace pk::test
