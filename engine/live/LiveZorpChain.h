#pragma once

#include "document/DropRecords.h"
#include "effects/BlockEffect.h"
#include "kernels/LookaheadLimiter.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace pk::drop
{

/** One effect of a live Zorp chain. */
struct LiveZorpEntry
{
    std::uint8_t editClass = 0; // 0 in place, 2 tail
    float mix = 0.0f;           // the mix reached at the end of the last block
    EffectBlock block;
    std::unique_ptr<BlockEffect> effect;
};

/** The drop's vocal Zorps run as one real-time chain on the live input, followed by a
    lookahead limiter. Built whole off the audio thread; only the entries' target mixes
    change afterwards. */
class LiveZorpChain
{
public:
    static constexpr int maxEntries = 8;
    static constexpr int maxBlock = 512;

    LiveZorpChain();
    ~LiveZorpChain();

    /** How many chains exist in the process: lets tests prove that none is lost or freed twice. */
    static int liveInstances() noexcept { return instances.load(); }

    /** Processes any number of samples in place, in pieces of at most 512. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Processes 1..512 samples in place. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** Recomputes every entry's target mix for new macro values. */
    void updateTargetMixes (const std::array<float, numMacros>& macros) noexcept;

    int getNumEntries() const noexcept { return (int) entries.size(); }
    const LiveZorpEntry& getEntry (int index) const { return entries[(size_t) index]; }
    float getTargetMix (int index) const noexcept { return targetMix[(size_t) index].load (std::memory_order_relaxed); }
    int getPosition() const noexcept { return position; }

    /** Moves the timeline position (for tests of the wrap). */
    void setPosition (int newPosition) noexcept { position = newPosition; }

private:
    friend std::unique_ptr<LiveZorpChain> buildLiveZorpChain (const Treatment&, const std::array<float, numMacros>&,
                                                              double, double, float);

    float targetFor (const LiveZorpEntry& entry, const std::array<float, numMacros>& macros) const noexcept;

    std::vector<LiveZorpEntry> entries;
    std::array<float, numMacros> recipeMacros {};
    // Written by the message thread while the audio thread runs the chain: each is one whole float.
    std::array<std::atomic<float>, maxEntries> targetMix {};
    LookaheadLimiter limiter;
    int position = 0;
    std::array<float, maxBlock> scratchLeft {}, scratchRight {};
    static std::atomic<int> instances;

    LiveZorpChain (const LiveZorpChain&) = delete;
    LiveZorpChain& operator= (const LiveZorpChain&) = delete;
};

/** Builds the chain for a Treatment: its enabled vocal Zorps that cover the whole vocal and
    have a block effect, at most 8, in stage order and then stored order. */
std::unique_ptr<LiveZorpChain> buildLiveZorpChain (const Treatment& treatment,
                                                   const std::array<float, numMacros>& macros,
                                                   double vocalSeconds,
                                                   double sampleRate,
                                                   float tempoBpm);

} // namespace pk::drop
