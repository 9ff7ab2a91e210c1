#pragma once

// Denormal numbers flushed to zero for the life of a scope, the way the renderer's callers run it
// (the processor uses JUCE's ScopedNoDenormals, which sets the same bits): the FTZ and DAZ bits of
// x86's MXCSR. The previous mode comes back when the scope ends. Elsewhere it does nothing.

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define PK_FLUSH_TO_ZERO_MXCSR 1
#endif

namespace pk::drop
{

class ScopedFlushToZero
{
public:
#if PK_FLUSH_TO_ZERO_MXCSR
    ScopedFlushToZero() noexcept : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | 0x8040u);
    }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }
#else
    ScopedFlushToZero() noexcept = default;
#endif

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
#if PK_FLUSH_TO_ZERO_MXCSR
    unsigned int saved;
#endif
};

} // namespace pk::drop
