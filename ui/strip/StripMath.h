#pragma once

#include <algorithm>

namespace Plonkwerk::UI::strip
{

/** The value kept within lo .. hi; a value that is not a number gives lo, and hi below lo counts
    as lo (std::clamp has neither rule). */
template <typename T>
T keptWithin (T value, T lo, T hi) noexcept
{
    if (! (value >= lo))
        return lo;
    return value > hi ? std::max (hi, lo) : value;
}

} // namespace Plonkwerk::UI::strip
