#pragma once

// Four floats in one SSE register, for kernels that run several independent filters side by
// side (the two channels, or the two chains of a Hilbert pair). Every lane does exactly the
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
