#pragma once

#include "document/DropRecords.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace pk::drop
{

/** The noise seed of a built-in Blort's channel (0 left, 1 right), before the generator's eight
    warm-up steps. Different for every kind and channel, so each sound has its own width. */
std::uint32_t blortNoiseSeed (BlortKind kind, int channel) noexcept;

/** Synthesises a built-in Blort: max(1, llround(sampleRate·seconds)) samples per channel,
    deterministic for a kind, length and rate. Kinds 0 to 6 are normalised to a peak of 0.85,
    end in a 5 ms fade-out to exactly 0 and are sanitised; "sample" gives silence. Reads the
    cancel flag (which may be null) in slices and returns false, the sound unfinished, when it
    is raised. */
bool synthesiseBlort (BlortKind kind, double seconds, double sampleRate,
                      std::vector<float>& left, std::vector<float>& right,
                      const std::atomic<bool>* cancel = nullptr);

/** The same sounds made with the C library's sin, cos, tan and exp in place of the quicker
    forms synthesiseBlort uses (kernels/FastMath.h): the reference that tests hold it to. */
bool synthesiseBlortWithLibraryMath (BlortKind kind, double seconds, double sampleRate,
                                     std::vector<float>& left, std::vector<float>& right);

} // namespace pk::drop
