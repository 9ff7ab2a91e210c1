#pragma once

#include <vector>

namespace pk::drop
{

/** Tape-style resampling of one channel to `targetLength` samples: length and pitch change
    together. A shortening first passes a fourth-order Butterworth low-pass at 0.45·sr / ratio
    so that the raised pitch does not alias; the samples are read with a Catmull-Rom cubic and
    sanitised. The result is empty when targetLength < 1, all zeros for an empty source and
    an exact copy when the length does not change. */
std::vector<float> resampleToLength (const std::vector<float>& source, int targetLength, double sampleRate);

} // namespace pk::drop
