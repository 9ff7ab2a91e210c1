/*
 * Builds the JUCE properties file that holds the user's settings, in JUCE's default place for
 * these options unless a process-wide override names another file. The override is read once per
 * open, so changing it affects only files opened afterwards.
 */
#include "AppSettings.h"

#include <mutex>

namespace Plonkwerk
{

namespace
{
struct SettingsOverride
{
    std::mutex lock;
    juce::File file;
};

SettingsOverride& settingsOverride()
{
    static SettingsOverride instance; // initialised once, thread-safely
    return instance;
}

juce::File currentOverride()
{
    // Returns a copy made under the lock, so the caller can go on using the path after the lock is
    // released.
    auto& o = settingsOverride();
    std::lock_guard<std::mutex> guard (o.lock);
    return o.file;
}
}

juce::PropertiesFile::Options appSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Plonkwerk";
    options.filenameSuffix = "xml";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> openAppSettings()
{
    const auto options = appSettingsOptions();
    auto file = currentOverride();
    // An empty path means that no override is set.
    if (file.getFullPathName().isEmpty())
        file = options.getDefaultFile();
    return std::make_unique<juce::PropertiesFile> (file, options);
}

void setAppSettingsOverride (const juce::File& file)
{
    auto& o = settingsOverride();
    std::lock_guard<std::mutex> guard (o.lock);
    o.file = file;
}

} // namespace Plonkwerk
