#pragma once

#include "standalone/AudioNoticeSlot.h"
#include "standalone/AudioOpenGuard.h"
#include "standalone/SavedAudioSetup.h"
#include "standalone/StandaloneParts.h"

#include <memory>

namespace Plonkwerk
{

/** The desktop program's own opening of the audio device, a quarter of a second after the window
    is up: the saved devices, else JUCE's defaults, else any output that opens (without input),
    with "audioOpenPending" on disk while the drivers are called and a notice of what to pick when
    the opening fails. It works on the device manager that the parts finder gives, so it runs
    over any juce::AudioDeviceManager and its device types. Message thread. */
class AudioDeviceStart
{
public:
    static constexpr int startDelayMs = 250;

    AudioDeviceStart (AudioOpenGuard& guard, const SavedAudioSetup& savedSetup, AudioNoticeSlot& notices,
                      StandalonePartsFinder findParts);
    ~AudioDeviceStart();

    /** The decision at the end of the start-up: after an opening that never finished, only the
        notice "AUDIO DIDN'T START LAST TIME: PICK A DEVICE IN OPTIONS"; otherwise tryStartAudio,
        once, 250 ms later (a call that comes after this object is gone does nothing). */
    void startSoon (const DelayedCall& later);

    /** The opening. Nothing without a window or when a device is already open. */
    void tryStartAudio();

    /** Tries each ranked output alone, with the device's own rate and buffer size, not treated
        as the user's choice (so the saved "audioSetup" stays); true when one opened. */
    bool tryOutputOnlyFallback (juce::AudioDeviceManager& deviceManager);

    /** For every change of the device manager: the first time a device runs, audio has come up,
        "audioOpenPending" is cleared and the notice (only an exact copy of it) leaves the line. */
    void onAudioDeviceChanged();

private:
    AudioOpenGuard& guard;
    const SavedAudioSetup& savedSetup;
    AudioNoticeSlot& notices;
    StandalonePartsFinder findParts;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (AudioDeviceStart)
};

} // namespace Plonkwerk
