#pragma once

#include <atomic>
#include <vector>

namespace pk::drop
{

/** Tape-style resampling of one channel to `targetLength` samples: length and pitch change
    together. A shortening first passes a fourth-order Butterworth low-pass at 0.45·sr / ratio
    so that the raised pitch does not alias; the samples are read with a Catmull-Rom cubic and
    sanitised. The result is empty when targetLength < 1, all zeros for an empty source and
    an exact copy when the length does not change. The cancel flag (which may be null) is read
    in slices; once it is raised the result is unfinished (empty, or with its rest at 0), and
    the caller, which sees the flag raised, discards it. */
std::vector<float> resampleToLength (const std::vector<float>& source, int targetLength, double sampleRate,
                                     const std::atomic<bool>* cancel = nullptr);

} // namespace pk::drop
