// The allocation counter that the "allocates nothing" tests rely on: it sees what operator new
// and the C library allocate on this thread, and only while it runs; where it cannot count, it
// says so, and those tests are skipped with its reason.

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST (AllocationCounter, GivesAReasonExactlyWhenItCannotCount)
{
    const std::string reason = pk::test::whyAllocationsAreNotCounted();
    EXPECT_EQ (pk::test::allocationsAreCounted(), reason.empty()) << reason;
    if (pk::test::sanitizerOwnsTheAllocator)
    {
        EXPECT_FALSE (pk::test::allocationsAreCounted());
    }
}

TEST (AllocationCounter, SeesNewMallocAndTheirFrees)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    const pk::test::ScopedAllocationCounter counter;
    {
        auto vector = std::make_unique<std::vector<int>> (1000, 7);
        void* (*volatile allocate) (std::size_t) = std::malloc;
        std::free (allocate (100));
        EXPECT_EQ ((*vector)[999], 7);
    }
    EXPECT_EQ (counter.counts().allocations, 3u);
    EXPECT_EQ (counter.counts().frees, 3u);
}

TEST (AllocationCounter, CountsOnlyItsOwnThreadAndOnlyWhileItRuns)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    const auto before = pk::test::currentThreadCounts();
    std::free (std::malloc (64)); // no counter: not counted
    EXPECT_EQ (pk::test::currentThreadCounts().allocations, before.allocations);

    // The other thread is started before the counter (starting one allocates here) and
    // allocates while the counter runs.
    std::atomic<bool> go { false }, done { false };
    std::thread other ([&] {
        while (! go.load())
            std::this_thread::yield();
        std::free (std::malloc (64));
        done = true;
    });
    pk::test::AllocationCounts counted;
    {
        const pk::test::ScopedAllocationCounter counter;
        go = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        counted = counter.counts();
    }
    other.join();
    EXPECT_TRUE (done.load());
    EXPECT_EQ (counted.allocations, 0u) << "another thread's allocation was counted";
}

} // namespace
