/*
 * Opens the audio device after a delay and reports a failure through the notice slot. startSoon
 * looks at the pending marker and schedules tryStartAudio if it is clear; that sets the marker,
 * tries the kept setup and then single outputs, and clears the marker once the driver calls have
 * returned. onAudioDeviceChanged serves both this path and later device changes, and the slot's
 * flag makes its work happen once.
 */
#include "standalone/AudioDeviceStart.h"

#include "processor/PluginProcessor.h"
#include "standalone/AudioSetupRules.h"

namespace Plonkwerk
{

AudioDeviceStart::AudioDeviceStart (AudioOpenGuard& openGuard, const SavedAudioSetup& saved,
                                    AudioNoticeSlot& noticeSlot, StandalonePartsFinder finder)
    : guard (openGuard), savedSetup (saved), notices (noticeSlot), findParts (std::move (finder))
{
}

AudioDeviceStart::~AudioDeviceStart() = default;

void AudioDeviceStart::startSoon (const DelayedCall& later)
{
    // A marker found here stays set; onAudioDeviceChanged clears it when a device runs.
    if (guard.isAudioOpenPending())
    {
        notices.postAudioNotice (AudioNotices::didntStartLastTime);
        return;
    }

    // The weak token expires with this object, so it is checked before the captured this is used.
    later (startDelayMs, [this, token = std::weak_ptr<bool> (alive)] {
        if (token.lock() != nullptr)
            tryStartAudio();
    });
}

void AudioDeviceStart::tryStartAudio()
{
    const auto parts = findParts();
    auto* deviceManager = parts.deviceManager;
    if (deviceManager == nullptr || deviceManager->getCurrentAudioDevice() != nullptr)
        return;

    // Set before the opening calls into the drivers, so a run that dies inside one leaves the
    // marker for the next start.
    guard.markAudioOpenPending();

    const int inputs = parts.processor != nullptr ? parts.processor->getMainBusNumInputChannels() : 2;
    const int outputs = parts.processor != nullptr ? parts.processor->getMainBusNumOutputChannels() : 2;
    const auto error = deviceManager->initialise (inputs, outputs, savedSetup.getKeptSetup(), true, {}, nullptr);

    bool fallbackOpened = false;
    // The open device decides whether the fallback runs, not the error text, which is kept for the
    // notice.
    if (deviceManager->getCurrentAudioDevice() == nullptr)
        fallbackOpened = tryOutputOnlyFallback (*deviceManager);

    guard.clearAudioOpenPending();
    onAudioDeviceChanged();

    if (deviceManager->getCurrentAudioDevice() == nullptr)
    {
        notices.postAudioNotice (noAudioNoticeText (noAudioReason (error)));
    }
    else if (fallbackOpened)
    {
        // Written straight to the line, not as the pending notice: the timer never brings it back.
        if (auto* processor = parts.plonkwerkProcessor())
            processor->setStatusNotice (AudioNotices::micDidntOpen, true);
    }
}

bool AudioDeviceStart::tryOutputOnlyFallback (juce::AudioDeviceManager& deviceManager)
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return false;

    type->scanForDevices();
    const auto names = type->getDeviceNames (false);
    const int defaultIndex = type->getDefaultDeviceIndex (false);
    const auto* kept = savedSetup.getKeptSetup();
    const auto savedName = kept != nullptr ? kept->getStringAttribute ("audioOutputDeviceName") : juce::String();

    auto setup = deviceManager.getAudioDeviceSetup();
    // Without an input name or channels, a microphone that fails to open cannot keep the output
    // from opening.
    setup.inputDeviceName.clear();
    setup.inputChannels.clear();
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = true;
    setup.sampleRate = 0.0;
    setup.bufferSize = 0;

    for (const auto& name : rankOutputDevices (names, defaultIndex, savedName))
    {
        setup.outputDeviceName = name;
        const auto error = deviceManager.setAudioDeviceSetup (setup, false);
        if (error.isEmpty() && deviceManager.getCurrentAudioDevice() != nullptr)
            return true;
    }
    return false;
}

void AudioDeviceStart::onAudioDeviceChanged()
{
    auto* deviceManager = findParts().deviceManager;
    if (deviceManager == nullptr || deviceManager->getCurrentAudioDevice() == nullptr || notices.hasAudioComeUp())
        return;

    notices.audioHasComeUp();
    guard.clearAudioOpenPending();
}

} // namespace Plonkwerk
