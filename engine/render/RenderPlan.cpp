#include "render/RenderPlan.h"

#include "document/TreatmentOps.h"
#include "kernels/ReverseSwell.h"
#include "render/StageList.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{
namespace
{

/** How far before the vocal and after its end a Blort may start, and how long a Blort without a
    length of its own may last, in seconds. */
constexpr double blortReachSeconds = 60.0;

bool hasZorpOnBlort (const Treatment& treatment, int index)
{
    return std::any_of (treatment.effects.begin(), treatment.effects.end(), [index] (const EffectBlock& z) { return z.enabled && z.target == ZorpTarget::blort && z.sound == index; });
}

void noteMissing (std::vector<std::string>& missing, const std::string& path)
{
    if (std::find (missing.begin(), missing.end(), path) == missing.end())
        missing.push_back (path);
}

} // namespace

RenderPlan planRender (const RenderInput& input, const Treatment& treatment)
{
    RenderPlan plan;
    const double sr = input.sampleRate;
    plan.sampleRate = sr;
    plan.vocalSamples = input.left != nullptr && input.numSamples >= 1 ? input.numSamples : 0;
    const double V = plan.vocalSamples / sr;
    plan.vocalSeconds = V;

    // Which Blorts play, and for how long.
    auto& scheduled = plan.blorts;
    scheduled.reserve (treatment.sounds.size());
    double lastEnd = 0.0;
    double earliest = 0.0;
    double contentEnd = V;

    for (std::size_t i = 0; i < treatment.sounds.size(); ++i)
    {
        const SoundBlock& blort = treatment.sounds[i];
        if (! blort.enabled)
            continue;

        const double s = blort.start;
        if (s < -blortReachSeconds || s > V + blortReachSeconds)
            continue;

        const StereoBuffer* sample = nullptr;
        double naturalEnd = s + blortReachSeconds;
        if (blort.kind == BlortKind::sample)
        {
            if (input.sampleProvider)
                sample = input.sampleProvider (blort.samplePath);

            if (sample == nullptr || sample->left.empty())
            {
                noteMissing (plan.missingSamples, blort.samplePath);
                continue;
            }

            // A stretched sample may fill its block; a cut one ends with its sound.
            if (! (blort.stretch != StretchMode::cut && blort.naturalSeconds > 0.0))
                naturalEnd = s + static_cast<double> (sample->left.size()) / sr;
        }

        const double e = std::min (naturalEnd, blort.end);
        scheduled.push_back ({ &blort, sample, s, e, static_cast<int> (i), nullptr });
        lastEnd = std::max (lastEnd, e);
        earliest = std::min (earliest, s);
        contentEnd = std::max (contentEnd, e);
    }

    // The Zorps' ends count for the automatic length; a riser's sweep extends the content.
    for (const auto& zorp : treatment.effects)
    {
        if (! zorp.enabled)
            continue;

        if (! zorp.spansVocal)
            lastEnd = std::max (lastEnd, std::clamp (zorp.end, -blortReachSeconds, V + blortReachSeconds));

        if (zorp.kind == ZorpKind::riser)
        {
            const double s = zorp.spansVocal ? 0.0 : zorp.start;
            const double e = zorp.spansVocal ? V : zorp.end;
            const double sweepParam = zorpParam (zorp, "sweep_s", 0.0f);
            const double sweep = sweepParam > 0.0 ? sweepParam : 0.92 * std::max (e - s, 0.0);
            const double sweepEnd = std::clamp (std::min (s + sweep, e), -blortReachSeconds, V + blortReachSeconds);
            contentEnd = std::max (contentEnd, sweepEnd);
        }
    }

    for (const auto& b : scheduled)
    {
        if (! plan.blortsSpan)
            plan.blortsSpan = RenderSpan { b.start, b.end };
        plan.blortsSpan->start = std::min (plan.blortsSpan->start, b.start);
        plan.blortsSpan->end = std::max (plan.blortsSpan->end, b.end);
    }

    // Own tracks for the Blorts that have Zorps on them, reserved first so that the scheduled
    // Blorts can point into the vector. Zorps on a Blort that does not play get no track.
    plan.blortTracks.reserve (scheduled.size());
    for (auto& b : scheduled)
    {
        if (! hasZorpOnBlort (treatment, b.index))
            continue;
        plan.blortTracks.push_back ({ b.index, b.start, b.end, {}, {}, {} });
        b.track = &plan.blortTracks.back();
    }

    // The pre-roll: room for the earliest Blort and for every reverse swell's rise.
    std::int64_t P = secondsToSamples (-earliest, sr);
    for (const auto& zorp : treatment.effects)
    {
        if (! zorp.enabled || zorp.kind != ZorpKind::reverse_swell)
            continue;

        RenderSpan window { 0.0, V };
        if (zorp.target == ZorpTarget::blort)
        {
            const auto it = std::find_if (scheduled.begin(), scheduled.end(), [&] (const ScheduledBlort& b) { return b.index == zorp.sound; });
            if (it == scheduled.end())
                continue;
            window = { it->start, it->end };
        }
        else if (zorp.target == ZorpTarget::blorts)
        {
            if (! plan.blortsSpan)
                continue;
            window = *plan.blortsSpan;
        }

        const RenderSpan own = zorp.spansVocal ? RenderSpan { 0.0, V } : RenderSpan { zorp.start, zorp.end };
        const double lo = std::max (own.start, window.start);
        if (! (lo < std::min (own.end, window.end)))
            continue;

        const float amount = macroAdjustedAmount (zorp, input.macros, treatment.macros);
        const int lead = swellLeadSamples (amount, sr, zorpParam (zorp, "grain_ms", 400.0f) * 0.001f);
        P = std::max (P, lead - secondsToSamples (lo, sr));
    }

    plan.lastEnd = lastEnd;
    plan.earliest = earliest;
    plan.contentEnd = contentEnd;
    plan.preRoll = P;
    plan.contentSamples = secondsToSamples (contentEnd, sr) + P;
    plan.trackSamples = plan.contentSamples + secondsToSamples (0.25, sr);
    return plan;
}

} // namespace pk::drop
