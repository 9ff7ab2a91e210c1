#pragma once

// Points HOME at a fresh temporary folder for one test and puts the old value back afterwards,
// so that the folders and files found through the home folder land there.

#include "UniqueTemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace pk::test
{

struct TemporaryHome
{
    TemporaryHome()
        : folder (makeUniqueTemporaryFolder ("plonkwerk-home"))
    {
        previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File folder;
    juce::String previous;
};

} // namespace pk::test
