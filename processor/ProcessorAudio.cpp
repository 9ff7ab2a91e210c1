// The audio callback: per host block the host's tempo and transport, then in sub-blocks of at
// most the prepared size the input trim and meter, monitoring, the live side (the live preset
// voices or the live Zorp chain), bypass, and the playback of the rendered drop; then the sample
// preview. In real-time processing nothing here locks, allocates or waits: other threads are met
// only through atomics.

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 audioRunningWindowMs = 1000;

juce::uint32 millisecondStamp (double ms) noexcept
{
    return (juce::uint32) (juce::int64) ms;
}
}

bool PlonkwerkAudioProcessor::isAudioRunning() const
{
    const int last = lastAudioCallbackMs.load();
    return last != 0 && millisecondStamp (nowMs()) - (juce::uint32) last < audioRunningWindowMs;
}

void PlonkwerkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();
    for (int ch = totalIn; ch < totalOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (totalOut, buffer.getNumChannels());
    if (numSamples <= 0 || numChannels <= 0)
        return;

    if (blockSize == 0)
    {
        // Not prepared: the block passes through, but a host's non-finite samples never do.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (data[i]))
                    data[i] = 0.0f;
        }
        return;
    }

    lastAudioCallbackMs.store ((int) juce::jmax ((juce::uint32) 1, millisecondStamp (nowMs())));

    // The host's position: its transport, and its tempo when it reports a usable one (the last
    // one stays in force).
    bool transportPlaying = false;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            transportPlaying = position->getIsPlaying();
            if (const auto bpm = position->getBpm())
                if (*bpm > 1.0 && std::isfinite (*bpm))
                    tempoBpm.store ((float) *bpm);
        }
    }
    transportJustStopped = hostWasPlaying && ! transportPlaying;
    hostWasPlaying = transportPlaying;
    hostPlaying.store (transportPlaying);

    // The end of a mic recording: a stop request, or the transport stopping while recording.
    endRecordingIfAsked();

    float* left = buffer.getWritePointer (0);
    float* right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
    const bool renderingOffline = isNonRealtime();

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - start);
        if (right != nullptr)
        {
            processSubBlock (left + start, right + start, n, renderingOffline);
        }
        else
        {
            std::copy (left + start, left + start + n, monoScratch.begin());
            processSubBlock (left + start, monoScratch.data(), n, renderingOffline);
            for (int i = 0; i < n; ++i)
                left[start + i] = (left[start + i] + monoScratch[(size_t) i]) * 0.5f;
        }
    }

    previewPlayer.mixInto (left, right, numSamples);

    // The standalone program is silent while a recording listens or records, so the speakers do
    // not feed the microphone.
    const int state = recordState.load();
    if (wrapperType == wrapperType_Standalone
        && (state == Plonkwerk::recordListening || state == Plonkwerk::recordRecording))
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);
}

void PlonkwerkAudioProcessor::processSubBlock (float* left, float* right, int n, bool isNonRealtime)
{
    const auto macros = readMacros();
    const int presetIndex = getPresetIndex();
    liveTempoBpm = tempoBpm.load();

    // A new play buffer is taken only between crossfades, and never while the host renders
    // offline.
    if (! isNonRealtime && fadeRemaining == 0)
        takePendingPlayBuffer();

    if (stopRequested.exchange (false) || (isNonRealtime && playState == 1))
        playState = 0;

    if (presetIndex != livePresetIndex)
    {
        livePresetIndex = presetIndex;
        livePresetVoices.queueSwitch (presetIndex, macros, liveTempoBpm, 0.0f, false);
    }
    livePresetVoices.setLiveInputs (macros, liveTempoBpm, 0.0f, false);

    if (isNonRealtime)
        rebuildLiveChainOffline();

    // Input trim and meter.
    const float trimDb = inputTrimDb.load();
    const float target = trimDb > -100.0f ? std::pow (10.0f, trimDb * 0.05f) : 0.0f;
    const float step = (target - inputGain) / (float) n;
    float peak = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        // A non-finite host sample becomes 0 here, before it reaches the dry path, the meter
        // or the live side (0 x NaN would otherwise survive the bypass mix).
        const float g = inputGain + (float) (k + 1) * step;
        left[k] = std::isfinite (left[k]) ? left[k] * g : 0.0f;
        right[k] = std::isfinite (right[k]) ? right[k] * g : 0.0f;
        peak = juce::jmax (peak, std::abs (left[k]), std::abs (right[k]));
    }
    inputGain = target;
    float previous = inputPeak.load();
    while (peak > previous && ! inputPeak.compare_exchange_weak (previous, peak))
    {
    }

    // Monitoring: the standalone program never sends its input through the live side, and a
    // listening or running recording keeps it out too. A recording that is not idle takes the
    // trimmed input before it is cleared.
    const int state = recordState.load();
    const bool monitored = wrapperType != wrapperType_Standalone && inputOn.load()
        && state != Plonkwerk::recordListening && state != Plonkwerk::recordRecording;
    if (state != Plonkwerk::recordIdle)
        feedTake (left, right, n);
    if (! monitored)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
    pushLiveInput (left, right, n);

    // The dry path, delayed by the live side's latency (not at all when it has none).
    const int ringLength = (int) dryDelayLeft.size();
    for (int i = 0; i < n; ++i)
    {
        if (ringLength == 0)
        {
            delayedDryLeft[(size_t) i] = left[i];
            delayedDryRight[(size_t) i] = right[i];
            continue;
        }
        delayedDryLeft[(size_t) i] = dryDelayLeft[(size_t) dryDelayPos];
        delayedDryRight[(size_t) i] = dryDelayRight[(size_t) dryDelayPos];
        dryDelayLeft[(size_t) dryDelayPos] = left[i];
        dryDelayRight[(size_t) dryDelayPos] = right[i];
        dryDelayPos = (dryDelayPos + 1) % ringLength;
    }

    selectLiveSide (left, right, n, macros);
    mixPlayback (left, right, n);
}

