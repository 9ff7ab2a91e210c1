/*
 * Turns the Zorps of one target into a list of scheduled entries and runs that list over a stereo
 * track. buildStageList orders the entries by stage, converts their times to track positions and
 * warms up their effects. applyStageList then takes the whole track through stages 0 to 3 and
 * renders the reverse swells from the result. runFinalStageBlock comes last and handles stage 4
 * one block at a time, so its caller can go on past the track's end while tails ring. The entries
 * carry effect state, counters and swell buffers between calls, so blocks must come in rising
 * order and a list serves one track.
 */
#include "render/StageList.h"

#include "kernels/CancelSlices.h"

#include "document/TreatmentOps.h"
#include "kernels/DspBasics.h"
#include "kernels/FloatLanes.h"
#include "offline/TimeEdits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pk::drop
{
namespace
{

// About -140 dB, compared with an effect's output before the mix: below it a tail can be retired
// for good.
constexpr float tailSilentPeak = 1.0e-7f;
// About -70 dB, compared after the mix: below it a tail no longer holds up the end of the render,
// though it still runs.
constexpr float tailQuietPeak = 3.2e-4f;
constexpr int warmUpBlocks = 16;

/** A track position, kept where sample arithmetic on it cannot overflow an int. */
int clampPosition (std::int64_t x) noexcept
{
    // Staying within ±2^30 leaves room to add a block length or subtract the half-second lead-in
    // without leaving the int range.
    return static_cast<int> (std::clamp (x, -maxRenderSamples, maxRenderSamples));
}

/** A parameter rounded halves away from zero and clamped to lo..hi; a non-finite one gives lo. */
int roundedParam (float value, int lo, int hi) noexcept
{
    // This must come before the clamp, which would let a NaN through to lround, whose result is
    // then unspecified.
    if (! std::isfinite (value))
        return lo;
    return static_cast<int> (std::lround (std::clamp (value, static_cast<float> (lo), static_cast<float> (hi))));
}

/** Applies one time edit to the whole track. False when the cancel flag stopped it. */
bool applyEdit (const ScheduledZorp& entry, std::vector<float>& left, std::vector<float>& right,
                double sr, float tempo, const std::atomic<bool>* cancel)
{
    switch (entry.kind)
    {
        case ZorpKind::tape_stop:
        {
            // A tape stop with nothing to do would still silence the end of its span: skip it.
            if (! (entry.amount > 0.0f))
                return true;
            const std::int64_t brake = secondsToSamples (entry.param ("seconds", 2.0f), sr);
            // The brake fills the last part of the span, or the whole span if that is shorter. At
            // 48000 Hz, a span of 48000 to 240000 with 2 seconds of braking starts at max(48000,
            // 144000) = 144000.
            const int regionStart = clampPosition (std::max<std::int64_t> (entry.start, entry.end - brake));
            // The amount scales the drop in speed: an end_rate of 0.6 at amount 0.5 gives 1 - 0.4
            // * 0.5 = 0.8, and at amount 1 the full 0.6.
            const float endSpeed = 1.0f - (1.0f - entry.param ("end_rate", 0.6f)) * entry.amount;
            return tapeStopEdit (left, right, regionStart, entry.end, endSpeed, sr, cancel);
        }
        case ZorpKind::stutter:
            return stutterEdit (left, right, entry.start, entry.end, entry.amount, tempo,
                                entry.param ("beats", 0.5f), stutterSeed (entry.param ("seed"), entry.seedBase),
                                sr, entry.param ("gate", 0.5f), roundedParam (entry.param ("pattern"), 0, 3), cancel);
        case ZorpKind::reverse:
            // The span is cut to the list's window here, as a reverse block may reach beyond the
            // sound it works on.
            return reverseEdit (left, right, std::max (entry.start, entry.windowStart), std::min (entry.windowEnd, entry.end),
                                entry.amount, sr, cancel);
        case ZorpKind::rewind:
            return rewindEdit (left, right, entry.start, entry.end, entry.amount,
                               entry.param ("speed", 3.0f), entry.param ("slow", 0.6f), sr, cancel);
        case ZorpKind::scratch:
            return scratchEdit (left, right, entry.start, entry.end, entry.amount, tempo,
                                entry.param ("per_beat", 2.0f), entry.param ("reach_s", 0.15f), entry.param ("cuts", 0.5f), sr,
                                cancel);
        default:
            // Kinds without a time edit leave the track as it is and count as success, since false
            // means cancelled.
            return true;
    }
}

bool sanitiseSwell (ReverseSwellBuffer& swell, const std::atomic<bool>* cancel) noexcept
{
    return forEachSlice (swell.size(), cancel, [&] (std::int64_t from, std::int64_t to) {
        for (auto i = (std::size_t) from; i < (std::size_t) to; ++i)
        {
            swell.left[i] = sanitiseSample (swell.left[i]);
            swell.right[i] = sanitiseSample (swell.right[i]);
        }
    });
}

} // namespace

std::uint32_t stutterSeed (float seedParam, std::int64_t seedBase) noexcept
{
    // The product wraps modulo 2^32, which unsigned arithmetic defines. A seed of 0 makes the
    // first term 0, so the result then depends on the block's start alone.
    const auto u = static_cast<std::uint32_t> (roundedParam (seedParam, 0, 9999));
    return (u * 0x9E3779B1u) ^ static_cast<std::uint32_t> (seedBase) ^ 0x51A9C0DEu;
}

void warmUpEffect (ScheduledZorp& entry, WorkBlock& work) noexcept
{
    if (entry.effect == nullptr)
        return;

    // The silent run ends right where the lead-in begins. With start 48000 and preStart 24000 it
    // covers 8192 samples, from 15808 to 23999.
    const int first = std::min (entry.start, entry.preStart) - warmUpBlocks * renderBlockSize;
    for (int k = 0; k < warmUpBlocks; ++k)
    {
        // The effect writes its output over its input, so the silence has to be restored before
        // each block.
        work.left.fill (0.0f);
        work.right.fill (0.0f);
        entry.effect->process (work.left.data(), work.right.data(), renderBlockSize, first + renderBlockSize * k);
    }
}

namespace
{
/** out = dry + gain·mix·(sanitised wet - dry), the wet signal in `left` and `right`. Four
    samples at a time, each lane computing what the one-sample form does. */
void blendInPlace (float* __restrict left, float* __restrict right, const float* __restrict dryLeft,
                   const float* __restrict dryRight, const float* __restrict gains, float mix, int n) noexcept
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        // Gain and mix form one weight: dry 0.2, wet 0.6, gain 0.5 and mix 0.5 give 0.2 + 0.25 *
        // 0.4 = 0.3. The wet signal is sanitised before the product because even a weight of 0
        // would pass a NaN on.
        const Float4 g = loadFloat4 (gains + k) * mix;
        const Float4 dl = loadFloat4 (dryLeft + k), dr = loadFloat4 (dryRight + k);
        storeFloat4 (left + k, dl + g * (sanitiseFloat4 (loadFloat4 (left + k)) - dl));
        storeFloat4 (right + k, dr + g * (sanitiseFloat4 (loadFloat4 (right + k)) - dr));
    }
    // Takes the samples left over when n is no multiple of 4. A track of 1030 samples ends in a
    // block of 6: four go through the lanes, two through here.
    for (; k < n; ++k)
    {
        const float g = gains[k] * mix;
        left[k] = dryLeft[k] + g * (sanitiseSample (left[k]) - dryLeft[k]);
        right[k] = dryRight[k] + g * (sanitiseSample (right[k]) - dryRight[k]);
    }
}

