/*
 * Builds the microphone source from the device that is open now, and remembers the looked-up name
 * of the default capture device. Without a device it falls back to the empty source; otherwise the
 * label is made from the input's name and its active channels.
 */
#include "standalone/MicSourceFromDevice.h"

#include "processor/host/MicTexts.h"

namespace Plonkwerk
{

MicSource micSourceWithoutDevice()
{
    MicSource source;
    source.kind = 2;
    source.hasInput = false;
    source.deviceOpen = false;
    return source;
}

MicSource makeMicSource (const juce::AudioDeviceManager& deviceManager, const DefaultCaptureNameLookup& defaultCaptureName)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return micSourceWithoutDevice();

    MicSource source;
    source.kind = 2;
    source.deviceOpen = true;

    juce::StringArray channelNames;
    const auto active = device->getActiveInputChannels();
    const auto names = device->getInputChannelNames();
    // The index of a name is also its bit in the active set, so names of inactive channels are
    // left out.
    for (int i = 0; i < names.size(); ++i)
        if (active[i])
            channelNames.add (names[i]);
    source.hasInput = ! channelNames.isEmpty();

    auto name = deviceManager.getAudioDeviceSetup().inputDeviceName;
    if (name.isEmpty())
        name = device->getName();
    // An empty lookup is never called, and a blank answer leaves the generic name in place.
    if (name.trim().startsWithIgnoreCase ("default") && defaultCaptureName)
        if (const auto friendly = defaultCaptureName().trim(); friendly.isNotEmpty())
            name = friendly;

    source.label = tidyDeviceName (name);
    if (source.hasInput)
        source.label = appendChannelNames (source.label, channelNames.joinIntoString (" / "));
    return source;
}

DefaultCaptureNameCache::DefaultCaptureNameCache (DefaultCaptureNameLookup lookupToUse) : lookup (std::move (lookupToUse)) {}

juce::String DefaultCaptureNameCache::nameFor (const juce::String& deviceKey)
{
    // The flag makes the first call ask even when its key is empty, like the initial one; an empty
    // answer is kept too.
    if (! known || deviceKey != key)
    {
        key = deviceKey;
        name = lookup ? lookup() : juce::String();
        known = true;
    }
    return name;
}

} // namespace Plonkwerk
