#pragma once

// Four floats (or two doubles) in one SSE register, for kernels that run several independent
// filters side by side (the two channels, the chains of a Hilbert pair, bands of a filter bank). Every lane does exactly the
// arithmetic the scalar code would, in the same order, so the results are bit for bit those
// of the scalar form: SSE rounds each packed operation as it rounds the single one.

#include <cstdint>
#include <cstring>

namespace pk::drop
{

using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));

inline Float4 loadFloat4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void storeFloat4 (float* p, Float4 v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

/** Two doubles in one SSE register, for double-precision kernels run two at a time. */
using Double2 = double __attribute__ ((vector_size (16)));
using Int64x2 = std::int64_t __attribute__ ((vector_size (16)));

inline Double2 loadDouble2 (const double* p) noexcept
{
    Double2 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void storeDouble2 (double* p, Double2 v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

/** |x| in both lanes. */
inline Double2 absDouble2 (Double2 x) noexcept
{
    return (Double2) ((Int64x2) x & 0x7fffffffffffffffll);
}

/** |x| in every lane. */
inline Float4 absFloat4 (Float4 x) noexcept
{
    return (Float4) ((Int4) x & 0x7fffffff);
}

/** sanitiseSample in every lane: a non-finite value, or one whose magnitude reaches 16, is 0. */
inline Float4 sanitiseFloat4 (Float4 x) noexcept
{
    return (Float4) ((Int4) x & (absFloat4 (x) < 16.0f));
}

/** The larger of a and b in every lane, a where b is not larger (as std::max (a, b)). */
inline Float4 maxFloat4 (Float4 a, Float4 b) noexcept
{
    return a < b ? b : a;
}

} // namespace pk::drop
