#include "live/LiveZorpChain.h"

#include "document/TreatmentOps.h"
#include "kernels/DspBasics.h"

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

bool coversVocal (const EffectBlock& z, double vocalSeconds) noexcept
{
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
    if (entry.block.kind == ZorpKind::riser || entry.block.kind == ZorpKind::beef)
        return 1.0f;
    return offsetAmount (entry.block, macros, recipeMacros);
}

void LiveZorpChain::updateTargetMixes (const std::array<float, numMacros>& macros) noexcept
{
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
    n = std::min (n, maxBlock);

    for (size_t e = 0; e < entries.size(); ++e)
    {
        auto& entry = entries[e];
        const float start = entry.mix;
        const float target = targetMix[e].load (std::memory_order_relaxed);
        entry.mix = target;
        const float step = (target - start) / (float) n;
        auto mixAt = [&] (int j) { return j == n - 1 ? target : start + (float) (j + 1) * step; };

        std::copy (left, left + n, scratchLeft.begin());
        std::copy (right, right + n, scratchRight.begin());

        if (entry.editClass == 0)
        {
            entry.effect->process (left, right, n, position);
            for (int j = 0; j < n; ++j)
            {
                const float mix = mixAt (j);
                const float dl = scratchLeft[(size_t) j], dr = scratchRight[(size_t) j];
                left[j] = dl + mix * (sanitiseSample (left[j]) - dl);
                right[j] = dr + mix * (sanitiseSample (right[j]) - dr);
            }
        }
        else
        {
            entry.effect->process (scratchLeft.data(), scratchRight.data(), n, position);
            for (int j = 0; j < n; ++j)
            {
                const float mix = mixAt (j);
                left[j] += mix * sanitiseSample (scratchLeft[(size_t) j]);
                right[j] += mix * sanitiseSample (scratchRight[(size_t) j]);
            }
        }
    }

    position = (int) (((long long) position + n) % positionWrap);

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
    sanitiseTreatment (copy);
    chain->recipeMacros = copy.macros;

    constexpr int firstSample = 0;
    constexpr int endSample = std::numeric_limits<int>::max();

    for (int stage = 0; stage <= 4; ++stage)
    {
        for (const auto& z : copy.effects)
        {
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
        for (int k = 0; k < 16; ++k)
        {
            chain->scratchLeft.fill (0.0f);
            chain->scratchRight.fill (0.0f);
            entry.effect->process (chain->scratchLeft.data(), chain->scratchRight.data(), LiveZorpChain::maxBlock, 0);
        }
    }
    chain->scratchLeft.fill (0.0f);
    chain->scratchRight.fill (0.0f);

    for (size_t i = 0; i < chain->entries.size(); ++i)
        chain->targetMix[i].store (chain->entries[i].mix, std::memory_order_relaxed);

    chain->limiter.prepare (sampleRate);
    chain->position = 0;
    return chain;
}

} // namespace pk::drop
