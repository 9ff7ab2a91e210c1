/*
 * Keeps a Treatment's Zorps and Blorts within their limits and consistent with each other, and
 * works out the order and amounts the Zorps are rendered with. A Zorp that targets a Blort refers
 * to it by its index in `sounds` and carries a copy of its span, so changes to the sound list
 * reach the effects too: syncBlortZorps renews the copies and drops dangling indices, and
 * removeBlort renumbers the rest. sanitiseTreatment clamps the fields first and syncs last. Macro
 * knobs act as offsets from the Treatment's own macro values.
 */
#include "document/TreatmentOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace pk::drop
{

namespace
{
// Blocks that end this close to 0, or start this close to the vocal's end, count as lying
// wholly before the vocal or after it.
constexpr double edgeTolerance = 0.001;

// The finite test comes first because std::clamp hands a NaN straight back. Infinity takes the
// fallback too, not the nearer limit: a level of 99 dB becomes 12, an infinite one 0.
template <typename T>
T clampedOr (T value, T lo, T hi, T fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, lo, hi) : fallback;
}

void sanitiseZorp (EffectBlock& zorp) noexcept
{
    // The kind is settled before the catalogue lookup below, since the row decides how many
    // parameters count and what their ranges are.
    if (static_cast<int> (zorp.kind) >= numZorpKinds)
        zorp.kind = ZorpKind::reverb;

    clampTimeRange (zorp.start, zorp.end);

    if (static_cast<int> (zorp.target) >= numZorpTargets)
        zorp.target = ZorpTarget::vocal;

    const auto& row = catalogueEntry (zorp.kind);

    for (int i = 0; i < maxEffectParams; ++i)
    {
        auto& value = zorp.params[(std::size_t) i];

        if (i < row.paramCount)
        {
            const auto& spec = row.params[(std::size_t) i];
            value = clampedOr (value, spec.minValue, spec.maxValue, spec.defaultValue);
        }
        else
        {
            // Slots the kind does not use are zeroed, so no leftover value stays in them.
            value = 0.0f;
        }
    }
}

void sanitiseBlort (SoundBlock& blort) noexcept
{
    if (static_cast<int> (blort.kind) >= numBlortKinds)
        blort.kind = BlortKind::whoosh;

    clampTimeRange (blort.start, blort.end);

    blort.levelDb = clampedOr (blort.levelDb, -60.0f, 12.0f, 0.0f);
    blort.pan = clampedOr (blort.pan, -1.0f, 1.0f, 0.0f);
    // Falls back to the pan cleaned one line earlier, so an unknown end pan means no movement: pan
    // 0.5 with a NaN end stays at 0.5.
    blort.panEnd = clampedOr (blort.panEnd, -1.0f, 1.0f, blort.pan);
    blort.width = clampedOr (blort.width, 0.0f, 2.0f, 1.0f);
    blort.filterHz = clampedOr (blort.filterHz, 20.0f, 20000.0f, 20000.0f);
    blort.reverbSend = clampedOr (blort.reverbSend, 0.0f, 1.0f, 0.0f);
    blort.echoSend = clampedOr (blort.echoSend, 0.0f, 1.0f, 0.0f);
    blort.pitchSemitones = clampedOr (blort.pitchSemitones, -12.0f, 12.0f, 0.0f);
    blort.fadeInSeconds = clampedOr (blort.fadeInSeconds, 0.0f, 60.0f, 0.0f);
    blort.fadeOutSeconds = clampedOr (blort.fadeOutSeconds, 0.0f, 60.0f, 0.0f);
    blort.naturalSeconds = clampedOr (blort.naturalSeconds, 0.0, maxTimeSeconds, 0.0);

    if (static_cast<int> (blort.lane) >= numBlortLanes)
        blort.lane = BlortLane::under;

    if (static_cast<int> (blort.stretch) >= numStretchModes)
        blort.stretch = StretchMode::cut;
}

bool isOnBlort (const EffectBlock& zorp) noexcept
{
    return zorp.target == ZorpTarget::blort;
}
} // namespace

