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
    TrackWindow reverb; // the reverb send over the Blorts that use it, allocated only when reverbUsed
    TrackWindow echo;   // the echo send likewise, only when echoUsed
    bool reverbUsed = false;
    bool echoUsed = false;
};

/** Turns every scheduled Blort into stereo audio (synthesised or from its sample, fitted to its
    block, pitch-shifted, filtered, levelled, faded, narrowed or widened and panned) and adds it
    to the bus, or keeps it in its own track's `placed` window (see sizeBlortTrack), feeding the
    sends with the placed sound. `preRoll` and `trackLength` are in samples; samples outside the
    track are dropped. The sends only span the Blorts that feed them. The bus keeps room for
    `busCapacity` samples, so that the Blort tracks' tails can lengthen it without a copy.
    Returns false when it stopped on the cancel flag. */
bool placeBlorts (const std::vector<ScheduledBlort>& blorts,
                  int preRoll,
                  int trackLength,
                  double sampleRate,
                  const RenderInput& input,
                  BlortBus& bus,
                  std::int64_t busCapacity = 0);

/** Gives a Blort track `trackLength` zeros per channel and adds its placed sound onto them (as
    placement adds a Blort onto the bus), then frees the placed window. False when the cancel
    flag stopped it. */
bool sizeBlortTrack (BlortTrack& track, int trackLength, const std::atomic<bool>* cancel);

/** The sound of one scheduled Blort after every per-Blort step and before it is mixed onto a
    track: N = llround((end - start)·sr) samples per channel (at least 1). Returns false when
    stopped by the cancel flag. Exposed so that tests can look at one Blort alone. */
bool renderPlacedBlort (const ScheduledBlort& blort,
                        double sampleRate,
                        const std::atomic<bool>* cancel,
                        std::vector<float>& left,
                        std::vector<float>& right);

} // namespace pk::drop
