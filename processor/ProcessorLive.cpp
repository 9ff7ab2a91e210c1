// Live-chain upkeep: whether the live input runs through the drop's own vocal Zorps, building that
// chain (at most once per 80 ms on the message thread), adjusting only its mixes when the macros
// alone moved, warming every new chain with the last 150 ms of live input, and deleting the
// chains the audio thread has retired.

#include "processor/PluginProcessor.h"

#include "render/StageList.h"

#include <cmath>

namespace
{
constexpr double rebuildIntervalMs = 80.0;
constexpr double historySeconds = 0.15;
}

bool PlonkwerkAudioProcessor::LiveChainSpec::operator== (const LiveChainSpec& other) const noexcept
{
    if (valid != other.valid || useZorpChain != other.useZorpChain)
        return false;
    // With the chain off, buildLiveChainSpec does not fill in the remaining fields, so they are
    // not compared.
    if (! useZorpChain)
        return true;
    for (int i = 0; i < pk::drop::numMacros; ++i)
        if (! (macros[(size_t) i] == other.macros[(size_t) i]))
            return false;
    // Tempo is measured against the stored spec, so slow drift still adds up: with 120.000 stored,
    // 120.008 counts as equal, but 120.016 differs and calls for a new chain.
    return phraseSeconds == other.phraseSeconds && sampleRate == other.sampleRate && blockSize == other.blockSize
        && std::abs (tempoBpm - other.tempoBpm) <= 0.01f && treatment == other.treatment;
}

PlonkwerkAudioProcessor::LiveChainSpec PlonkwerkAudioProcessor::buildLiveChainSpec()
{
    LiveChainSpec spec;
    {
        const juce::ScopedLock sl (documentLock);
        spec.useZorpChain = ! document.treatment.isUnchangedRecipe();
        if (spec.useZorpChain)
        {
            spec.treatment = document.treatment;
            // Read under documentLock, where the trim edits and applyLoadResult write it, so it
            // belongs to the treatment copied above.
            spec.phraseSeconds = phraseSeconds.load();
        }
    }

    if (spec.useZorpChain)
    {
        spec.macros = readMacros();
        spec.sampleRate = deviceRate.load();
        spec.blockSize = juce::jmax (64, liveChainBlockSize.load());

        bool tempoSynced = false;
        for (const auto& z : spec.treatment.effects)
        {
            // An effect covers the vocal if it is marked so or reaches both ends within 1 ms: in a
            // 3 s phrase, 0.0005 to 2.9995 s counts, 0.1 to 3.0 s does not.
            const bool covers = z.spansVocal || (z.start <= 0.001 && z.end >= spec.phraseSeconds - 0.001);
            if (! z.enabled || z.target != pk::drop::ZorpTarget::vocal || ! covers)
                continue;
            if (z.kind == pk::drop::ZorpKind::pump)
                tempoSynced = true;
            // An echo_throw counts as tempo-synced only with sync_beats above zero and no positive
            // slap_ms.
            if (z.kind == pk::drop::ZorpKind::echo_throw && pk::drop::zorpParam (z, "sync_beats") > 0.0f
                && pk::drop::zorpParam (z, "slap_ms") <= 0.0f)
                tempoSynced = true;
        }
        // The tempo stays 0 when no covering effect follows it, so a tempo change in the host then
        // leaves the spec equal and causes no rebuild.
        spec.tempoBpm = tempoSynced ? tempoBpm.load() : 0.0f;
    }
    return spec;
}

// Moves all waiting live input into a ring that holds the last 150 ms, 7200 samples at 48 kHz.
// Callers hold liveChainLock, which guards the ring.
void PlonkwerkAudioProcessor::drainLiveInput()
{
    const int length = juce::jmax (1, (int) std::lround (deviceRate.load() * historySeconds));
    // A new device rate changes the length, and the ring restarts as silence rather than mixing
    // samples of two rates.
    if ((int) inputHistoryLeft.size() != length)
    {
        inputHistoryLeft.assign ((size_t) length, 0.0f);
        inputHistoryRight.assign ((size_t) length, 0.0f);
        inputHistoryPos = 0;
    }

    int start1, size1, start2, size2;
    liveInputFifo.prepareToRead (liveInputFifo.getNumReady(), start1, size1, start2, size2);
    auto copyPart = [this, length] (int start, int size) {
        const float* l = liveInputBuffer.getReadPointer (0);
        const float* r = liveInputBuffer.getReadPointer (1);
        for (int i = 0; i < size; ++i)
        {
            inputHistoryLeft[(size_t) inputHistoryPos] = l[start + i];
            inputHistoryRight[(size_t) inputHistoryPos] = r[start + i];
            // After each write the position points at the oldest sample, which is where
            // primeLiveChain begins to read.
            inputHistoryPos = (inputHistoryPos + 1) % length;
        }
    };
    if (liveInputBuffer.getNumSamples() > 0)
    {
        copyPart (start1, size1);
        copyPart (start2, size2);
    }
    // The FIFO is emptied even when the buffer has no samples to copy, so stale entries do not
    // pile up.
    liveInputFifo.finishedRead (size1 + size2);
}

