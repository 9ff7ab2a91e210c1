#pragma once

// How the offline routines stay quick to cancel: every long loop runs in slices and reads the
// render's cancel flag before each one, so that a render stops within a few milliseconds of the
// flag wherever it is. Slicing a loop never changes what it computes.

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace pk::drop
{

/** Samples between two looks at the cancel flag: well under a millisecond of the slowest
    per-sample work (built-in synthesis), and few enough flag reads to cost nothing. */
inline constexpr std::int64_t cancelSliceSamples = 4096;

/** Whether a cancel flag is given and raised. */
inline bool cancelRaised (const std::atomic<bool>* cancel) noexcept
{
    return cancel != nullptr && cancel->load (std::memory_order_relaxed);
}

/** Calls body(from, to) for consecutive slices of [0, count), reading the cancel flag before
    each. Returns false, leaving the rest undone, when the flag is raised. */
template <typename Body>
bool forEachSlice (std::int64_t count, const std::atomic<bool>* cancel, Body&& body)
{
    for (std::int64_t from = 0; from < count; from += cancelSliceSamples)
    {
        if (cancelRaised (cancel))
            return false;
        body (from, std::min (count, from + cancelSliceSamples));
    }
    return true;
}

} // namespace pk::drop
