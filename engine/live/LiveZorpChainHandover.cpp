/*
 * Chains are swapped under a running audio stream without locks and without freeing memory in
 * `process`. `publish` leaves a chain in the single pending slot; `process` picks it up,
 * crossfades from the old chain, and puts the old one in a retired slot, from which `takeRetired`
 * hands it back for deletion. `inFlight` counts published chains not yet picked up or superseded,
 * and `updateMixes` relies on it. `prepare`, `installNow` and the destructor touch the processing
 * state directly, so they must not overlap with `process`.
 */
#include "live/LiveZorpChainHandover.h"

#include "kernels/DspBasics.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{

namespace
{
constexpr float liveCeiling = 0.9661f;

// Never a chain and never deleted: published in place of a chain, it means "no chain".
struct RemovalMarkerStorage
{
    // Only the address matters, and nothing may dereference it; the alignment makes it a valid
    // address for a chain pointer.
    alignas (LiveZorpChain) unsigned char bytes[1];
};
RemovalMarkerStorage removalMarkerStorage;
}

LiveZorpChain* LiveZorpChainHandover::removalMarker() const noexcept
{
    return reinterpret_cast<LiveZorpChain*> (&removalMarkerStorage);
}

void LiveZorpChainHandover::deleteUnlessMarker (LiveZorpChain* chain) noexcept
{
    if (chain != nullptr && chain != removalMarker())
        delete chain;
}

LiveZorpChainHandover::~LiveZorpChainHandover()
{
    deleteUnlessMarker (pending.exchange (nullptr));
    // Retired slots never hold the marker, because a removal sets `current` to null instead of to
    // the marker.
    for (auto& slot : retired)
        delete slot.exchange (nullptr);
    delete previous;
    delete current;
}

void LiveZorpChainHandover::prepare (double sampleRate, int newBlockSize)
{
    limiter.prepare (sampleRate);
    crossfadeLength = std::max (8, (int) std::lround (sampleRate * 0.03));
    blockSize = std::max (1, newBlockSize);
    bufferLeft.assign ((size_t) blockSize, 0.0f);
    bufferRight.assign ((size_t) blockSize, 0.0f);

    // A running fade is cut short: the outgoing chain is retired, or deleted here if no slot is
    // free, and `current` plays alone.
    if (previous != nullptr)
    {
        if (! retire (previous))
            delete previous;
        previous = nullptr;
    }
    crossfadeRemaining = 0;
}

void LiveZorpChainHandover::publish (std::unique_ptr<LiveZorpChain> chain)
{
    LiveZorpChain* value = chain != nullptr ? chain.release() : removalMarker();
    // Counted before the exchange, because `process` may take the chain and count it down at once.
    // If A is published and then B before a pick-up, the count goes 1, 2, back to 1 as A is
    // deleted here, and 0 once B is taken.
    inFlight.fetch_add (1);
    if (auto* superseded = pending.exchange (value))
    {
        inFlight.fetch_sub (1);
        deleteUnlessMarker (superseded);
    }
}

bool LiveZorpChainHandover::updateMixes (const std::array<float, numMacros>& macros)
{
    // A count of zero means no chain is waiting, so `process` has nothing to swap in and
    // `liveChain` stays in use during the update, provided no `publish` runs alongside. On false,
    // the new macros have not been applied.
    if (inFlight.load() != 0 || liveChain == nullptr)
        return false;
    liveChain->updateTargetMixes (macros);
    return true;
}

void LiveZorpChainHandover::installNow (std::unique_ptr<LiveZorpChain> chain)
{
    if (auto* held = pending.exchange (nullptr))
    {
        inFlight.fetch_sub (1);
        deleteUnlessMarker (held);
    }
    delete previous;
    delete current;
    previous = nullptr;
    current = liveChain = chain.release();
    crossfadeRemaining = 0;
    limiter.reset();
}

std::unique_ptr<LiveZorpChain> LiveZorpChainHandover::takeRetired()
{
    // Returns one chain per call, so call it until it gives null to empty all slots.
    for (auto& slot : retired)
        if (auto* chain = slot.exchange (nullptr))
            return std::unique_ptr<LiveZorpChain> (chain);
    return nullptr;
}

bool LiveZorpChainHandover::hasFreeRetiredSlot() const noexcept
{
    for (const auto& slot : retired)
        if (slot.load() == nullptr)
            return true;
    return false;
}

bool LiveZorpChainHandover::retire (LiveZorpChain* chain) noexcept
{
    for (auto& slot : retired)
    {
        LiveZorpChain* expected = nullptr;
        if (slot.compare_exchange_strong (expected, chain))
            return true;
    }
    return false;
}

void LiveZorpChainHandover::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // Before `prepare` there are no crossfade buffers, so the output is silence.
    if (bufferLeft.empty())
    {
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }
    for (int start = 0; start < numSamples; start += blockSize)
        processPiece (left + start, right + start, std::min (blockSize, numSamples - start));
}

void LiveZorpChainHandover::runPath (LiveZorpChain* chain, float* left, float* right, int m) noexcept
{
    if (chain != nullptr)
    {
        chain->process (left, right, m);
        return;
    }
    for (int i = 0; i < m; ++i)
    {
        left[i] = sanitiseSample (left[i]);
        right[i] = sanitiseSample (right[i]);
    }
    limiter.process (left, right, m, liveCeiling);
}

void LiveZorpChainHandover::processPiece (float* left, float* right, int m) noexcept
{
    // Pick-up of a published chain, only between crossfades and only while a slot is free to
    // retire the outgoing chain into.
    if (crossfadeRemaining == 0 && pending.load() != nullptr && (current == nullptr || hasFreeRetiredSlot()))
    {
        if (auto* taken = pending.exchange (nullptr))
        {
            if (taken == removalMarker() && current == nullptr)
            {
                inFlight.fetch_sub (1);
            }
            else
            {
                // The limiter runs only on the path without a chain, so it still holds state from
                // before the chain took over.
                if (taken == removalMarker())
                    limiter.reset();
                previous = current;
                crossfadeRemaining = crossfadeLength;
                current = taken == removalMarker() ? nullptr : taken;
                // Set before the count drops; otherwise `updateMixes` could see zero and still
                // reach the outgoing chain.
                liveChain = current;
                inFlight.fetch_sub (1);
            }
        }
    }

    if (crossfadeRemaining == 0)
    {
        runPath (current, left, right, m);
        return;
    }

    // Both paths work in place, so the outgoing one needs its own copy of the input. At most one
    // path is without a chain, so the shared limiter runs once per piece.
    std::copy (left, left + m, bufferLeft.begin());
    std::copy (right, right + m, bufferRight.begin());
    runPath (current, left, right, m);
    runPath (previous, bufferLeft.data(), bufferRight.data(), m);

    for (int i = 0; i < m && crossfadeRemaining > 0; ++i)
    {
        // At 48 kHz the fade lasts 1440 samples, and the new path's weight climbs from 0 to
        // 1439/1440. If it ends within a piece, the remaining samples already come from the new
        // path alone.
        const float b = 1.0f - (float) crossfadeRemaining / (float) crossfadeLength;
        left[i] = b * left[i] + (1.0f - b) * bufferLeft[(size_t) i];
        right[i] = b * right[i] + (1.0f - b) * bufferRight[(size_t) i];
        --crossfadeRemaining;
    }

    if (crossfadeRemaining == 0 && previous != nullptr)
    {
        // This finds a slot because the pick-up required a free one, and `takeRetired` only
        // empties slots.
        retire (previous);
        previous = nullptr;
    }
}

} // namespace pk::drop
