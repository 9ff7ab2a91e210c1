#pragma once

// Counts heap allocations and frees made by the current thread while a counter is active.
// The test programs interpose malloc and friends (AllocationCounter.cpp), so allocations made
// through operator new, JUCE's HeapBlock and the C library are all seen. Under a sanitizer that
// supplies the allocator itself nothing can be counted: every "allocates nothing" test starts
// with PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED(), so that it is skipped, with the reason, there
// instead of passing without having looked.

#include "SanitizerBuild.h"

#include <cstddef>

namespace pk::test
{

struct AllocationCounts
{
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t largestBytes = 0; // the largest single request while the counter ran
    std::size_t totalBytes = 0;   // every request's size added up (at least the most ever held)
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

/** Whether this program counts allocations: the build leaves the allocator to the test
    program, and a malloc and free made under a counter were both seen. */
bool allocationsAreCounted() noexcept;

/** Why allocations are not counted, for a skipped test's message; "" when they are. */
const char* whyAllocationsAreNotCounted() noexcept;

} // namespace pk::test

/** Skips the current test, with the reason, when this program cannot count allocations. Use it
    at the start of a test's body (it returns from the function it is in). */
#define PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED()                       \
    do                                                                 \
    {                                                                  \
        if (! ::pk::test::allocationsAreCounted())                     \
            GTEST_SKIP() << ::pk::test::whyAllocationsAreNotCounted(); \
    } while (false)