// Runs the history, oldest sample first, through a chain and throws the output away, so that the
// chain starts with the state of recent input instead of silence. It must happen before the
// hand-over, while no other thread uses the chain.
void PlonkwerkAudioProcessor::primeLiveChain (pk::drop::LiveZorpChain& chain, int chainBlockSize)
{
    const int length = (int) inputHistoryLeft.size();
    if (length == 0)
        return;

    std::vector<float> left ((size_t) length), right ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const int src = (inputHistoryPos + i) % length;
        left[(size_t) i] = inputHistoryLeft[(size_t) src];
        right[(size_t) i] = inputHistoryRight[(size_t) src];
    }

    // Pieces hold at most 512 samples and never cross a block boundary: blocks of 1000 are fed as
    // 512 and 488, then 512 and 488 again.
    const int chunk = juce::jmax (64, chainBlockSize);
    for (int start = 0; start < length; start += chunk)
    {
        const int chunkEnd = juce::jmin (length, start + chunk);
        for (int piece = start; piece < chunkEnd; piece += 512)
        {
            const int n = juce::jmin (512, chunkEnd - piece);
            chain.processBlock (left.data() + piece, right.data() + piece, n);
        }
    }
}

void PlonkwerkAudioProcessor::installLiveChain (const LiveChainSpec& spec, double timeMs, bool immediate)
{
    if (spec.useZorpChain)
    {
        auto chain = pk::drop::buildLiveZorpChain (spec.treatment, spec.macros, spec.phraseSeconds,
                                                   spec.sampleRate, spec.tempoBpm);
        primeLiveChain (*chain, spec.blockSize);
        // The address is taken now because chain is empty once it has been moved into the
        // hand-over.
        auto* raw = chain.get();
        if (immediate)
            liveZorpHandover.installNow (std::move (chain));
        else
            liveZorpHandover.publish (std::move (chain));
        lastBuiltLiveChain.store (raw);
        ++liveChainBuildCount;
    }

    // Stored after the hand-over, so the switch to the chain is not announced before the new chain
    // has been offered. With the chain off, nothing is built and only this flag and the spec
    // change.
    useZorpChain.store (spec.useZorpChain);
    liveChainSpec = spec;
    lastLiveChainBuildMs = timeMs;
}

// Returns true only if the macros were the sole difference and the hand-over took the new mixes.
// On false nothing has changed here, and the caller decides on a rebuild.
bool PlonkwerkAudioProcessor::tryUpdateLiveMixes (const LiveChainSpec& spec)
{
    const auto& installed = liveChainSpec;
    if (! installed.valid || ! spec.valid || ! installed.useZorpChain || ! spec.useZorpChain)
        return false;
    if (installed.macros == spec.macros)
        return false; // nothing to adjust
    if (! (installed.phraseSeconds == spec.phraseSeconds) || ! (installed.sampleRate == spec.sampleRate)
        || installed.blockSize != spec.blockSize || ! (std::abs (installed.tempoBpm - spec.tempoBpm) <= 0.01f)
        || installed.treatment != spec.treatment)
        return false;
    if (spec.treatment.macrosNeedLiveRebuild (spec.phraseSeconds, installed.macros, spec.macros))
        return false;
    // The hand-over refuses while a published chain is not yet taken up or no chain is current.
    if (! liveZorpHandover.updateMixes (spec.macros))
        return false;

    // Only the macros are copied; the tempo keeps the value the chain was built with, so the
    // tolerance does not creep along with it.
    liveChainSpec.macros = spec.macros;
    return true;
}

void PlonkwerkAudioProcessor::deleteRetiredLiveChains()
{
    // Each chain taken out is destroyed at once; the loop ends when none is left.
    while (liveZorpHandover.takeRetired() != nullptr)
    {
    }
}

void PlonkwerkAudioProcessor::maintainLiveChain()
{
    const double now = nowMs();
    const juce::ScopedLock sl (liveChainLock);

    deleteRetiredLiveChains();
    if (isNonRealtime())
        return; // the audio thread keeps the chain itself while the host renders offline

    drainLiveInput();
    const auto spec = buildLiveChainSpec();

    // A requested rebuild skips these early exits, so it goes ahead even if the spec is unchanged
    // or the last build was a moment ago.
    if (! liveChainRebuildRequested.load())
    {
        if (spec == liveChainSpec || tryUpdateLiveMixes (spec))
            return;
        // At most one build per 80 ms; a clock that went backwards does not hold it up.
        if (liveChainSpec.valid && now >= lastLiveChainBuildMs && now - lastLiveChainBuildMs < rebuildIntervalMs)
            return;
    }

    // Cleared before the build, so a request made while the chain is being built stays set for the
    // next call.
    liveChainRebuildRequested.store (false);
    installLiveChain (spec, now, false);
}

// The offline counterpart of maintainLiveChain: it has no minimum interval, so a changed spec
// takes effect however little real time has passed.
void PlonkwerkAudioProcessor::rebuildLiveChainOffline()
{
    const juce::ScopedLock sl (liveChainLock);
    deleteRetiredLiveChains();
    drainLiveInput();
    const auto spec = buildLiveChainSpec();

    if (liveChainRebuildRequested.load() || (spec != liveChainSpec && ! tryUpdateLiveMixes (spec)))
    {
        liveChainRebuildRequested.store (false);
        // Passing the old build time back leaves the interval clock of maintainLiveChain
        // untouched.
        installLiveChain (spec, lastLiveChainBuildMs, false);
    }
}

int PlonkwerkAudioProcessor::getLiveChainBuildCount() const
{
    // Locked because the chain upkeep can run on the message thread or, offline, on the audio
    // thread.
    const juce::ScopedLock sl (liveChainLock);
    return liveChainBuildCount;
}

bool PlonkwerkAudioProcessor::hasLiveChainSpec() const
{
    const juce::ScopedLock sl (liveChainLock);
    return liveChainSpec.valid;
}

int PlonkwerkAudioProcessor::getInputHistoryLength() const
{
    const juce::ScopedLock sl (liveChainLock);
    return (int) inputHistoryLeft.size();
}
