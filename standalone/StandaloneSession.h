#pragma once

#include "standalone/AudioDeviceStart.h"
#include "standalone/AudioNoticeSlot.h"
#include "standalone/AudioOpenGuard.h"
#include "standalone/SavedAudioSetup.h"
#include "standalone/StandaloneParts.h"

namespace juce
{
class StandalonePluginHolder;
}

namespace Plonkwerk
{

/** The desktop program's own state around JUCE's standalone wrapper, over its settings: the guard
    of an unfinished opening, the saved audio setup, the audio notice and the opening. The
    application calls its steps in this order: prepareSettingsForHolder, (the holder is made, by
    the window or alone) adoptHolder, startAudio, onAudioDeviceChanged for every change of the
    device manager, then at the end stopNotices, (the holder is destroyed) restoreAfterHolder.
    Message thread. */
class StandaloneSession
{
public:
    StandaloneSession (juce::PropertySet& settings, StandalonePartsFinder findParts);

    /** Keeps the saved setup and leaves the reduced setup and an empty "shouldMuteInput" for the
        holder, whose own start then opens no device. */
    void prepareSettingsForHolder();

    /** Right after the holder is made: the saved setup goes back, and the holder's input muting
        and feedback notice are switched off. */
    void adoptHolder (juce::StandalonePluginHolder& holder);

    /** The start decision: the "didn't start last time" notice, or the opening 250 ms later. */
    void startAudio (const DelayedCall& later);

    void onAudioDeviceChanged() { opening.onAudioDeviceChanged(); }

    void stopNotices() { notices.stop(); }

    /** After the holder is gone: the saved setup returns unless the run chose a device. */
    void restoreAfterHolder() { savedSetup.restoreAfterHolder(); }

    AudioOpenGuard& getGuard() noexcept { return guard; }
    SavedAudioSetup& getSavedSetup() noexcept { return savedSetup; }
    AudioNoticeSlot& getNotices() noexcept { return notices; }
    AudioDeviceStart& getOpening() noexcept { return opening; }

private:
    AudioOpenGuard guard;
    SavedAudioSetup savedSetup;
    AudioNoticeSlot notices;
    AudioDeviceStart opening;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSession)
};

} // namespace Plonkwerk
