#include "standalone/AudioOpenGuard.h"

#include "standalone/StandaloneSettings.h"

namespace Plonkwerk
{

void AudioOpenGuard::markAudioOpenPending()
{
    settings.setValue (SettingsKeys::audioOpenPending, true);
    saveNow();
}

void AudioOpenGuard::clearAudioOpenPending()
{
    if (! settings.containsKey (SettingsKeys::audioOpenPending))
        return;
    settings.removeValue (SettingsKeys::audioOpenPending);
    saveNow();
}

bool AudioOpenGuard::isAudioOpenPending() const
{
    return settings.getBoolValue (SettingsKeys::audioOpenPending, false);
}

void AudioOpenGuard::saveNow()
{
    // Only a settings file can be saved; a plain property set (tests) lives in memory.
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (&settings))
        file->saveIfNeeded();
}

} // namespace Plonkwerk
