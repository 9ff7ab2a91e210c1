#include "render/OfflineRenderer.h"

#include "document/TreatmentOps.h"
#include "kernels/DspBasics.h"
#include "kernels/LookaheadLimiter.h"
#include "render/BlortPlacement.h"
#include "render/FinalStage.h"
#include "render/RenderPlan.h"
#include "render/RenderTracks.h"
#include "render/StageList.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pk::drop
{
namespace
{

RenderedDrop cancelledResult()
{
    RenderedDrop result;
    result.cancelled = true;
    return result;
}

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

    RenderPlan plan = planRender (input, treatment);
    result.missingSamples = std::move (plan.missingSamples);

    const int n = plan.vocalSamples;
    const double V = plan.vocalSeconds;
    const std::int64_t P = plan.preRoll;
    const double lastEnd = plan.lastEnd;
    auto& scheduled = plan.blorts;
    auto& blortTracks = plan.blortTracks;
    const auto& blortsSpan = plan.blortsSpan;

    const std::int64_t contentSamples = plan.contentSamples;
    const std::int64_t trackSamples = plan.trackSamples;
    const std::int64_t tailCap = secondsToSamples (45.0, sr);

    // Every position of the render must fit an int: the tracks, the tails rung out past them
    // and the output. Far beyond any drop the loaders accept; such a render gives nothing.
    if (trackSamples + 2 * tailCap + secondsToSamples (4.0, sr) >= maxRenderSamples)
        return {};

    const int C = static_cast<int> (contentSamples);
    const int L = static_cast<int> (trackSamples);
    result.preRollSeconds = static_cast<double> (P) / sr;

    // The output target, and the output's expected length: the final mix writes the output over
    // the vocal track, which therefore keeps room for it from the start.
    const std::int64_t T = treatment.autoLength ? contentSamples + tailCap
                                                : std::max<std::int64_t> (1, secondsToSamples (treatment.lengthSeconds, sr));
    const std::int64_t expected = treatment.autoLength ? contentSamples + secondsToSamples (3.0, sr) : T;

    // The vocal track, sanitised on the way in.
    std::vector<float> vocalLeft, vocalRight;
    if (! (sizeTrack (vocalLeft, L, input.cancel, expected) && sizeTrack (vocalRight, L, input.cancel, expected)))
        return cancelledResult();
    {
        const float* right = input.right != nullptr ? input.right : input.left;
        const bool copied = forEachSlice (n, input.cancel, [&] (std::int64_t from, std::int64_t to) {
            for (auto i = static_cast<int> (from); i < static_cast<int> (to); ++i)
            {
                const auto t = static_cast<std::size_t> (P + i);
                vocalLeft[t] = sanitiseSample (input.left[i]);
                vocalRight[t] = sanitiseSample (right[i]);
            }
        });
        if (! copied)
            return cancelledResult();
    }

    // The Blort tracks' tails ring out into the bus, up to a tail cap past the track. The bus
    // keeps room for that (up to the track's own length again), so that a long bus is never
    // copied while it grows; a short one that outgrows its room is cheap to copy.
    BlortBus bus;
    std::unique_ptr<SendReturns> returns; // only when a Blort feeds a send: its reverb and echo allocate
    const std::int64_t busCapacity = blortTracks.empty() ? 0 : trackSamples + std::min (tailCap, trackSamples) + renderBlockSize;
    if (! placeBlorts (scheduled, static_cast<int> (P), L, sr, input, bus, busCapacity))
        return cancelledResult();

    if (bus.reverbUsed || bus.echoUsed)
        returns = std::make_unique<SendReturns>();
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

    // One Blort track at a time holds a whole track: sized, processed, rung out into the bus, freed.
    WorkBlock work;
    for (auto& track : blortTracks)
    {
        if (! sizeBlortTrack (track, L, input.cancel))
            return cancelledResult();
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

    if (! runFinalMixLoop (vocalList, vocalLeft, vocalRight, blortsList, bus, returns.get(), limiter, mix, control))
        return cancelledResult();
    result.left = std::move (vocalLeft);
    result.right = std::move (vocalRight);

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
