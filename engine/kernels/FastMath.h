#pragma once

// Double-precision sine, cosine, tangent and exponential for the offline synthesis, which asks
// for several of them per sample. They are written for speed on plain x86-64 (no calls, no
// tables, no slow paths) and are accurate to a few units in the last place of a double over the
// ranges the synthesis uses: a relative error near 1e-16, far below what a float sample can
// hold. They do not give the C library's bits, so a sound made with them can differ from one
// made with std::sin and friends in the last bit of a float sample now and then.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace pk::drop::fastmath
{

namespace detail
{
// π/2 in two parts (Cody and Waite): the first has its low bits zero, so k·piOverTwoHigh is
// exact for the quadrant counts used here.
inline constexpr double piOverTwoHigh = 1.57079632673412561417e+00;
inline constexpr double piOverTwoLow = 6.07710050650619224932e-11;
inline constexpr double twoOverPi = 6.36619772367581382433e-01;

/** sin(x) for |x| ≤ π/4 (with a little room), the minimax polynomial of fdlibm's kernel. */
inline double sinKernel (double x) noexcept
{
    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double r = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
    return x + x * z * (s1 + z * r);
}

/** cos(x) for |x| ≤ π/4 (with a little room), after fdlibm's kernel. */
inline double cosKernel (double x) noexcept
{
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                     c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                     c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + z * r);
}

/** x reduced to r = x − k·π/2 with |r| ≤ π/4 (about), and the quadrant k mod 4. */
inline double reduce (double x, int& quadrant) noexcept
{
    const double scaled = x * twoOverPi;
    const auto k = static_cast<std::int64_t> (scaled + (scaled >= 0.0 ? 0.5 : -0.5));
    const auto kd = static_cast<double> (k);
    quadrant = static_cast<int> (k & 3);
    return (x - kd * piOverTwoHigh) - kd * piOverTwoLow;
}
} // namespace detail

/** Arguments beyond this magnitude are outside what these functions are made for (the
    reduction loses accuracy); the synthesis stays far below it. */
inline constexpr double maxArgument = 1.0e6;

/** sin(x) for finite |x| ≤ maxArgument. */
inline double sin (double x) noexcept
{
    int quadrant = 0;
    const double r = detail::reduce (x, quadrant);
    switch (quadrant)
    {
        case 0: return detail::sinKernel (r);
        case 1: return detail::cosKernel (r);
        case 2: return -detail::sinKernel (r);
        default: return -detail::cosKernel (r);
    }
}

/** cos(x) for finite |x| ≤ maxArgument. */
inline double cos (double x) noexcept
{
    int quadrant = 0;
    const double r = detail::reduce (x, quadrant);
    switch (quadrant)
    {
        case 0: return detail::cosKernel (r);
        case 1: return -detail::sinKernel (r);
        case 2: return -detail::cosKernel (r);
        default: return detail::sinKernel (r);
    }
}

/** tan(x) for finite |x| ≤ maxArgument away from the poles. */
inline double tan (double x) noexcept
{
    int quadrant = 0;
    const double r = detail::reduce (x, quadrant);
    const double s = detail::sinKernel (r);
    const double c = detail::cosKernel (r);
    return (quadrant & 1) == 0 ? s / c : -c / s;
}

/** e^x; 0 below −745 and infinity above 709.78, as the exact value rounds. NaN stays NaN. */
inline double exp (double x) noexcept
{
    if (! (x > -745.0))
        return x != x ? x : 0.0;
    if (x > 709.78)
        return std::numeric_limits<double>::infinity();

    // x = k·ln 2 + r with |r| ≤ ln 2 / 2; e^r by its Taylor series to the 13th power, whose
    // remainder is below 1e-17 there.
    constexpr double log2e = 1.44269504088896338700e+00;
    constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
    const double scaled = x * log2e;
    const auto k = static_cast<std::int64_t> (scaled + (scaled >= 0.0 ? 0.5 : -0.5));
    const auto kd = static_cast<double> (k);
    const double r = (x - kd * ln2High) - kd * ln2Low;

    double p = 1.0 / 6227020800.0; // 1/13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;

    // 2^k, in two steps where k is beyond the normal exponents (the result is then subnormal
    // or close to the top).
    const auto powerOfTwo = [] (std::int64_t e) noexcept {
        const auto bits = static_cast<std::uint64_t> (e + 1023) << 52;
        double d;
        std::memcpy (&d, &bits, sizeof d);
        return d;
    };
    if (k < -1021)
        return p * powerOfTwo (k + 600) * powerOfTwo (-600);
    if (k > 1023)
        return p * powerOfTwo (k - 1) * 2.0;
    return p * powerOfTwo (k);
}

/** ln(x) for x > 0; NaN for x < 0 or NaN, −infinity at 0, as the C library gives. */
inline double log (double x) noexcept
{
    if (! (x >= 2.2250738585072014e-308) || x > 1.7976931348623157e308)
    {
        // Zero, subnormals, negatives, NaN and infinity are outside what the synthesis asks.
        if (x == 0.0)
            return -std::numeric_limits<double>::infinity();
        if (! (x > 0.0))
            return std::numeric_limits<double>::quiet_NaN();
        if (x > 1.7976931348623157e308)
            return x;
        return log (x * 18014398509481984.0) - 37.429947750237048; // x·2^54, minus 54·ln 2
    }

    // x = 2^e·m with m in [√½, √2); ln m = 2·atanh(f) with f = (m − 1)/(m + 1), |f| ≤ 0.172,
    // by its series to the 19th power (remainder below 2e-16 of ln m).
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    auto e = static_cast<std::int64_t> ((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++e;
    }
    const double f = (m - 1.0) / (m + 1.0);
    const double z = f * f;
    double series = 1.0 / 19.0;
    for (const double term : { 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0 })
        series = series * z + term;
    constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
    const auto ed = static_cast<double> (e);
    return ed * ln2High + (2.0 * f * series + ed * ln2Low);
}

/** x^y for x > 0 (and 0 for x = 0 with y > 0); other cases go to the C library. */
inline double pow (double x, double y) noexcept
{
    if (x > 0.0 && x <= 1.7976931348623157e308)
        return exp (y * log (x));
    if (x == 0.0 && y > 0.0)
        return 0.0;
    return std::pow (x, y);
}

/** e^(f(j)) for j = 0, 1, 2, … where f is a straight line in j: one multiplication per step,
    the value taken afresh from exp every 256 steps (and whenever j does not follow on), so the
    rounding of the products never adds up to more than a few hundred units in the last place. */
template <typename Exponent>
class ExpSeries
{
public:
    explicit ExpSeries (Exponent exponentOf) noexcept
        : exponent (exponentOf), ratio (fastmath::exp (exponentOf (1) - exponentOf (0)))
    {
    }

    double at (int j) noexcept
    {
        value = (j & 255) == 0 || j != expected ? fastmath::exp (exponent (j)) : value * ratio;
        expected = j + 1;
        return value;
    }

private:
    Exponent exponent;
    double ratio;
    double value = 0.0;
    int expected = -1;
};

} // namespace pk::drop::fastmath