void PlonkwerkAudioProcessor::takePendingPlayBuffer() noexcept
{
    auto* next = pendingPlayBuffer.load();
    if (next == nullptr)
        return;

    const int nextLength = next->drop.getNumSamples();
    int start = 0;
    if (next->seamless)
    {
        // A seamless buffer continues the one that plays; with nothing playing it is not played.
        if (playState != 1 || playingBuffer == nullptr)
        {
            auto* expected = next;
            pendingPlayBuffer.compare_exchange_strong (expected, nullptr);
            return;
        }
        const auto position = (juce::int64) next->vocalOffset - playingBuffer->vocalOffset + playPosition;
        start = (int) juce::jlimit ((juce::int64) 0, (juce::int64) nextLength, position);
    }

    if (playingBuffer != nullptr && playMix > 0.0f)
    {
        fadingBuffer = playingBuffer;
        fadePosition = playPosition;
        fadeRemaining = fadeLength;
        fadingPlayBuffer.store (fadingBuffer);
    }

    // Published before the pending slot lets it go, so the timer always sees it in use.
    currentPlayBuffer.store (next);
    auto* expected = next;
    pendingPlayBuffer.compare_exchange_strong (expected, nullptr);
    playingBuffer = next;
    currentPlayBufferId.store (next->id);
    playPosition = start;
    playState = 1;
    playing.store (true);
}

void PlonkwerkAudioProcessor::mixPlayback (float* left, float* right, int n) noexcept
{
    const bool bypass = bypassValue->load() >= 0.5f;
    const bool loop = loopEnabled.load();

    const int length = playingBuffer != nullptr ? playingBuffer->drop.getNumSamples() : 0;
    const float* dropL = length > 0 ? playingBuffer->drop.getReadPointer (0) : nullptr;
    const float* dropR = length > 0 ? playingBuffer->drop.getReadPointer (1) : nullptr;
    const float* dryL = length > 0 ? playingBuffer->dryVocal.getReadPointer (0) : nullptr;
    const float* dryR = length > 0 ? playingBuffer->dryVocal.getReadPointer (1) : nullptr;
    const int fadeLengthOfBuffer = fadingBuffer != nullptr ? fadingBuffer->drop.getNumSamples() : 0;

    for (int i = 0; i < n; ++i)
    {
        // The end is taken at its sample: a loop goes on without a gap, and without loop the ramp
        // out starts right there, wherever the host's blocks happen to end.
        if (playState == 1 && playPosition >= length)
        {
            if (loop && length > 0)
                playPosition = 0;
            else
                playState = 0;
        }

        bypassMix = juce::jlimit (0.0f, 1.0f, bypassMix + (bypass ? rampStep : -rampStep));
        playMix = juce::jlimit (0.0f, 1.0f, playMix + (playState == 1 ? rampStep : -rampStep));

        const float liveL = bypassMix * delayedDryLeft[(size_t) i] + (1.0f - bypassMix) * left[i];
        const float liveR = bypassMix * delayedDryRight[(size_t) i] + (1.0f - bypassMix) * right[i];
        if (! (playMix > 0.0f))
        {
            left[i] = liveL;
            right[i] = liveR;
            continue;
        }

        float playL = 0.0f, playR = 0.0f;
        if (playPosition < length)
        {
            playL = (1.0f - bypassMix) * dropL[playPosition] + bypassMix * dryL[playPosition];
            playR = (1.0f - bypassMix) * dropR[playPosition] + bypassMix * dryR[playPosition];
            ++playPosition;
        }

        if (fadeRemaining > 0)
        {
            const float w = (float) fadeRemaining / (float) fadeLength;
            float oldL = 0.0f, oldR = 0.0f;
            if (fadePosition < fadeLengthOfBuffer)
            {
                const auto& old = *fadingBuffer;
                oldL = (1.0f - bypassMix) * old.drop.getSample (0, fadePosition) + bypassMix * old.dryVocal.getSample (0, fadePosition);
                oldR = (1.0f - bypassMix) * old.drop.getSample (1, fadePosition) + bypassMix * old.dryVocal.getSample (1, fadePosition);
                ++fadePosition;
            }
            --fadeRemaining;
            playL = (1.0f - w) * playL + w * oldL;
            playR = (1.0f - w) * playR + w * oldR;
        }

        left[i] = playMix * playL + (1.0f - playMix) * liveL;
        right[i] = playMix * playR + (1.0f - playMix) * liveR;
    }

    if (fadeRemaining == 0 && fadingBuffer != nullptr)
    {
        fadingBuffer = nullptr;
        fadingPlayBuffer.store (nullptr);
    }

    if (playState == 1)
    {
        playProgress.store (length > 0 ? (float) playPosition / (float) length : 1.0f);
        playheadSeconds.store ((float) (playPosition / sampleRate));
        playheadVocalSeconds.store ((float) ((playPosition - playingBuffer->vocalOffset) / sampleRate));
        if (playPosition >= length)
        {
            if (loop && length > 0)
                playPosition = 0;
            else
                playState = 0;
        }
    }

    if (playState == 0)
    {
        if (playing.load())
        {
            playing.store (false);
            playProgress.store (0.0f);
            playheadSeconds.store (0.0f);
            playheadVocalSeconds.store (0.0f);
        }
        if (! (playMix > 0.0f) && (playingBuffer != nullptr || fadingBuffer != nullptr))
        {
            playingBuffer = nullptr;
            fadingBuffer = nullptr;
            fadeRemaining = 0;
            currentPlayBuffer.store (nullptr);
            fadingPlayBuffer.store (nullptr);
        }
    }
}

