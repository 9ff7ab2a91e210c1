#pragma once

// The engine's mathematical constants: π and the multiples of it that the DSP code uses, in the
// precision of the code that uses them, all from std::numbers (use std::numbers directly for the
// others, such as sqrt2 or ln10). Write these instead of digits.

#include <numbers>

namespace pk::drop
{

template <typename T>
inline constexpr T pi = std::numbers::pi_v<T>;

template <typename T>
inline constexpr T twoPi = T (2) * std::numbers::pi_v<T>;

template <typename T>
inline constexpr T halfPi = std::numbers::pi_v<T> / T (2);

} // namespace pk::drop
