/*
 * Replaces the C allocation functions for the whole program, adds each request to per-thread
 * totals while a counter is alive on that thread, and passes the call on to glibc. A
 * ScopedAllocationCounter copies the totals when it is made and reports the difference, so
 * counters can be nested. A probe, run once, finds out whether calls really arrive here, and its
 * answer decides whether tests that rely on the counts are skipped.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// A depth rather than a flag, so the end of an inner counter does not stop the outer one.
thread_local int activeCounters = 0;
thread_local pk::test::AllocationCounts totals;
} // namespace

// The sanitizers intercept the allocator themselves; under them nothing is counted.
#if ! defined(PK_TEST_SANITIZED_ALLOCATOR)
extern "C"
{
    // glibc's own entry points. The replacements below must call these, since calling malloc or
    // free by name would lead back into themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
// Runs inside malloc, so it must not allocate. It is called before the request is served, so a
// request that fails is counted too.
inline void countAllocation (std::size_t bytes) noexcept
{
    if (activeCounters > 0)
    {
        ++totals.allocations;
        totals.totalBytes += bytes;
        if (bytes > totals.largestBytes)
            totals.largestBytes = bytes;
    }
}

// Freeing null does nothing and is left out, so frees can be compared with allocations.
inline void countFree (void* p) noexcept
{
    if (p != nullptr && activeCounters > 0)
        ++totals.frees;
}
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        countAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        countAllocation (n * size);
        return __libc_calloc (n, size);
    }

    // Counts as one allocation of the full new size and no free: growing 16 bytes to 32 adds 32 to
    // totalBytes.
    void* realloc (void* p, std::size_t size)
    {
        countAllocation (size);
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        countFree (p);
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }

    // Reports failure through its return value and leaves *out untouched then, as callers of this
    // function expect.
    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        countAllocation (size);
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}
#endif

namespace pk::test
{

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
{
    ++activeCounters;
    start = totals;
    totals.largestBytes = 0; // measured afresh; the outer value comes back at the end
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    --activeCounters;
    // Restores the outer maximum if it was larger: outer 100 and inner 40 gives 100, while inner
    // 200 stays, because the outer counter was running as well.
    if (start.largestBytes > totals.largestBytes)
        totals.largestBytes = start.largestBytes;
}

// The running sums need the start values subtracted; largestBytes does not, because the
// constructor set it to zero.
AllocationCounts ScopedAllocationCounter::counts() const noexcept
{
    return { totals.allocations - start.allocations, totals.frees - start.frees, totals.largestBytes,
             totals.totalBytes - start.totalBytes };
}

AllocationCounts currentThreadCounts() noexcept
{
    return totals;
}

namespace
{
/** A malloc and a free made under a counter, through a pointer the compiler cannot see
    through, so that neither call can be left out. */
bool counterSeesTheAllocator() noexcept
{
    void* (*volatile allocate) (std::size_t) = std::malloc;
    const ScopedAllocationCounter counter;
    std::free (allocate (24));
    const auto seen = counter.counts();
    return seen.allocations == 1 && seen.frees == 1;
}

const std::string& reasonNotCounted()
{
    // Worked out on the first call and then kept. Building the text may allocate, so ask before
    // making a counter of your own.
    static const std::string reason = [] {
        // Tested before the probe, so that the message names the sanitizer instead of blaming
        // another allocator.
        if (sanitizerOwnsTheAllocator)
            return std::string ("allocations are not counted under the sanitizer (") + sanitizerName
                + "): it supplies malloc and free itself";
        if (! counterSeesTheAllocator())
            return std::string ("allocations are not counted: another allocator stands in front of this program's malloc");
        return std::string();
    }();
    return reason;
}
} // namespace

bool allocationsAreCounted() noexcept
{
    return reasonNotCounted().empty();
}

const char* whyAllocationsAreNotCounted() noexcept
{
    // The pointer stays valid because the string is static.
    return reasonNotCounted().c_str();
}

} // namespace pk::test
