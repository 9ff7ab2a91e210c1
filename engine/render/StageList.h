#pragma once

// The Zorps of one track of an offline render, ordered by processing stage, and the runner
// that applies them: block effects block by block, the time edits on the whole track, the
// reverse swells, and the last stage block by block together with the final mix.

#include "effects/BlockEffect.h"
#include "kernels/ReverseSwell.h"
#include "render/RenderTracks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pk::drop
{

/** One Zorp of a stage list. Samples are track samples. */
struct ScheduledZorp
{
    ZorpKind kind = ZorpKind::polish;
    std::uint8_t stage = 0;
    std::uint8_t editClass = 0; // an EditClass value
    int start = 0;              // first sample of the block
    int end = 0;                // end sample (exclusive)
    int ramp = 1;               // edge ramp length
    std::array<float, maxEffectParams> params {};
    float amount = 0.0f; // macro-adjusted amount
    float mix = 0.0f;    // the amount, but 1 for "riser" and "beef"
    int preStart = 0;    // where an in-place effect starts to run
    int silentCount = 0; // tail samples since the input ended with wet peak below 1e-7
    int quietCount = 0;  // ... with mixed wet peak below 3.2e-4
    bool started = false;
    bool retired = false;
    std::int64_t seedBase = 0; // the block start in samples on the drop timeline
    double swellStart = 0.0;   // "reverse_swell": the block clipped to the window, seconds
    double swellEnd = 0.0;
    int windowStart = 0; // the list's window in track samples
    int windowEnd = 0;
    ReverseSwellBuffer swell;
    std::unique_ptr<BlockEffect> effect;

    /** Edge gain at track sample x: rises linearly over the first `ramp` samples of the block
        and falls over the last; 0 outside. */
    float edgeGain (int x) const noexcept;

    /** The value of the parameter with this catalogue id, or `fallback` when the kind has none. */
    float param (const char* id, float fallback = 0.0f) const noexcept;

    /** Processes n ≤ 512 samples of a track at track sample `position` in place: an in-place
        effect blended by the edge gain and the mix, or a tail added by the mix. */
    void run (float* left, float* right, int n, int position, bool inputOver, WorkBlock& work) noexcept;
};

/** The stage list of one track and the render quantities its edits need. */
struct StageList
{
    std::vector<ScheduledZorp> entries;
    double sampleRate = 48000.0;
    int preRoll = 0;
    float tempo = 120.0f;

    bool empty() const noexcept { return entries.empty(); }
};

/** The render quantities a stage list is built from. */
struct StageListSettings
{
    double vocalSeconds = 0.0; // V
    int preRoll = 0;           // P
    double sampleRate = 48000.0;
    int ramp = 1; // R
    std::array<float, numMacros> inputMacros {};
    float tempo = 120.0f;
};

/** The enabled Zorps of the sanitised Treatment aimed at one track, sorted by stage (Treatment
    order within a stage), with their block effects made and warmed up. `blortIndex` is only
    read for the target "blort"; the window is in seconds on the drop timeline. */
StageList buildStageList (const Treatment& treatment,
                          ZorpTarget target,
                          int blortIndex,
                          double windowStart,
                          double windowEnd,
                          const StageListSettings& settings);

/** Runs an entry's effect over 16 blocks of silence just before min(start, preStart), output
    thrown away, so that it starts from the state it would have after silence. */
void warmUpEffect (ScheduledZorp& entry, WorkBlock& work) noexcept;

/** Runs stages 0 to 3 over the whole track in place, then renders the reverse swells from the
    result. Writes the render's progress for the vocal (`withProgress`). Returns false when it
    stopped on the cancel flag. */
bool applyStageList (StageList& list,
                     std::vector<float>& left,
                     std::vector<float>& right,
                     const RenderControl& control,
                     bool withProgress);

/** Runs the stage-4 entries and adds the swells on one block of 512 samples at `position`;
    returns whether every tail of the list is done. */
bool runFinalStageBlock (StageList& list, float* left, float* right, int position, int trackLength, WorkBlock& work) noexcept;

/** The value of a Zorp's parameter with this catalogue id, or `fallback` when its kind has none. */
float zorpParam (const EffectBlock& block, const char* id, float fallback = 0.0f) noexcept;

/** The stutter seed of a Zorp: its "seed" parameter mixed with its block start. */
std::uint32_t stutterSeed (float seedParam, std::int64_t seedBase) noexcept;

} // namespace pk::drop
