// The synthesis' quick sine, cosine, tangent and exponential against the C library's, over the
// ranges the synthesis uses and beyond.

#include "kernels/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

namespace fm = pk::drop::fastmath;

/** Walks `count` points from lo to hi with an irrational step, so no special values line up. */
template <typename Check>
void sweep (double lo, double hi, int count, Check&& check)
{
    for (int i = 0; i <= count; ++i)
        check (lo + (hi - lo) * (static_cast<double> (i) + 0.5 * std::fmod (i * 0.6180339887498949, 1.0)) / (count + 1));
}

TEST (FastMath, SineAndCosineMatchTheLibraryToTheLastBitsOfADouble)
{
    // |error| ≤ 4e-16 absolute (the values are at most 1); phases of many cycles, negative too.
    for (const double range : { 1.0, 7.0, 200.0, 4000.0 })
    {
        double worst = 0.0;
        sweep (-range, range, 200000, [&] (double x) {
            worst = std::max (worst, std::abs (fm::sin (x) - std::sin (x)));
            worst = std::max (worst, std::abs (fm::cos (x) - std::cos (x)));
        });
        EXPECT_LT (worst, 4.0e-16 * std::max (1.0, range / 200.0)) << "within ±" << range;
    }
    EXPECT_EQ (fm::sin (0.0), 0.0);
    EXPECT_EQ (fm::cos (0.0), 1.0);
}

TEST (FastMath, TangentMatchesTheLibraryOverTheFilterRange)
{
    // The filters ask for tan(π·f/sr) with f up to 0.45·sr: arguments 0 .. 1.414.
    double worst = 0.0;
    sweep (1.0e-6, 0.45 * 3.14159265358979323846, 200000, [&] (double x) {
        worst = std::max (worst, std::abs (fm::tan (x) / std::tan (x) - 1.0));
    });
    EXPECT_LT (worst, 1.0e-15);
}

TEST (FastMath, ExponentialMatchesTheLibraryOverEveryNormalResult)
{
    double worst = 0.0;
    sweep (-708.0, 709.0, 400000, [&] (double x) { worst = std::max (worst, std::abs (fm::exp (x) / std::exp (x) - 1.0)); });
    EXPECT_LT (worst, 1.0e-15);

    EXPECT_EQ (fm::exp (0.0), 1.0);
    EXPECT_EQ (fm::exp (-800.0), 0.0);
    EXPECT_EQ (fm::exp (-1.0e300), 0.0);
    EXPECT_EQ (fm::exp (800.0), std::numeric_limits<double>::infinity());
    EXPECT_TRUE (std::isnan (fm::exp (std::numeric_limits<double>::quiet_NaN())));
    // Subnormal results stay close (their precision is lower by nature).
    EXPECT_NEAR (fm::exp (-740.0) / std::exp (-740.0), 1.0, 1.0e-6);
}

TEST (FastMath, LogarithmAndPowerMatchTheLibrary)
{
    double worst = 0.0;
    sweep (1.0e-300, 1.0, 100000, [&] (double x) { worst = std::max (worst, std::abs (fm::log (x) - std::log (x)) / std::max (1.0, std::abs (std::log (x)))); });
    sweep (1.0, 1.0e300, 100000, [&] (double x) { worst = std::max (worst, std::abs (fm::log (x) - std::log (x)) / std::max (1.0, std::abs (std::log (x)))); });
    sweep (0.5, 2.0, 100000, [&] (double x) { worst = std::max (worst, std::abs (fm::log (x) - std::log (x))); });
    EXPECT_LT (worst, 4.0e-16);
    EXPECT_EQ (fm::log (1.0), 0.0);
    EXPECT_EQ (fm::log (0.0), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE (std::isnan (fm::log (-1.0)));
    EXPECT_NEAR (fm::log (1.0e-310), std::log (1.0e-310), 1.0e-12);

    // The synthesis raises 0..1 to the powers 1.4 and 1.6.
    double worstPower = 0.0;
    for (const double y : { 1.4, 1.6 })
        sweep (1.0e-12, 1.0, 100000, [&] (double x) { worstPower = std::max (worstPower, std::abs (fm::pow (x, y) / std::pow (x, y) - 1.0)); });
    EXPECT_LT (worstPower, 1.0e-14);
    EXPECT_EQ (fm::pow (0.0, 1.6), 0.0);
    EXPECT_EQ (fm::pow (1.0, 1.6), 1.0);
}

TEST (FastMath, ExponentialSeriesFollowsExpAlongAStraightLine)
{
    // Long runs, rising and falling, and a jump in j (which takes the value afresh).
    for (const double slope : { -1.0 / (0.006 * 48000.0), -1.0 / (3.0 * 48000.0), 2.9 / 150000.0 })
    {
        const auto exponent = [slope] (int j) noexcept { return 0.25 + slope * j; };
        fm::ExpSeries<decltype (exponent)> series (exponent);
        double worst = 0.0;
        for (int j = 0; j < 150000; ++j)
            worst = std::max (worst, std::abs (series.at (j) / std::exp (exponent (j)) - 1.0));
        EXPECT_NEAR (series.at (777777), std::exp (exponent (777777)), 1.0e-15 * std::exp (exponent (777777)));
        if (slope * 150000.0 > -700.0)
        {
            EXPECT_LT (worst, 2.0e-13) << slope;
        }
    }
}

} // namespace
