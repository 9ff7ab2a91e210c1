// Project files: the state saved as a file the user keeps, and loaded back
// (processor/files/ProjectFile.h). Both are off while this version is out of date.

#include "processor/PluginProcessor.h"

#include "processor/files/ProjectFile.h"

#include <new>

juce::File PlonkwerkAudioProcessor::projectsFolder()
{
    return Plonkwerk::ProjectFile::defaultFolder();
}

juce::String PlonkwerkAudioProcessor::saveProject (const juce::File& target)
{
    if (noticeService.isVersionOutOfDate())
        return "Save Project is off in this out-of-date version. Please update";

    try
    {
        const auto project = createStateTree (true);
        if (! project.isValid())
            return "Couldn't build the project";
        return Plonkwerk::ProjectFile::write (project, target);
    }
    catch (const std::bad_alloc&)
    {
        return "Couldn't build the project";
    }
}

juce::String PlonkwerkAudioProcessor::loadProject (const juce::File& source)
{
    if (noticeService.isVersionOutOfDate())
        return "Load Project is off in this out-of-date version. Please update";

    const auto project = Plonkwerk::ProjectFile::read (source);
    if (! project.ok())
        return project.message;

    try
    {
        restoreStateTree (project.tree, true); // loading a project never changes the editor's size
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory: restored only as far as it got.
    }
    return {};
}
