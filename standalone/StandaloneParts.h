#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class PlonkwerkAudioProcessor;

namespace Plonkwerk
{

/** What the running desktop program has while its window exists: the holder's device manager and
    its processor. Both are null without a window (before it is made, without a display, once it
    is gone). */
struct StandaloneParts
{
    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::AudioProcessor* processor = nullptr;

    /** The processor when it is a PlonkwerkAudioProcessor, else null. */
    PlonkwerkAudioProcessor* plonkwerkProcessor() const;
};

/** Asked each time, so that every step sees the window as it is now. */
using StandalonePartsFinder = std::function<StandaloneParts()>;

/** Runs a call once, the given number of milliseconds later, on the message thread. */
using DelayedCall = std::function<void (int milliseconds, std::function<void()> call)>;

/** The DelayedCall of a running program: JUCE's one-shot timer callback. */
DelayedCall messageThreadDelayedCall();

} // namespace Plonkwerk
