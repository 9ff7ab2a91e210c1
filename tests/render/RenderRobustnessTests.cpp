// Drops no one would build on purpose, and the same drop at several sample rates.

#include "RandomTreatment.h"
#include "RenderTestSupport.h"
#include "SyntheticVocal.h"

#include "document/PresetTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

constexpr float ceiling = 0.9661f;

// The seed fixes the generator's sequence, so the seed printed with a failure is enough to find
// the drop again. An assert that fails ends the test, and later seeds are not tried.
TEST (RenderRobustness, AnyTreatmentRendersAFiniteDropUnderTheCeiling)
{
    constexpr double rate = 8000.0;
    const auto voice = makeSyntheticVocal (0.5, rate);
    const TestVocal vocal { voice.left, voice.right };
    // 2400 frames are 0.3 s at this rate; the opposite signs keep the channels apart.
    const StereoBuffer sample { std::vector<float> (2400, 0.3f), std::vector<float> (2400, -0.3f) };

    for (std::uint32_t seed = 1; seed <= 24; ++seed)
    {
        std::mt19937 rng (seed);
        const auto treatment = randomTreatment (rng);
        auto input = inputFor (vocal, treatment, rate);
        input.macros = { 1.0f, 0.0f, 0.5f, 1.0f, 0.25f };
        // Seeds 3, 6, 9 and so on up to 24 render with a tempo of zero.
        input.tempoBpm = seed % 3 == 0 ? 0.0f : 133.0f;
        // An empty path gets null; other paths share one buffer, which outlives the render.
        input.sampleProvider = [&] (const std::string& path) { return path.empty() ? nullptr : &sample; };
        const auto drop = render (input);

        ASSERT_FALSE (drop.cancelled) << seed;
        ASSERT_FALSE (drop.left.empty()) << seed;
        ASSERT_EQ (drop.left.size(), drop.right.size()) << seed;
        EXPECT_GE (drop.preRollSeconds, 0.0) << seed;
        EXPECT_LE (drop.preRollSeconds, 66.0) << seed;
        // At most the content (vocal plus 60 s of Blorts), the pre-roll and 45 s of tails.
        EXPECT_LE (static_cast<double> (drop.left.size()) / rate, 0.5 + 60.0 + drop.preRollSeconds + 45.3) << seed;
        for (std::size_t i = 0; i < drop.left.size(); ++i)
        {
            // Written as a comparison that must be true, because NaN makes it false; an infinite
            // sample fails the same way.
            ASSERT_TRUE (std::abs (drop.left[i]) <= ceiling) << seed << " at " << i;
            ASSERT_TRUE (std::abs (drop.right[i]) <= ceiling) << seed << " at " << i;
        }
        EXPECT_EQ (drop.left.back(), 0.0f) << seed;
    }
}

TEST (RenderRobustness, SameDropAtThreeRates)
{
    // Levels over 250 ms windows agree within 3 dB wherever the drop is clearly audible, and the
    // automatic lengths within a tenth.
    for (int preset : { 0, 3, 7 })
    {
        // Built once per preset, so that only the rate, and the vocal made at that rate, change
        // between the renders.
        const auto treatment = treatmentFromRecipe (preset);
        std::vector<std::vector<double>> levels;
        std::vector<double> seconds;
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto voice = makeSyntheticVocal (1.5, rate);
            const TestVocal vocal { voice.left, voice.right };
            const auto drop = render (inputFor (vocal, treatment, rate));
            seconds.push_back (static_cast<double> (drop.left.size()) / rate);

            // 250 ms is 11025, 12000 and 24000 samples at the three rates. Windows count from the
            // start of the drop, pre-roll included.
            const auto window = static_cast<std::size_t> (0.25 * rate);
            std::vector<double> row;
            for (std::size_t w = 0; w < 6; ++w)
                row.push_back (rmsOf (drop.left, w * window, (w + 1) * window));
            levels.push_back (row);
        }

        for (std::size_t r = 1; r < levels.size(); ++r)
        {
            EXPECT_NEAR (seconds[r], seconds[0], 0.1 * seconds[0]) << presetRow (preset).name << " rate " << r;
            for (std::size_t w = 0; w < levels[0].size(); ++w)
            {
                // Skipping quiet reference windows also keeps zero out of the divisor below.
                if (levels[0][w] < 0.01)
                    continue;
                // 3 dB is a ratio of about 1.41: a reference level of 0.1 accepts roughly 0.071 to
                // 0.141.
                const double db = 20.0 * std::log10 (levels[r][w] / levels[0][w]);
                EXPECT_NEAR (db, 0.0, 3.0) << presetRow (preset).name << " rate " << r << " window " << w;
            }
        }
    }
}

} // namespace
} // namespace pk::drop
