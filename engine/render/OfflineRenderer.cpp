#include "render/OfflineRenderer.h"

#include "document/TreatmentOps.h"
#include "kernels/DspBasics.h"
#include "kernels/LookaheadLimiter.h"
#include "kernels/ReverseSwell.h"
#include "render/BlortPlacement.h"
#include "render/FinalStage.h"
#include "render/RenderTracks.h"
#include "render/StageList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace pk::drop
{
namespace
{

/** How far before the vocal and after its end a Blort may start, in seconds. */
constexpr double blortReachSeconds = 60.0;

RenderedDrop cancelledResult()
{
    RenderedDrop result;
    result.cancelled = true;
    return result;
}

struct Span
{
    double start = 0.0;
    double end = 0.0;
};

/** Multiplies the last m samples by a straight line down to 0 at the final sample. */
void fadeOutEnd (std::vector<float>& left, std::vector<float>& right, std::int64_t m)
{
    const auto length = static_cast<std::int64_t> (left.size());
    m = std::min (m, length);
    if (m <= 0)
        return;
    if (m == 1)
    {
        left.back() = 0.0f;
        right.back() = 0.0f;
        return;
    }
    for (std::int64_t k = 0; k < m; ++k)
    {
        const auto gain = static_cast<float> (static_cast<double> (m - 1 - k) / static_cast<double> (m - 1));
        const auto t = static_cast<std::size_t> (length - m + k);
        left[t] *= gain;
        right[t] *= gain;
    }
}

/** The automatic end: 50 ms after the later of the last block end and the last audible sample. */
void cutAutomaticLength (std::vector<float>& left, std::vector<float>& right, std::int64_t preRoll, double lastEnd, double sr)
{
    std::int64_t lastAudible = -1;
    for (std::int64_t i = static_cast<std::int64_t> (left.size()) - 1; i >= 0; --i)
    {
        const auto t = static_cast<std::size_t> (i);
        if (std::abs (left[t]) > 1.0e-4f || std::abs (right[t]) > 1.0e-4f)
        {
            lastAudible = i;
            break;
        }
    }

    std::int64_t cut = std::max (preRoll + secondsToSamples (lastEnd, sr), lastAudible + 1) + secondsToSamples (0.05, sr);
    cut = std::min (cut, static_cast<std::int64_t> (left.size()));
    const auto length = static_cast<std::size_t> (std::max<std::int64_t> (1, cut));
    left.resize (length, 0.0f);
    right.resize (length, 0.0f);
    fadeOutEnd (left, right, secondsToSamples (0.02, sr));
}

bool hasZorpOnBlort (const Treatment& treatment, int index)
{
    return std::any_of (treatment.effects.begin(), treatment.effects.end(), [index] (const EffectBlock& z)
                        { return z.enabled && z.target == ZorpTarget::blort && z.sound == index; });
}

} // namespace

RenderedDrop renderDrop (const RenderInput& input)
{
    RenderedDrop result;

    const double sr = input.sampleRate;
    if (! std::isfinite (sr) || sr < 1000.0 || sr > 1000000.0)
        return result;

    const RenderControl control { input.cancel, input.progress };
    if (control.cancelRequested())
        return cancelledResult();

    Treatment treatment = input.treatment != nullptr ? *input.treatment : Treatment {};
    sanitiseTreatment (treatment);

    const int n = input.left != nullptr && input.numSamples >= 1 ? input.numSamples : 0;
    const double V = n / sr;

    // Which Blorts play, and for how long.
    std::vector<ScheduledBlort> scheduled;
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
                auto& missing = result.missingSamples;
                if (std::find (missing.begin(), missing.end(), blort.samplePath) == missing.end())
                    missing.push_back (blort.samplePath);
                continue;
            }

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

    std::optional<Span> blortsSpan;
    for (const auto& b : scheduled)
    {
        if (! blortsSpan)
            blortsSpan = Span { b.start, b.end };
        blortsSpan->start = std::min (blortsSpan->start, b.start);
        blortsSpan->end = std::max (blortsSpan->end, b.end);
    }

    // Own tracks for the Blorts that have Zorps on them. Reserved first so that the scheduled
    // Blorts can point into the vector.
    std::vector<BlortTrack> blortTracks;
    blortTracks.reserve (scheduled.size());
    for (auto& b : scheduled)
    {
        if (! hasZorpOnBlort (treatment, b.index))
            continue;
        blortTracks.push_back ({ b.index, b.start, b.end, {}, {} });
        b.track = &blortTracks.back();
    }

    // The pre-roll: room for the earliest Blort and for every reverse swell's rise.
    std::int64_t P = secondsToSamples (-earliest, sr);
    for (const auto& zorp : treatment.effects)
    {
        if (! zorp.enabled || zorp.kind != ZorpKind::reverse_swell)
            continue;

        Span window { 0.0, V };
        if (zorp.target == ZorpTarget::blort)
        {
            const auto it = std::find_if (scheduled.begin(), scheduled.end(), [&] (const ScheduledBlort& b) { return b.index == zorp.sound; });
            if (it == scheduled.end())
                continue;
            window = { it->start, it->end };
        }
        else if (zorp.target == ZorpTarget::blorts)
        {
            if (! blortsSpan)
                continue;
            window = *blortsSpan;
        }

        const Span own = zorp.spansVocal ? Span { 0.0, V } : Span { zorp.start, zorp.end };
        const double lo = std::max (own.start, window.start);
        if (! (lo < std::min (own.end, window.end)))
            continue;

        const float amount = macroAdjustedAmount (zorp, input.macros, treatment.macros);
        const int lead = swellLeadSamples (amount, sr, zorpParam (zorp, "grain_ms", 400.0f) * 0.001f);
        P = std::max (P, lead - secondsToSamples (lo, sr));
    }

    const std::int64_t contentSamples = secondsToSamples (contentEnd, sr) + P;
    const std::int64_t trackSamples = contentSamples + secondsToSamples (0.25, sr);
    const std::int64_t tailCap = secondsToSamples (45.0, sr);

    // Every position of the render must fit an int: the tracks, the tails rung out past them
    // and the output. Far beyond any drop the loaders accept; such a render gives nothing.
    if (trackSamples + 2 * tailCap + secondsToSamples (4.0, sr) >= maxRenderSamples)
        return {};

    const int C = static_cast<int> (contentSamples);
    const int L = static_cast<int> (trackSamples);
    result.preRollSeconds = static_cast<double> (P) / sr;

    // The vocal track, sanitised on the way in.
    std::vector<float> vocalLeft (static_cast<std::size_t> (L), 0.0f);
    std::vector<float> vocalRight (static_cast<std::size_t> (L), 0.0f);
    {
        const float* right = input.right != nullptr ? input.right : input.left;
        for (int i = 0; i < n; ++i)
        {
            const auto t = static_cast<std::size_t> (P + i);
            vocalLeft[t] = sanitiseSample (input.left[i]);
            vocalRight[t] = sanitiseSample (right[i]);
        }
    }

    BlortBus bus;
    auto returns = std::make_unique<SendReturns>();
    for (auto& track : blortTracks)
    {
        track.left.assign (static_cast<std::size_t> (L), 0.0f);
        track.right.assign (static_cast<std::size_t> (L), 0.0f);
    }

    if (! placeBlorts (scheduled, static_cast<int> (P), L, sr, input, bus))
        return cancelledResult();

    if (bus.reverbUsed)
        returns->reverb.prepare (sr);
    if (bus.echoUsed)
        returns->echo.prepare (sr);

    const std::int64_t rampSamples = secondsToSamples (0.008, sr);
    const StageListSettings settings { V, static_cast<int> (P), sr, rampSamples < 2 ? 1 : static_cast<int> (rampSamples),
                                       input.macros, input.tempoBpm };

    StageList vocalList = buildStageList (treatment, ZorpTarget::vocal, -1, 0.0, V, settings);
    StageList blortsList;
    if (blortsSpan)
        blortsList = buildStageList (treatment, ZorpTarget::blorts, -1, blortsSpan->start, blortsSpan->end, settings);

    if (! applyStageList (vocalList, vocalLeft, vocalRight, control, true))
        return cancelledResult();

    LookaheadLimiter limiter;
    limiter.prepare (sr);

    const std::int64_t T = treatment.autoLength ? contentSamples + tailCap
                                                : std::max<std::int64_t> (1, secondsToSamples (treatment.lengthSeconds, sr));
    const std::int64_t expected = treatment.autoLength ? contentSamples + secondsToSamples (3.0, sr) : T;
    result.left.reserve (static_cast<std::size_t> (expected));
    result.right.reserve (static_cast<std::size_t> (expected));

    WorkBlock work;
    for (auto& track : blortTracks)
    {
        StageList list = buildStageList (treatment, ZorpTarget::blort, track.index, track.start, track.end, settings);
        if (! applyStageList (list, track.left, track.right, control, false))
            return cancelledResult();
        if (! runBlortTailLoop (list, track, bus, static_cast<int> (tailCap), control, work))
            return cancelledResult();

        // The track now lives on in the bus.
        std::vector<float>().swap (track.left);
        std::vector<float>().swap (track.right);
    }

    if (! blortsList.empty() && ! applyStageList (blortsList, bus.left, bus.right, control, false))
        return cancelledResult();

    FinalMixSettings mix;
    mix.trackLength = L;
    mix.contentEnd = C;
    mix.target = static_cast<int> (T);
    mix.oneSecond = static_cast<int> (secondsToSamples (1.0, sr));
    mix.progressDenominator = static_cast<int> (expected);
    mix.autoLength = treatment.autoLength;
    mix.blortsScheduled = ! scheduled.empty();

    if (! runFinalMixLoop (vocalList, vocalLeft, vocalRight, blortsList, bus, *returns, limiter, mix, control,
                           result.left, result.right))
        return cancelledResult();

    if (treatment.autoLength)
    {
        cutAutomaticLength (result.left, result.right, P, lastEnd, sr);
    }
    else
    {
        result.left.resize (static_cast<std::size_t> (T), 0.0f);
        result.right.resize (static_cast<std::size_t> (T), 0.0f);
        fadeOutEnd (result.left, result.right, secondsToSamples (0.05, sr));
    }

    control.setProgress (1.0f);
    return result;
}

} // namespace pk::drop