/** Adds mix·(sanitised wet) to the block; returns the wet peak. */
float addTail (float* __restrict left, float* __restrict right, const float* __restrict wetLeft,
               const float* __restrict wetRight, float mix, int n) noexcept
{
    // The peak is taken before the mix, so a low mix does not make a ringing effect look silent.
    Float4 peaks {};
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const Float4 wl = sanitiseFloat4 (loadFloat4 (wetLeft + k));
        const Float4 wr = sanitiseFloat4 (loadFloat4 (wetRight + k));
        storeFloat4 (left + k, loadFloat4 (left + k) + mix * wl);
        storeFloat4 (right + k, loadFloat4 (right + k) + mix * wr);
        peaks = maxFloat4 (peaks, maxFloat4 (absFloat4 (wl), absFloat4 (wr)));
    }
    float peak = 0.0f;
    for (int lane = 0; lane < 4; ++lane)
        peak = std::max (peak, peaks[lane]);
    for (; k < n; ++k)
    {
        const float wl = sanitiseSample (wetLeft[k]);
        const float wr = sanitiseSample (wetRight[k]);
        left[k] += mix * wl;
        right[k] += mix * wr;
        peak = std::max (peak, std::max (std::abs (wl), std::abs (wr)));
    }
    return peak;
}
} // namespace

