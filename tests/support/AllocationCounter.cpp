#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
[[maybe_unused]] thread_local int activeCounters = 0;
thread_local pk::test::AllocationCounts totals;

inline void countAllocation (std::size_t bytes) noexcept
{
    if (activeCounters > 0)
    {
        ++totals.allocations;
        if (bytes > totals.largestBytes)
            totals.largestBytes = bytes;
    }
}

inline void countFree (void* p) noexcept
{
    if (p != nullptr && activeCounters > 0)
        ++totals.frees;
}
}

// The sanitizers intercept the allocator themselves; under them nothing is counted.
#if ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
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
    if (start.largestBytes > totals.largestBytes)
        totals.largestBytes = start.largestBytes;
}

AllocationCounts ScopedAllocationCounter::counts() const noexcept
{
    return { totals.allocations - start.allocations, totals.frees - start.frees, totals.largestBytes };
}

AllocationCounts currentThreadCounts() noexcept
{
    return totals;
}

} // namespace pk::test