//==============================================================================
void clampTimeRange (double& start, double& end) noexcept
{
    // The start is settled first because the end's fallback is built on it.
    start = clampedOr (start, -maxTimeSeconds, maxTimeSeconds, 0.0);

    // An unknown end falls one second after the start, kept within the timeline as well: near
    // its edge start + 1 would otherwise leave the range, and a second pass would move it again.
    end = clampedOr (end, -maxTimeSeconds, maxTimeSeconds, std::min (start + 1.0, maxTimeSeconds));

    if (start > end)
        std::swap (start, end);

    // Runs after the swap, so the difference is never negative here. A block at 3600..3600 becomes
    // 3600..3600.01, and another pass gives the same result.
    if (end - start < minBlockSeconds)
        end = start + minBlockSeconds;
}

void sanitiseTreatment (Treatment& treatment)
{
    if (treatment.effects.size() > (std::size_t) maxZorps)
        treatment.effects.resize ((std::size_t) maxZorps);

    if (treatment.sounds.size() > (std::size_t) maxBlorts)
        treatment.sounds.erase (treatment.sounds.begin() + maxBlorts, treatment.sounds.end());

    for (auto& zorp : treatment.effects)
        sanitiseZorp (zorp);

    for (auto& blort : treatment.sounds)
        sanitiseBlort (blort);

    for (auto& macro : treatment.macros)
        macro = clampedOr (macro, 0.0f, 1.0f, 0.0f);

    treatment.lengthSeconds = clampedOr (treatment.lengthSeconds, minLengthSeconds, maxLengthSeconds,
                                         defaultLengthSeconds);

    // Must stay last: it copies Blort spans that are already clamped, and drops Zorps whose Blort
    // was cut off above. With nine Blorts, a Zorp on index 8 goes.
    treatment.syncBlortZorps();
}

//==============================================================================
void Treatment::syncBlortZorps()
{
    const auto numSounds = (std::int64_t) sounds.size();

    // Erasing the dangling Zorps first is what makes the unchecked `sounds` lookup in the loop
    // below valid.
    std::erase_if (effects, [numSounds] (const EffectBlock& zorp) {
        return isOnBlort (zorp) && (zorp.sound < 0 || (std::int64_t) zorp.sound >= numSounds);
    });

    for (auto& zorp : effects)
    {
        if (isOnBlort (zorp))
        {
            const auto& blort = sounds[(std::size_t) zorp.sound];
            zorp.start = blort.start;
            zorp.end = blort.end;
            zorp.spansVocal = false;
        }
        else
        {
            zorp.sound = -1;
        }
    }
}

bool Treatment::addZorp (const EffectBlock& block)
{
    if (effects.size() >= (std::size_t) maxZorps)
        return false;

    effects.push_back (block);
    return true;
}

bool Treatment::addBlort (const SoundBlock& block)
{
    if (sounds.size() >= (std::size_t) maxBlorts)
        return false;

    sounds.push_back (block);
    return true;
}

void Treatment::removeBlort (int index)
{
    if (index < 0 || (std::size_t) index >= sounds.size())
        return;

    sounds.erase (sounds.begin() + index);

    // Has to run before the renumbering, or a Zorp moved down from index + 1 would match and be
    // erased as well. Removing Blort 1 keeps a Zorp on 0, drops one on 1 and turns 2 into 1.
    std::erase_if (effects, [index] (const EffectBlock& zorp) {
        return isOnBlort (zorp) && zorp.sound == index;
    });

    for (auto& zorp : effects)
        if (isOnBlort (zorp) && zorp.sound > index)
            --zorp.sound;
}

void Treatment::shiftWithTrim (double shift, double oldKeptLength, double newKeptLength)
{
    for (auto& zorp : effects)
    {
        // A Zorp spanning the vocal is not tied to its stored times, so they are left alone.
        if (! zorp.spansVocal)
        {
            zorp.start += shift;
            zorp.end += shift;
        }
    }

    const auto followEnd = newKeptLength - oldKeptLength;

    for (auto& blort : sounds)
    {
        if (blort.end <= edgeTolerance)
            continue; // wholly before the vocal: stays where it is

        // Blorts starting at or after the old vocal end keep their distance to the end; the others
        // move with the vocal's content. With a shift of -1 and a kept length going from 10 to 8,
        // a Blort at 10 moves to 8 and one at 4 moves to 3.
        const auto move = blort.start >= oldKeptLength - edgeTolerance ? followEnd : shift;
        blort.start += move;
        blort.end += move;
    }
}

