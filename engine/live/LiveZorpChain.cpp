/*
 * A list of block effects runs in series on a live stereo signal, and the result is sanitised and
 * limited. `buildLiveZorpChain` picks and settles the effects; after that the audio side calls
 * `process`, which cuts the signal into blocks and passes each through every entry in turn.
 * Control enters through the atomic target mixes, which share their index with the entries, while
 * the mix reached so far belongs to the processing side. The list must not change after building,
 * because both sides read it without a lock.
 */
#include "live/LiveZorpChain.h"

#include "document/TreatmentOps.h"
#include "kernels/DspBasics.h"
#include "kernels/FloatLanes.h"

#include <algorithm>
#include <limits>

namespace pk::drop
{

namespace
{
constexpr float liveCeiling = 0.9661f;
constexpr int positionWrap = 1073741824; // 2^30

// The amount of a Zorp with the current macros offset against the Treatment's own.
float offsetAmount (const EffectBlock& block, const std::array<float, numMacros>& macros,
                    const std::array<float, numMacros>& recipeMacros) noexcept
{
    return macroAdjustedAmount (block, macros, recipeMacros);
}

/** left = dry + mix·(sanitised left − dry), four samples at a time (each lane as one sample). */
void blendWet (float* __restrict left, float* __restrict right, const float* __restrict dryLeft,
               const float* __restrict dryRight, const float* __restrict mixes, int n) noexcept
{
    // The wet sample is sanitised before the multiplication, since a mix of 0 times NaN is still
    // NaN. The pointers are `__restrict`, so the dry, wet and mix buffers must not overlap.
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const Float4 mix = loadFloat4 (mixes + j);
        const Float4 dl = loadFloat4 (dryLeft + j), dr = loadFloat4 (dryRight + j);
        storeFloat4 (left + j, dl + mix * (sanitiseFloat4 (loadFloat4 (left + j)) - dl));
        storeFloat4 (right + j, dr + mix * (sanitiseFloat4 (loadFloat4 (right + j)) - dr));
    }
    for (; j < n; ++j)
    {
        left[j] = dryLeft[j] + mixes[j] * (sanitiseSample (left[j]) - dryLeft[j]);
        right[j] = dryRight[j] + mixes[j] * (sanitiseSample (right[j]) - dryRight[j]);
    }
}

/** left += mix·sanitised wet, four samples at a time. */
void addWet (float* __restrict left, float* __restrict right, const float* __restrict wetLeft,
             const float* __restrict wetRight, const float* __restrict mixes, int n) noexcept
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const Float4 mix = loadFloat4 (mixes + j);
        storeFloat4 (left + j, loadFloat4 (left + j) + mix * sanitiseFloat4 (loadFloat4 (wetLeft + j)));
        storeFloat4 (right + j, loadFloat4 (right + j) + mix * sanitiseFloat4 (loadFloat4 (wetRight + j)));
    }
    // Handles the last 0 to 3 samples that do not fill a group of four.
    for (; j < n; ++j)
    {
        left[j] += mixes[j] * sanitiseSample (wetLeft[j]);
        right[j] += mixes[j] * sanitiseSample (wetRight[j]);
    }
}

bool coversVocal (const EffectBlock& z, double vocalSeconds) noexcept
{
    // The bounds have 1 ms of tolerance: for a 3 s vocal, a range from 0.0005 to 2.9995 still
    // counts as covering it.
    return z.spansVocal || (z.start <= 0.001 && z.end >= vocalSeconds - 0.001);
}
}

std::atomic<int> LiveZorpChain::instances { 0 };

LiveZorpChain::LiveZorpChain()
{
    for (auto& t : targetMix)
        t.store (0.0f, std::memory_order_relaxed);
    instances.fetch_add (1);
}

LiveZorpChain::~LiveZorpChain()
{
    instances.fetch_sub (1);
}

float LiveZorpChain::targetFor (const LiveZorpEntry& entry, const std::array<float, numMacros>& macros) const noexcept
{
    // These kinds run at full mix whatever the macros say. For a beef the amount goes into
    // `makeBlockEffect` when the chain is built, so new macro values do not reach it through the
    // target mix.
    if (entry.block.kind == ZorpKind::riser || entry.block.kind == ZorpKind::beef)
        return 1.0f;
    return offsetAmount (entry.block, macros, recipeMacros);
}

void LiveZorpChain::updateTargetMixes (const std::array<float, numMacros>& macros) noexcept
{
    // Relaxed order is enough because each mix stands alone; a block that runs meanwhile may use
    // new values for some entries and old ones for others.
    for (size_t i = 0; i < entries.size(); ++i)
        targetMix[i].store (targetFor (entries[i], macros), std::memory_order_relaxed);
}

void LiveZorpChain::process (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maxBlock)
        processBlock (left + start, right + start, std::min (maxBlock, numSamples - start));
}

