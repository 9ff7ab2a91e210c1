#pragma once

// Points HOME at a fresh temporary folder for one test and puts the old value back afterwards,
// so that the folders and files found through the home folder land there.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pk::test
{

struct TemporaryHome
{
    TemporaryHome()
        : folder (makeFreshFolder())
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

private:
    // mkdtemp makes the folder under a name no other process holds: test programs run in
    // parallel, and a name that is merely free when looked at can be taken by two of them.
    static juce::File makeFreshFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plonkwerk-home-XXXXXX").getFullPathName().toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("no temporary home folder could be made");
        return juce::File (pattern);
    }
};

} // namespace pk::test