float ScheduledZorp::edgeGain (int x) const noexcept
{
    return edgeFadeGain (start, end, ramp, x);
}

namespace
{
/** The index of a kind's parameter with this catalogue id, or -1. */
int paramIndex (ZorpKind kind, const char* id) noexcept
{
    const auto& spec = catalogueEntry (kind);
    // Both bounds matter: the index is later used on the fixed parameter arrays, which the
    // catalogue's count alone does not limit.
    for (int i = 0; i < spec.paramCount && i < maxEffectParams; ++i)
    {
        const char* name = spec.params[static_cast<std::size_t> (i)].id;
        if (name != nullptr && std::strcmp (name, id) == 0)
            return i;
    }
    return -1;
}
} // namespace

float zorpParam (const EffectBlock& block, const char* id, float fallback) noexcept
{
    const int i = paramIndex (block.kind, id);
    // The fallback stands in only for an id the kind does not have; a stored 0 is returned as 0.
    return i >= 0 ? block.params[static_cast<std::size_t> (i)] : fallback;
}

float ScheduledZorp::param (const char* id, float fallback) const noexcept
{
    const int i = paramIndex (kind, id);
    return i >= 0 ? params[static_cast<std::size_t> (i)] : fallback;
}

// Runs one block through the effect, at most renderBlockSize samples because the work and gain
// arrays are that long. In-place effects replace the signal by a blend, while tail effects work
// like a send and add their output to it.
void ScheduledZorp::run (float* left, float* right, int n, int position, bool inputOver, WorkBlock& work) noexcept
{
    if (effect == nullptr || retired || n <= 0)
        return;

    auto* const dryLeft = work.left.data();
    auto* const dryRight = work.right.data();
    std::array<float, renderBlockSize> gains;

    if (editClass == static_cast<std::uint8_t> (EditClass::inPlace))
    {
        // Processing begins at preStart so that the effect has already heard real signal when its
        // span opens. With preStart 24000, the block at 23552 is the first to run, as it ends at
        // 24064.
        if (! (position + n > preStart && position < end))
            return;

        std::copy (left, left + n, dryLeft);
        std::copy (right, right + n, dryRight);
        effect->process (left, right, n, position);

        edgeFadeGains (start, end, ramp, position, n, gains.data());
        blendInPlace (left, right, dryLeft, dryRight, gains.data(), mix, n);
        return;
    }

    if (editClass != static_cast<std::uint8_t> (EditClass::tail))
        return;

    // An effect that has had no input by the time its input is over has nothing to ring out.
    if (inputOver && ! started)
    {
        retired = true;
        return;
    }

    float peak = 0.0f;
    // There is no test against the end: later blocks must still reach the effect for its tail to
    // come out.
    if (position + n > start)
    {
        started = true;
        edgeFadeGains (start, end, ramp, position, n, gains.data());
        for (int k = 0; k < n; ++k)
        {
            // The edge fade shapes what goes into the effect, not what comes out, so the tail is
            // not cut off at the end of the span.
            dryLeft[k] = left[k] * gains[static_cast<std::size_t> (k)];
            dryRight[k] = right[k] * gains[static_cast<std::size_t> (k)];
        }
        effect->process (dryLeft, dryRight, n, position);
        peak = addTail (left, right, dryLeft, dryRight, mix, n);
    }

    if (inputOver)
    {
        // Both counts need an unbroken run of low blocks; one louder block sets them back to 0, so
        // a gap between echoes does not end the tail. With a hold of 1200 samples, blocks of 512
        // reach it on the third, at 1536.
        silentCount = peak < tailSilentPeak ? silentCount + n : 0;
        quietCount = peak * mix < tailQuietPeak ? quietCount + n : 0;
        if (silentCount >= effect->silenceHoldSamples())
            retired = true;
    }
    else
    {
        silentCount = 0;
        quietCount = 0;
    }
}