void LiveZorpChain::processBlock (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;
    // The scratch and mix arrays hold `maxBlock` samples, so a direct call with more gets only its
    // first 512 processed; `process` does the splitting.
    n = std::min (n, maxBlock);

    std::array<float, maxBlock> mixes;
    for (size_t e = 0; e < entries.size(); ++e)
    {
        auto& entry = entries[e];
        const float start = entry.mix;
        // The target is read once per block, so a change during the block waits for the next one
        // instead of bending the ramp.
        const float target = targetMix[e].load (std::memory_order_relaxed);
        entry.mix = target;
        // The mix glides over the block and lands on the target at its last sample.
        const float step = (target - start) / (float) n;
        for (int j = 0; j < n - 1; ++j)
            mixes[(size_t) j] = start + (float) (j + 1) * step;
        // With n = 4, a glide from 0 to 1 gives 0.25, 0.5, 0.75 and 1. Storing the target itself
        // keeps rounding errors out of the end point, from which the next block starts.
        mixes[(size_t) (n - 1)] = target;

        // The copy serves both classes: an in-place effect overwrites the main buffers and needs
        // the copy as its dry signal, while a tail effect turns the copy into pure wet sound that
        // is added to the untouched main buffers.
        std::copy (left, left + n, scratchLeft.begin());
        std::copy (right, right + n, scratchRight.begin());

        if (entry.editClass == 0)
        {
            entry.effect->process (left, right, n, position);
            blendWet (left, right, scratchLeft.data(), scratchRight.data(), mixes.data(), n);
        }
        else
        {
            entry.effect->process (scratchLeft.data(), scratchRight.data(), n, position);
            addWet (left, right, scratchLeft.data(), scratchRight.data(), mixes.data(), n);
        }
    }

    // The wider type keeps the sum from overflowing even after `setPosition` with a value near the
    // int limit. From 1073741820, a block of 512 leads to 508.
    position = (int) (((long long) position + n) % positionWrap);

    // The blend helpers sanitise only the wet side, so a bad input sample can still be in the dry
    // signal here; it must not enter the limiter, which carries state from block to block.
    for (int j = 0; j < n; ++j)
    {
        left[j] = sanitiseSample (left[j]);
        right[j] = sanitiseSample (right[j]);
    }
    limiter.process (left, right, n, liveCeiling);
}

std::unique_ptr<LiveZorpChain> buildLiveZorpChain (const Treatment& treatment,
                                                   const std::array<float, numMacros>& macros,
                                                   double vocalSeconds,
                                                   double sampleRate,
                                                   float tempoBpm)
{
    auto chain = std::make_unique<LiveZorpChain>();

    Treatment copy = treatment;
    // Works on a copy because the caller's Treatment is const; the reference macros come from the
    // sanitised copy too, so they match the blocks stored in the entries.
    sanitiseTreatment (copy);
    chain->recipeMacros = copy.macros;

    constexpr int firstSample = 0;
    // The widest range an int allows: `processBlock` wraps the position at 2^30, so playback never
    // runs past the end.
    constexpr int endSample = std::numeric_limits<int>::max();

    // Running the stages in the outer loop sorts the entries by stage and keeps the stored order
    // within one.
    for (int stage = 0; stage <= 4; ++stage)
    {
        for (const auto& z : copy.effects)
        {
            // `targetMix` has `maxEntries` slots and is indexed by entry, so a ninth entry would
            // write past it. Later effects are dropped without notice.
            if ((int) chain->entries.size() >= LiveZorpChain::maxEntries)
                break;
            const auto& row = catalogueEntry (z.kind);
            if (row.stage != stage || ! z.enabled || z.target != ZorpTarget::vocal || z.kind == ZorpKind::riser)
                continue;
            if (row.editClass != (std::uint8_t) EditClass::inPlace && row.editClass != (std::uint8_t) EditClass::tail)
                continue;
            if (! coversVocal (z, vocalSeconds))
                continue;

            const float amount = offsetAmount (z, macros, chain->recipeMacros);
            const float mix = z.kind == ZorpKind::beef ? 1.0f : amount;
            auto effect = makeBlockEffect (z, amount, firstSample, endSample, sampleRate, tempoBpm);
            if (effect == nullptr)
                continue;

            LiveZorpEntry entry;
            entry.editClass = row.editClass;
            entry.mix = mix;
            entry.block = z;
            entry.effect = std::move (effect);
            chain->entries.push_back (std::move (entry));
        }
    }

    // Let filters, delay lines and envelopes settle before the chain is heard.
    for (auto& entry : chain->entries)
    {
        // Each effect gets 16 * 512 = 8192 samples of silence, about 0.17 s at 48 kHz. They are
        // run directly, so neither the mixes nor the timeline position move.
        for (int k = 0; k < 16; ++k)
        {
            chain->scratchLeft.fill (0.0f);
            chain->scratchRight.fill (0.0f);
            entry.effect->process (chain->scratchLeft.data(), chain->scratchRight.data(), LiveZorpChain::maxBlock, 0);
        }
    }
    chain->scratchLeft.fill (0.0f);
    chain->scratchRight.fill (0.0f);

    // Target and current mix start out equal, so the first block has no glide.
    for (size_t i = 0; i < chain->entries.size(); ++i)
        chain->targetMix[i].store (chain->entries[i].mix, std::memory_order_relaxed);

    chain->limiter.prepare (sampleRate);
    chain->position = 0;
    return chain;
}

} // namespace pk::drop
