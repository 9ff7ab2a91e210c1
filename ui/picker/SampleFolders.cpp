/*
 * Chooses the folder where the sample picker opens and stores the folder of a chosen sample for
 * next time. Both directions go through one settings key, lastSampleFolderKey, and open the
 * settings afresh for each call. pickStartFolder takes its candidates as arguments and touches no
 * settings itself.
 */
#include "ui/picker/SampleFolders.h"

#include "processor/AppSettings.h"
#include "processor/PlatformPaths.h"

namespace Plonkwerk::UI
{

juce::File pickStartFolder (const juce::String& saved, const juce::File& fallback, const juce::File& music)
{
    // A relative path would be resolved against whatever the working folder happens to be.
    if (saved.isNotEmpty() && Plonkwerk::isAbsolutePath (saved))
    {
        const juce::File savedFolder (saved);
        if (savedFolder.isDirectory())
            return savedFolder;
    }

    if (fallback.isDirectory())
        return fallback;

    if (music.getFullPathName().isNotEmpty())
    {
        const auto blorts = music.getChildFile ("Plonkwerk").getChildFile ("Blorts");
        if (blorts.isDirectory())
            return blorts;
    }

    return music;
}

juce::File sampleStartFolder (const juce::File& fallback)
{
    // Stays empty when the settings can't be opened, which sends pickStartFolder on to the
    // fallback.
    juce::String saved;
    if (auto settings = Plonkwerk::openAppSettings())
        saved = settings->getValue (lastSampleFolderKey);
    // Nothing changed, so closing the settings writes nothing.
    return pickStartFolder (saved, fallback, Plonkwerk::musicFolder());
}

bool rememberSampleFolder (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return false;

    const auto folder = chosen.getParentDirectory();
    if (! folder.isDirectory())
        return false;

    auto settings = Plonkwerk::openAppSettings();
    if (settings == nullptr)
        return false;
    // Choosing from the same folder again leaves the value unchanged, so nothing is written and
    // the result is still true.
    settings->setValue (lastSampleFolderKey, folder.getFullPathName());
    return settings->saveIfNeeded();
}

} // namespace Plonkwerk::UI
