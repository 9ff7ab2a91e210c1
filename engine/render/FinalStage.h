#pragma once

// The last two loops of an offline render: each Blort track's final stage rung out into the
// Blorts bus, and the final mix of the vocal, the bus and the send returns through the master
// limiter into the rendered drop.

#include "kernels/EchoDelay.h"
#include "kernels/LookaheadLimiter.h"
#include "kernels/StereoReverb.h"
#include "render/BlortPlacement.h"
#include "render/StageList.h"

#include <vector>

namespace pk::drop
{

/** The master output ceiling; the rendered drop is also clamped to it. */
inline constexpr float masterCeiling = 0.9661f;

/** The level below which a block counts as quiet when the loops decide the drop has ended. */
inline constexpr float quietLevel = 3.2e-4f;

/** The shared reverb and echo of the Blorts' sends. Their state runs on over the whole final
    loop. */
struct SendReturns
{
    StereoReverb reverb;
    EchoDelay echo;
    WorkBlock dry;
    WorkBlock work;
};

/** Adds one block of 512 samples of wet return of a send (silence outside its window) to the
    output block and raises `sendPeak` to the return's largest magnitude. */
void processSendReturn (int position,
                        const TrackWindow& send,
                        bool isReverb,
                        SendReturns& returns,
                        float* outLeft,
                        float* outRight,
                        float& sendPeak) noexcept;

/** Renders the final stage of one Blort track (after its stages 0 to 3), lets its tails ring out
    for at most `tailCap` samples past the track, and adds the result into the bus, lengthening
    it when needed. Returns false when it stopped on the cancel flag. */
bool runBlortTailLoop (StageList& list,
                       const BlortTrack& track,
                       BlortBus& bus,
                       int tailCap,
                       const RenderControl& control,
                       WorkBlock& work);

/** What the final mix loop reads besides the tracks. */
struct FinalMixSettings
{
    int trackLength = 0; // L
    int contentEnd = 0;  // C
    int target = 1;      // T
    int oneSecond = 1;   // llround(sr)
    int progressDenominator = 1;
    bool autoLength = true;
    bool blortsScheduled = false;
};

/** Mixes the vocal track with its final stage, the bus with its final stage and the send returns,
    limits the sum and writes it out until it holds T samples or, with automatic length, the drop
    has died away. The output is written over the vocal track, which the loop has always read
    beyond it (track samples from `trackLength` on read as 0): on return the vocal vectors hold
    the output. `returns` may be null when no Blort feeds a send. Returns false when it stopped on
    the cancel flag. */
bool runFinalMixLoop (StageList& vocalList,
                      std::vector<float>& vocalLeft,
                      std::vector<float>& vocalRight,
                      StageList& blortsList,
                      const BlortBus& bus,
                      SendReturns* returns,
                      LookaheadLimiter& limiter,
                      const FinalMixSettings& settings,
                      const RenderControl& control);

} // namespace pk::drop
