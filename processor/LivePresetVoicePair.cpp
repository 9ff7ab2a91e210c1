/*
 * Runs two preset voices so that a preset change fades instead of jumping. queueSwitch only stores
 * values; process carries the switch out at the start of a call once no fade is running. switchNow
 * flips activeIndex at once, so the active voice is the incoming one from the first sample of the
 * fade. prepare has to come first, since without voices the output is silence.
 */
#include "processor/LivePresetVoicePair.h"

#include <algorithm>

void LivePresetVoicePair::prepare (double sampleRate, int blockSize)
{
    for (auto& voice : voices)
    {
        if (voice == nullptr)
            voice = std::make_unique<pk::drop::LivePresetChain>();
        voice->prepare (sampleRate);
    }

    // Computed in single precision: 352 samples at 44.1 kHz, 384 at 48 kHz.
    crossfadeLength = std::max (8, (int) ((float) sampleRate * 0.008f));
    crossfadeRemaining = 0;

    // At least one sample, so a block size of zero or less still leaves room for a segment.
    const auto size = (size_t) std::max (1, blockSize);
    scratchLeft.assign (size, 0.0f);
    scratchRight.assign (size, 0.0f);
    switchPending = false;
}

void LivePresetVoicePair::queueSwitch (int presetIndex, const std::array<float, pk::drop::numMacros>& macros,
                                       float tempoBpm, float phraseSeconds, bool reduced) noexcept
{
    pending.presetIndex = presetIndex;
    pending.macros = macros;
    pending.tempoBpm = tempoBpm;
    pending.phraseSeconds = phraseSeconds;
    pending.reduced = reduced;
    pending.onsetDetection = true;
    pending.retrigger = false;
    switchPending = true;
}

void LivePresetVoicePair::switchNow() noexcept
{
    // Cleared before the null check, so a switch made without voices is dropped rather than left
    // pending.
    switchPending = false;
    const int incomingIndex = 1 - activeIndex;
    auto* incoming = voices[(size_t) incomingIndex].get();
    if (incoming == nullptr)
        return;

    incoming->setPreset (pending.presetIndex);
    // The same values go in as targets and as smoothed values, so the two start out equal for the
    // new preset.
    incoming->setMacroTargets (pending.macros);
    incoming->setSmoothedMacros (pending.macros);
    incoming->setTempo (pending.tempoBpm);
    incoming->setPhraseSeconds (pending.phraseSeconds);
    incoming->setReduced (pending.reduced);
    incoming->setOnsetDetection (pending.onsetDetection);

    incoming->reset();
    if (pending.retrigger)
        incoming->retrigger();

    crossfadeRemaining = crossfadeLength;
    activeIndex = incomingIndex;
}

void LivePresetVoicePair::setLiveInputs (const std::array<float, pk::drop::numMacros>& macros, float tempoBpm,
                                         float phraseSeconds, bool reduced) noexcept
{
    if (auto* active = voices[(size_t) activeIndex].get())
    {
        active->setMacroTargets (macros);
        active->setTempo (tempoBpm);
        active->setPhraseSeconds (phraseSeconds);
        active->setReduced (reduced);
    }

    // The outgoing voice gets no macros here: it keeps its old targets until the fade ends.
    if (crossfadeRemaining > 0)
    {
        if (auto* other = voices[(size_t) (1 - activeIndex)].get())
        {
            other->setTempo (tempoBpm);
            other->setPhraseSeconds (phraseSeconds);
            other->setReduced (reduced);
        }
    }
}

void LivePresetVoicePair::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Without voices there is nothing to run: the pair is silent rather than passing the raw
    // input on.
    if (voices[0] == nullptr || voices[1] == nullptr)
    {
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    // Tested once per call, so when a fade ends inside a block, a waiting switch starts with the
    // next call.
    if (switchPending && crossfadeRemaining == 0)
        switchNow();

    // A block longer than the scratch copies runs in segments that fit them.
    const int segment = std::max (1, (int) scratchLeft.size());
    // With scratch copies of 512 samples, a block of 1200 runs as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += segment)
        processSegment (left + start, right + start, std::min (segment, numSamples - start));
}

void LivePresetVoicePair::processSegment (float* left, float* right, int n) noexcept
{
    auto& incoming = *voices[(size_t) activeIndex];

    if (crossfadeRemaining <= 0 || scratchLeft.empty())
    {
        incoming.process (left, right, n);
        return;
    }

    auto& outgoing = *voices[(size_t) (1 - activeIndex)];
    // Both voices work in place, so the input is copied before the incoming voice overwrites it.
    std::copy (left, left + n, scratchLeft.begin());
    std::copy (right, right + n, scratchRight.begin());

    incoming.process (left, right, n);
    outgoing.process (scratchLeft.data(), scratchRight.data(), n);

    const float length = (float) crossfadeLength;
    for (int i = 0; i < n; ++i)
    {
        // With a length of 384 the first sample has g = 0 (outgoing voice only), and 96 samples
        // later g = 1 - 288/384 = 0.25. If the fade ends inside the segment, g stays 1 for the
        // rest.
        const float g = crossfadeRemaining > 0 ? 1.0f - (float) crossfadeRemaining / length : 1.0f;
        left[i] = g * left[i] + (1.0f - g) * scratchLeft[(size_t) i];
        right[i] = g * right[i] + (1.0f - g) * scratchRight[(size_t) i];
        if (crossfadeRemaining > 0)
            --crossfadeRemaining;
    }
}

int LivePresetVoicePair::getLatency() const noexcept
{
    return voices[0] != nullptr ? voices[0]->getLatencySamples() : 0;
}