StageList buildStageList (const Treatment& treatment,
                          ZorpTarget target,
                          int blortIndex,
                          double windowStart,
                          double windowEnd,
                          const StageListSettings& settings)
{
    StageList list;
    list.sampleRate = settings.sampleRate;
    list.preRoll = settings.preRoll;
    list.tempo = settings.tempo;

    const double sr = settings.sampleRate;
    const std::int64_t P = settings.preRoll;

    // The stage is the outer loop, so entries come out sorted by stage and, within one, in the
    // Treatment's order. The run loops rely on this, since each entry processes what the earlier
    // ones left.
    for (int stage = 0; stage <= 4; ++stage)
    {
        for (const auto& block : treatment.effects)
        {
            if (! block.enabled || block.target != target)
                continue;
            if (catalogueEntry (block.kind).stage != stage)
                continue;
            if (target == ZorpTarget::blort && block.sound != blortIndex)
                continue;

            const double s = block.spansVocal ? 0.0 : block.start;
            const double e = block.spansVocal ? settings.vocalSeconds : block.end;
            const auto& spec = catalogueEntry (block.kind);

            ScheduledZorp entry;
            entry.kind = block.kind;
            entry.stage = spec.stage;
            entry.editClass = spec.editClass;
            entry.start = clampPosition (P + secondsToSamples (s, sr));
            entry.end = clampPosition (P + secondsToSamples (e, sr));
            entry.ramp = settings.ramp;
            entry.params = block.params;
            entry.amount = macroAdjustedAmount (block, settings.inputMacros, treatment.macros);
            // Taken without the pre-roll, so a stutter keeps its pattern when another block
            // changes the pre-roll.
            entry.seedBase = secondsToSamples (s, sr);
            if (block.kind == ZorpKind::reverse_swell)
            {
                // Kept in seconds and cut to the window; a start at or past the end means that no
                // swell is rendered.
                entry.swellStart = std::max (s, windowStart);
                entry.swellEnd = std::min (e, windowEnd);
            }
            entry.windowStart = clampPosition (P + secondsToSamples (windowStart, sr));
            entry.windowEnd = clampPosition (P + secondsToSamples (windowEnd, sr));
            // For these two kinds the amount acts only through the effect itself, which receives
            // it below; for the others it is also the wet level.
            entry.mix = (block.kind == ZorpKind::riser || block.kind == ZorpKind::beef) ? 1.0f : entry.amount;
            entry.preStart = static_cast<int> (entry.start - secondsToSamples (0.5, sr));
            entry.effect = makeBlockEffect (block, entry.amount, entry.start, entry.end, sr, settings.tempo);
            list.entries.push_back (std::move (entry));
        }
    }

    // Every effect runs over 16 silent blocks just before its pre-start, so that it starts
    // from the state it would have after silence.
    WorkBlock work;
    for (auto& entry : list.entries)
        warmUpEffect (entry, work);

    return list;
}

