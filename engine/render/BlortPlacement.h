#pragma once

#include "render/RenderTracks.h"

#include <vector>

namespace pk::drop
{

/** The mix of every Blort without a track of its own, and the shared reverb and echo sends. */
struct BlortBus
{
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> reverbLeft; // allocated only when reverbUsed
    std::vector<float> reverbRight;
    std::vector<float> echoLeft; // allocated only when echoUsed
    std::vector<float> echoRight;
    bool reverbUsed = false;
    bool echoUsed = false;
};

/** Turns every scheduled Blort into stereo audio (synthesised or from its sample, fitted to its
    block, pitch-shifted, filtered, levelled, faded, narrowed or widened and panned) and adds it
    to its own track or to the bus, feeding the sends with the placed sound. `preRoll` and
    `trackLength` are in samples; the Blort tracks must already hold `trackLength` zeros.
    Returns false when it stopped on the cancel flag. */
bool placeBlorts (const std::vector<ScheduledBlort>& blorts,
                  int preRoll,
                  int trackLength,
                  double sampleRate,
                  const RenderInput& input,
                  BlortBus& bus);

/** The sound of one scheduled Blort after every per-Blort step and before it is mixed onto a
    track: N = llround((end - start)·sr) samples per channel (at least 1). Returns false when
    stopped by the cancel flag. Exposed so that tests can look at one Blort alone. */
bool renderPlacedBlort (const ScheduledBlort& blort,
                        double sampleRate,
                        const std::atomic<bool>* cancel,
                        std::vector<float>& left,
                        std::vector<float>& right);

} // namespace pk::drop