bool Treatment::macrosNeedLiveRebuild (double keptVocalLength,
                                       const std::array<float, numMacros>& oldMacros,
                                       const std::array<float, numMacros>& newMacros) const
{
    for (const auto& zorp : effects)
    {
        // Only beef builds its amount into the effect among the live kinds; riser never runs live.
        if (zorp.kind != ZorpKind::beef || ! zorp.enabled || zorp.target != ZorpTarget::vocal)
            continue;

        const auto editClass = catalogueEntry (zorp.kind).editClass;
        if (editClass != (std::uint8_t) EditClass::inPlace && editClass != (std::uint8_t) EditClass::tail)
            continue;

        const bool coversVocal = zorp.spansVocal
            || (zorp.start <= edgeTolerance && zorp.end >= keptVocalLength - edgeTolerance);
        if (! coversVocal)
            continue;

        // Both sides use the Treatment's own macros as the base, and the clamp can hide a knob
        // move: for a kind with a macro, amount 0.9 and base 0.2, knobs at 0.5 and 0.8 both give
        // 1, so nothing is rebuilt.
        const auto before = macroAdjustedAmount (zorp, oldMacros, macros);
        const auto after = macroAdjustedAmount (zorp, newMacros, macros);

        if (! (before == after)) // a NaN differs from everything
            return true;
    }

    return false;
}

//==============================================================================
TimeSpan vocalSpan (double trimStart, double trimEnd, double vocalSeconds) noexcept
{
    const double length = std::isfinite (vocalSeconds) ? std::max (vocalSeconds, 0.0) : 0.0;

    if (std::isfinite (trimStart) && std::isfinite (trimEnd))
    {
        const auto a = std::clamp (trimStart, 0.0, length);
        const auto b = std::clamp (trimEnd, 0.0, length);

        // A trim lying wholly outside the vocal collapses to one point and is ignored: 4..5 on a 3
        // s vocal clamps to 3..3, which gives 0..3.
        if (a < b)
            return { a, b };
    }

    return { 0.0, length };
}

std::vector<std::size_t> zorpProcessingOrder (const Treatment& treatment)
{
    std::vector<std::size_t> order (treatment.effects.size());
    std::iota (order.begin(), order.end(), std::size_t { 0 });

    // Only indices are sorted, so the Zorps keep their places in the list. Stability lets list
    // order decide within a stage: stages 2, 1, 2 give 1, 0, 2.
    std::stable_sort (order.begin(), order.end(), [&treatment] (std::size_t a, std::size_t b) {
        return catalogueEntry (treatment.effects[a].kind).stage
            < catalogueEntry (treatment.effects[b].kind).stage;
    });

    return order;
}

float macroAdjustedAmount (const EffectBlock& block,
                           const std::array<float, numMacros>& currentMacros,
                           const std::array<float, numMacros>& baseMacros) noexcept
{
    const auto amount = block.params[0];
    const auto macro = catalogueEntry (block.kind).macroIndex;

    if (macro == macroNone)
        return amount;

    // Riser, laser, crush and space by their own index; any other index means throw.
    const std::size_t m = macro <= macroSpace ? (std::size_t) macro : (std::size_t) macroThrow;
    // The offset first, so that knobs standing at their base values give the amount bit for bit.
    const auto offset = currentMacros[m] - baseMacros[m];
    // The argument order lets a NaN pass through max and min to the check below. Amount 0.5 with
    // the knob at 0.7 over a base of 0.4 gives 0.8.
    const auto adjusted = std::min (std::max (amount + offset, 0.0f), 1.0f);

    return std::isnan (adjusted) ? 0.0f : adjusted;
}

} // namespace pk::drop
