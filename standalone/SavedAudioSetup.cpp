/*
 * Holds the user's audio setup in memory while the stored value is replaced for the holder, and
 * puts it back afterwards. keepAndReduce has to run first, since both ways of writing back rely on
 * what it kept.
 */
#include "standalone/SavedAudioSetup.h"

#include "processor/files/UntrustedXml.h"
#include "standalone/AudioSetupRules.h"
#include "standalone/StandaloneSettings.h"

namespace Plonkwerk
{

std::unique_ptr<juce::XmlElement> readAudioSetup (const juce::PropertySet& settings)
{
    const auto text = settings.getValue (SettingsKeys::audioSetup);
    if (text.isEmpty())
        return nullptr;
    return UntrustedXml::readXml (text.toRawUTF8(), text.getNumBytesAsUTF8()).xml;
}

void SavedAudioSetup::keepAndReduce()
{
    keptAudioSetup = readAudioSetup (settings);
    const auto reduced = makeReducedDeviceSetup (keptAudioSetup.get());
    settings.setValue (SettingsKeys::audioSetup, reduced.get());
    settings.setValue (SettingsKeys::shouldMuteInput, juce::String());
}

void SavedAudioSetup::writeBackSavedAudioSetup()
{
    if (keptAudioSetup != nullptr)
        settings.setValue (SettingsKeys::audioSetup, keptAudioSetup.get());
    else
        settings.removeValue (SettingsKeys::audioSetup);
}

void SavedAudioSetup::restoreAfterHolder()
{
    // Read afresh, because the holder may have stored another setup; one with only a "deviceType"
    // counts as no choice.
    const auto stored = readAudioSetup (settings);
    if (hasNoSavedDeviceNames (stored.get()))
        writeBackSavedAudioSetup();
}

} // namespace Plonkwerk