bool applyStageList (StageList& list,
                     std::vector<float>& left,
                     std::vector<float>& right,
                     const RenderControl& control,
                     bool withProgress)
{
    // The shorter channel sets the length, so neither is read past its end.
    const int length = static_cast<int> (std::min (left.size(), right.size()));
    WorkBlock work;

    for (int stage = 0; stage <= 3; ++stage)
    {
        const bool hasEffect = std::any_of (list.entries.begin(), list.entries.end(), [stage] (const ScheduledZorp& e) { return e.stage == stage && e.effect != nullptr; });
        if (hasEffect)
        {
            for (int off = 0; off < length; off += renderBlockSize)
            {
                if (control.cancelRequested())
                    return false;

                const int n = std::min (renderBlockSize, length - off);
                // The block that contains the end still counts as input: with an end at 1000, the
                // block at 512 is not over but the one at 1024 is.
                for (auto& entry : list.entries)
                    if (entry.stage == stage)
                        entry.run (left.data() + off, right.data() + off, n, off, off >= entry.end, work);

                // The four stages share the first half of the progress range. Halfway through
                // stage 2 this gives (0.5 + 2) * 0.125 = 0.3125.
                if (withProgress)
                    control.setProgress (static_cast<float> ((static_cast<double> (off) / length + stage) * 0.5 / 4.0));
            }
        }

        // Edits come after the stage's effects have covered the whole track, because they
        // rearrange samples and need them finished.
        for (const auto& entry : list.entries)
        {
            if (entry.stage != stage || entry.editClass != static_cast<std::uint8_t> (EditClass::timeEdit))
                continue;
            if (! applyEdit (entry, left, right, list.sampleRate, list.tempo, control.cancel))
                return false;
        }
    }

    const double sr = list.sampleRate;
    // Swells are made only now, so that they are built from the sound as stages 0 to 3 left it.
    for (auto& entry : list.entries)
    {
        if (entry.kind != ZorpKind::reverse_swell)
            continue;
        if (control.cancelRequested())
            return false;
        if (entry.swellStart < entry.swellEnd)
        {
            const auto from = clampPosition (list.preRoll + secondsToSamples (entry.swellStart, sr));
            const auto to = clampPosition (list.preRoll + secondsToSamples (entry.swellEnd, sr));
            entry.swell = renderRegionSwell (left, right, from, to, entry.amount, sr, entry.param ("mix", 0.85f),
                                             entry.param ("grain_ms", 400.0f) * 0.001f, entry.param ("damping", 0.35f),
                                             control.cancel);
            // The swell call returns a buffer and no success flag, so the cancel flag is read
            // again before its result is used.
            if (control.cancelRequested())
                return false;
            // The swell rings out of a reverb: keep its samples within the engine's limits.
            if (! sanitiseSwell (entry.swell, control.cancel))
                return false;
        }
    }

    return true;
}

// Works on a full block of renderBlockSize samples, at a position that may lie past the track.
// Returns true once each tail effect has retired or stayed quiet for its hold time; in-place
// effects and swells have no say in this.
bool runFinalStageBlock (StageList& list, float* left, float* right, int position, int trackLength, WorkBlock& work) noexcept
{
    bool prevRetired = true;
    bool allDone = true;

    for (auto& entry : list.entries)
    {
        if (entry.stage != 4 || entry.editClass == static_cast<std::uint8_t> (EditClass::timeEdit))
            continue;

        // Past the track's end an entry can still be fed by earlier tails in the chain, so its
        // input is over only when those have retired, or when its own span has ended.
        const bool inputOver = position >= entry.end || (position >= trackLength && prevRetired);
        entry.run (left, right, renderBlockSize, position, inputOver, work);

        if (entry.editClass == static_cast<std::uint8_t> (EditClass::tail))
        {
            prevRetired = prevRetired && entry.retired;
            allDone = allDone
                && (entry.effect == nullptr || entry.retired || entry.quietCount >= entry.effect->silenceHoldSamples());
        }
    }

    // Added after the effects have run, so stage 4 does not process the swells.
    for (const auto& entry : list.entries)
    {
        if (entry.kind != ZorpKind::reverse_swell || entry.swell.empty())
            continue;

        // The block's samples k with 0 <= position + k - offset < size.
        const std::int64_t first = static_cast<std::int64_t> (position) - entry.swell.offset;
        // With offset 1000, size 300 and position 512, first is -488 and k runs from 488 to 511.
        // In the next block first is 24 and k runs from 0 to 275. A block wholly outside the swell
        // gets from equal to to, and the loop does nothing.
        const auto from = static_cast<int> (std::clamp<std::int64_t> (-first, 0, renderBlockSize));
        const auto to = static_cast<int> (std::clamp<std::int64_t> (entry.swell.size() - first, from, renderBlockSize));
        const float* swellLeft = entry.swell.left.data();
        const float* swellRight = entry.swell.right.data();
        for (int k = from; k < to; ++k)
        {
            left[k] += swellLeft[first + k];
            right[k] += swellRight[first + k];
        }
    }

    return allDone;
}

} // namespace pk::drop
