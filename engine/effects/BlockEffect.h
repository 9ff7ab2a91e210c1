#pragma once

#include "document/DropRecords.h"

#include <memory>

namespace pk::drop
{

/** One Zorp effect instance, configured once by its constructor for one sample rate,
    one tempo and one place on a timeline. `process` works in place on blocks of at most
    512 samples and never allocates, locks or throws. */
class BlockEffect
{
public:
    virtual ~BlockEffect() = default;

    /** Processes `numSamples` (0..512) samples in place; `position` is the timeline sample
        of the first one. */
    virtual void process (float* left, float* right, int numSamples, int position) noexcept = 0;

    /** How many consecutive silent output samples a tail effect needs, once its input is
        over, before a renderer may stop running it. */
    virtual int silenceHoldSamples() const noexcept { return 0; }
};

/** Makes the effect for a Zorp, or null for the kinds the offline renderer applies itself
    ("stutter", "tape_stop", "reverse_swell", "reverse", "rewind", "scratch") and for a kind
    beyond the last. `amount` is already offset by the macros; the block range is the block's
    first sample and its end sample (exclusive) on the processed track's timeline. */
std::unique_ptr<BlockEffect> makeBlockEffect (const EffectBlock& block,
                                              float amount,
                                              int firstSample,
                                              int endSample,
                                              double sampleRate,
                                              float tempo);

} // namespace pk::drop
