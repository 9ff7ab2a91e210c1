// The grain crossfade shared by the two-grain shifters: its taps stay half a grain apart and its
// sin² windows sum to 1, so a steady signal passes at its level at every phase.

#include "kernels/GrainCrossfade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pk::drop
{
namespace
{

TEST (GrainCrossfade, TapsStayHalfAGrainApartAndTheWindowsSumToOne)
{
    for (int k = 0; k < 4096; ++k)
    {
        const float phase = (float) k / 4096.0f;
        const auto g = GrainPair::at (phase);
        EXPECT_EQ (g.phaseA, phase);
        EXPECT_GE (g.phaseB, 0.0f);
        EXPECT_LT (g.phaseB, 1.0f);
        EXPECT_NEAR (std::fmod (g.phaseB - g.phaseA + 1.0f, 1.0f), 0.5f, 1.0e-6f) << phase;
        EXPECT_NEAR (g.weightA + g.weightB, 1.0f, 1.0e-6f) << phase;
        EXPECT_GE (g.weightA, 0.0f);
        EXPECT_GE (g.weightB, 0.0f);
    }
}

TEST (GrainCrossfade, ATapIsSilentAtTheEdgesOfItsGrainAndFullInTheMiddle)
{
    const auto start = GrainPair::at (0.0f);
    EXPECT_EQ (start.weightA, 0.0f);
    EXPECT_NEAR (start.weightB, 1.0f, 1.0e-7f);

    const auto middle = GrainPair::at (0.5f);
    EXPECT_NEAR (middle.weightA, 1.0f, 1.0e-7f);
    EXPECT_EQ (middle.phaseB, 0.0f);
    EXPECT_EQ (middle.weightB, 0.0f);
}

TEST (GrainCrossfade, MixReadsEachTapAtItsDelayWithItsWeight)
{
    DelayLine line;
    line.prepare (64);
    for (int i = 0; i < 64; ++i)
        line.write ((float) i); // read(d) = 63 - d

    for (const float phase : { 0.1f, 0.3f, 0.62f, 0.9f })
    {
        const auto g = GrainPair::at (phase);
        const float mixed = g.mix (line, 10.0f, 20.5f);
        EXPECT_NEAR (mixed, 53.0f * g.weightA + 42.5f * g.weightB, 1.0e-4f) << phase;
    }

    // A steady signal keeps its level at every phase.
    DelayLine steady;
    steady.prepare (64);
    for (int i = 0; i < 64; ++i)
        steady.write (0.25f);
    for (int k = 0; k < 100; ++k)
        EXPECT_NEAR (GrainPair::at ((float) k / 100.0f).mix (steady, 3.0f, 40.0f), 0.25f, 1.0e-6f);
}

} // namespace
} // namespace pk::drop
