#pragma once

// Counts heap allocations and frees made by the current thread while a counter is active.
// The test programs interpose malloc and friends (AllocationCounter.cpp), so allocations made
// through operator new, JUCE's HeapBlock and the C library are all seen.

#include <cstddef>

namespace pk::test
{

struct AllocationCounts
{
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t largestBytes = 0; // the largest single request while the counter ran
};

/** Counts the current thread's allocations and frees from construction until destruction. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    AllocationCounts counts() const noexcept;

private:
    AllocationCounts start;
};

/** The current thread's totals since it started (only counted while a counter is active). */
AllocationCounts currentThreadCounts() noexcept;

} // namespace pk::test
