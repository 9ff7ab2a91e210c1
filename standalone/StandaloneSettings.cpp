#include "standalone/StandaloneSettings.h"

#include "processor/AppSettings.h"
#include "processor/files/UntrustedXml.h"

namespace Plonkwerk
{

juce::PropertiesFile::Options standaloneSettingsOptions()
{
    // The application settings' storage (per user, XML, saved 3 s after a change, in the same
    // folder), under a name of its own.
    auto options = appSettingsOptions();
    options.filenameSuffix = ".settings";
    return options;
}

SettingsFileCheck setAsideUnreadableSettingsFile (const juce::File& settingsFile)
{
    if (! settingsFile.existsAsFile() || settingsFile.getSize() == 0)
        return {};

    juce::MemoryBlock bytes;
    if (! settingsFile.loadFileAsData (bytes))
        return {};

    SettingsFileCheck result;
    const auto* text = static_cast<const char*> (bytes.getData());
    result.refusal = UntrustedXml::check (text, bytes.getSize()).refusal;
    if (result.refusal.isEmpty())
    {
        // Safe to parse now; only the document element is read, not its contents.
        juce::XmlDocument document (juce::String::fromUTF8 (text, (int) bytes.getSize()));
        const auto outer = document.getDocumentElement (true);
        if (outer == nullptr || ! outer->hasTagName ("PROPERTIES"))
            result.refusal = "the document element is not PROPERTIES";
    }
    if (result.refusal.isEmpty())
        return {};

    const auto target = settingsFile.getSiblingFile (settingsFile.getFileName() + ".damaged");
    target.deleteRecursively();
    if (settingsFile.moveFileTo (target))
        result.setAside = target;
    else
        settingsFile.deleteFile(); // it must not be read, and cannot be kept
    return result;
}

} // namespace Plonkwerk
