#pragma once

#include "processor/ProcessorTypes.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace Plonkwerk
{

/** The name of the machine's default capture device, asked only when the device in use is the
    driver's generic default device. */
using DefaultCaptureNameLookup = std::function<juce::String()>;

/** The microphone source of the desktop program (kind 2) for its device manager: with no device
    open, an empty label and neither input nor device; otherwise the active input channels' names
    joined by " / " after the input device's short name, hasInput when at least one channel is
    active. Armed and monitoring are always true. The input device's name comes from the current
    setup, else from the device; a generic default device ("Default ALSA Input" and the like, any
    name that starts with "default") is named after the default capture device when the lookup
    gives a name. Message thread. */
MicSource makeMicSource (const juce::AudioDeviceManager& deviceManager, const DefaultCaptureNameLookup& defaultCaptureName);

/** What the desktop program reports before its device manager can be found: as with no device. */
MicSource micSourceWithoutDevice();

/** A lookup of the default capture device's name (from ALSA) that asks only once per device: the
    answer is kept while the given key (the device in use) stays the same. */
class DefaultCaptureNameCache
{
public:
    explicit DefaultCaptureNameCache (DefaultCaptureNameLookup lookup);
    juce::String nameFor (const juce::String& deviceKey);

private:
    DefaultCaptureNameLookup lookup;
    juce::String key, name;
    bool known = false;
};

} // namespace Plonkwerk
