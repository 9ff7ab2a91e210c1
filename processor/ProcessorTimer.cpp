// The 16 ms message-thread timer: what other threads only flag is carried out here. Also how
// parameter changes are noted, how the processor sets "preset" itself, and the clock that every
// timed rule reads.

#include "processor/PluginProcessor.h"

#include "document/PresetTable.h"

namespace
{
constexpr double macroSettleMs = 150.0;
}

double PlonkwerkAudioProcessor::nowMs() const
{
    return clockHook ? clockHook() : juce::Time::getMillisecondCounterHiRes();
}

void PlonkwerkAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread. Only flags are raised; the timer reads the raw values. The processor's own
    // change of "preset" is neither a host preset choice nor a macro change.
    if (suppressPresetListener.load())
        return;

    if (parameterID == "preset")
        presetChangePending.store (true);
    else
        macroChangeCounter.fetch_add (1);
}

void PlonkwerkAudioProcessor::timerCallback()
{
    tick();
}

void PlonkwerkAudioProcessor::tick()
{
    applyPostedRestore(); // the message-thread steps of a state restored on another thread
    applyHostPresetChange();
    debounceMacroChanges (nowMs());
    pollJobResults();
    convertVocalAhead();
    maintainLiveChain();
    finishRecording();
    sweepRetainedPlayBuffers();
}

void PlonkwerkAudioProcessor::applyHostPresetChange()
{
    if (! presetChangePending.exchange (false))
        return;

    const int index = getPresetIndex();
    bool replaced = false;
    {
        const juce::ScopedLock sl (documentLock);
        // An edited drop is never replaced by the host's preset choice.
        if (index != document.treatment.recipe && document.treatment.isUnchangedRecipe())
        {
            document.treatment = pk::drop::treatmentFromRecipe (index);
            replaced = true;
        }
    }
    if (! replaced)
        return;

    updateMissingSamples();
    if (playing.load() || isRenderPending())
    {
        if (vocal != nullptr)
            startPreviewRender (false);
        else
            requestPreviewRender();
    }
}

void PlonkwerkAudioProcessor::debounceMacroChanges (double now)
{
    const int counter = macroChangeCounter.load();
    if (counter != macroChangeSeen)
    {
        macroChangeSeen = counter;
        macroChangedAtMs = now;
        macroRenderPending = true;
        return;
    }

    if (! macroRenderPending || now - macroChangedAtMs < macroSettleMs)
        return;

    macroRenderPending = false;
    if (vocal == nullptr)
        return;
    if (playing.load())
        startPreviewRender (true); // a playing drop continues at the same place
    else if (isRenderPending())
        startPreviewRender (pendingRenderSeamless);
}

void PlonkwerkAudioProcessor::setPresetParameter (int index)
{
    auto* parameter = parameters.getParameter ("preset");
    const int snapped = juce::jlimit (0, pk::drop::numPresets - 1, index);

    suppressPresetListener.store (true);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) snapped));
    parameter->endChangeGesture();
    suppressPresetListener.store (false);

    refreshPreviewIfNeeded();
}

void PlonkwerkAudioProcessor::refreshPreviewIfNeeded()
{
    if (vocal == nullptr)
        return;
    if (playing.load() || isRenderPending() || ! hostPlaying.load())
        requestPreviewRender();
}
