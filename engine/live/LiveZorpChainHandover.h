#pragma once

#include "live/LiveZorpChain.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace pk::drop
{

/** Moves live Zorp chains from the thread that builds them to the audio thread and back to the
    thread that frees them, without locks and without freeing on the audio thread, and runs the
    live Zorp path there: the current chain, a crossfade from the outgoing one, and while no chain
    is current a plain sanitise-and-limit path. */
class LiveZorpChainHandover
{
public:
    static constexpr int numRetiredSlots = 4;

    LiveZorpChainHandover() = default;
    ~LiveZorpChainHandover();

    /** While audio is stopped. */
    void prepare (double sampleRate, int blockSize);

    /** Message thread: hands a new chain over, or null to run no chain from now on. Only the
        newest published value reaches the audio thread. */
    void publish (std::unique_ptr<LiveZorpChain> chain);

    /** Message thread: retargets the mixes of the chain last made current for new macros.
        False, changing nothing, while a published chain is in flight or no chain is current. */
    bool updateMixes (const std::array<float, numMacros>& macros);

    /** While audio is stopped: makes the chain current at once, deleting everything else held. */
    void installNow (std::unique_ptr<LiveZorpChain> chain);

    /** Message thread: one chain the audio thread has finished with, or null. */
    std::unique_ptr<LiveZorpChain> takeRetired();

    /** Audio thread: processes in place. Silence until prepared. */
    void process (float* left, float* right, int numSamples) noexcept;

    // Read by the audio thread between calls of process.
    const LiveZorpChain* getCurrent() const noexcept { return current; }
    int getCrossfadeRemaining() const noexcept { return crossfadeRemaining; }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }

private:
    void processPiece (float* left, float* right, int m) noexcept;
    void runPath (LiveZorpChain* chain, float* left, float* right, int m) noexcept;
    bool hasFreeRetiredSlot() const noexcept;
    bool retire (LiveZorpChain* chain) noexcept;
    void deleteUnlessMarker (LiveZorpChain* chain) noexcept;
    LiveZorpChain* removalMarker() const noexcept;

    std::atomic<LiveZorpChain*> pending { nullptr };
    std::array<std::atomic<LiveZorpChain*>, numRetiredSlots> retired {};
    LiveZorpChain* liveChain = nullptr;
    std::atomic<int> inFlight { 0 };
    LiveZorpChain* current = nullptr;
    LiveZorpChain* previous = nullptr;
    LookaheadLimiter limiter;
    std::vector<float> bufferLeft, bufferRight;
    int crossfadeLength = 1440;
    int crossfadeRemaining = 0;
    int blockSize = 512;

    LiveZorpChainHandover (const LiveZorpChainHandover&) = delete;
    LiveZorpChainHandover& operator= (const LiveZorpChainHandover&) = delete;
};

} // namespace pk::drop