void PlonkwerkAudioProcessor::runLiveSide (bool zorpSide, float* left, float* right, int n)
{
    if (zorpSide)
        liveZorpHandover.process (left, right, n);
    else
        livePresetVoices.process (left, right, n);
}

void PlonkwerkAudioProcessor::selectLiveSide (float* left, float* right, int n,
                                              const std::array<float, pk::drop::numMacros>& macros)
{
    const bool wantZorp = useZorpChain.load();
    if (liveChainFadeRemaining == 0 && wantZorp != liveChainTarget)
    {
        liveChainTarget = wantZorp;
        liveChainWarming = liveChainTarget != liveChainMode;
        if (liveChainWarming && ! liveChainTarget)
            livePresetVoices.queueSwitch (livePresetIndex, macros, liveTempoBpm, 0.0f, false);
    }

    if (liveChainWarming)
    {
        std::copy (left, left + n, warmLeft.begin());
        std::copy (right, right + n, warmRight.begin());
        runLiveSide (liveChainTarget, warmLeft.data(), warmRight.data(), n);
        const bool ready = liveChainTarget
            ? (liveZorpHandover.getCrossfadeRemaining() == 0
               && liveZorpHandover.getCurrent() == lastBuiltLiveChain.load())
            : ! livePresetVoices.isCrossfading();
        runLiveSide (liveChainMode, left, right, n);
        if (ready)
        {
            liveChainMode = liveChainTarget;
            liveChainFadeRemaining = liveChainFadeLength;
            liveChainWarming = false;
        }
        zorpChainLive.store (false);
        return;
    }

    if (liveChainFadeRemaining == 0)
    {
        runLiveSide (liveChainMode, left, right, n);
    }
    else
    {
        std::copy (left, left + n, fadeOutLeft.begin());
        std::copy (right, right + n, fadeOutRight.begin());
        runLiveSide (liveChainMode, left, right, n);
        runLiveSide (! liveChainMode, fadeOutLeft.data(), fadeOutRight.data(), n);
        for (int i = 0; i < n && liveChainFadeRemaining > 0; ++i)
        {
            const float g = 1.0f - (float) liveChainFadeRemaining / (float) liveChainFadeLength;
            left[i] = g * left[i] + (1.0f - g) * fadeOutLeft[(size_t) i];
            right[i] = g * right[i] + (1.0f - g) * fadeOutRight[(size_t) i];
            --liveChainFadeRemaining;
        }
    }

    zorpChainLive.store (liveChainMode && liveChainFadeRemaining == 0);
}

void PlonkwerkAudioProcessor::pushLiveInput (const float* left, const float* right, int n)
{
    if (liveInputBuffer.getNumSamples() == 0 || liveInputFifo.getFreeSpace() < n)
        return;

    int start1, size1, start2, size2;
    liveInputFifo.prepareToWrite (n, start1, size1, start2, size2);
    liveInputBuffer.copyFrom (0, start1, left, size1);
    liveInputBuffer.copyFrom (1, start1, right, size1);
    if (size2 > 0)
    {
        liveInputBuffer.copyFrom (0, start2, left + size1, size2);
        liveInputBuffer.copyFrom (1, start2, right + size1, size2);
    }
    liveInputFifo.finishedWrite (size1 + size2);
}
