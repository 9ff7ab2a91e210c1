/*
 * Keeps one pending text and shares the status line with other writers by checking its content
 * before each write. A post starts the timer, and tick restores the text whenever the line is
 * empty, until audio has come up.
 */
#include "standalone/AudioNoticeSlot.h"

#include "processor/PluginProcessor.h"

namespace Plonkwerk
{

AudioNoticeSlot::AudioNoticeSlot (StandalonePartsFinder finder) : findParts (std::move (finder)) {}

AudioNoticeSlot::~AudioNoticeSlot() { stopTimer(); }

void AudioNoticeSlot::postAudioNotice (const juce::String& text)
{
    pendingAudioNotice = text;
    if (auto* processor = findParts().plonkwerkProcessor())
        if (! audioCameUp && processor->getStatusNotice().text.isEmpty())
            processor->setStatusNotice (text, true);
    // Started even when the text was shown, since other code may replace it and later clear the
    // line.
    startTimer (retryIntervalMs);
}

void AudioNoticeSlot::tick()
{
    auto* processor = findParts().plonkwerkProcessor();
    if (processor == nullptr || audioCameUp)
    {
        stopTimer();
        return;
    }
    if (processor->getStatusNotice().text.isEmpty())
        processor->setStatusNotice (pendingAudioNotice, true);
}

void AudioNoticeSlot::audioHasComeUp()
{
    // The timer is not stopped here; its next tick sees the flag and stops it.
    audioCameUp = true;
    if (auto* processor = findParts().plonkwerkProcessor())
        if (processor->getStatusNotice().text == pendingAudioNotice) // case-sensitive, exact
            processor->setStatusNotice ({}, false);
}

} // namespace Plonkwerk
