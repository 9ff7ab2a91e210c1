// Reference excerpts of a few rendered drops that use no block effect: the placement of every
// built-in Blort with sends, user samples in the three stretch modes, and the time edits with a
// reverse swell on a voice. They let a later change to the renderer show it changed no output.
// Run with PK_PRINT_GOLDEN=1 to print fresh rows, and paste them here only on purpose.

#include "FullDrop.h"
#include "RenderTestSupport.h"
#include "SyntheticVocal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

constexpr double sr = 48000.0;

// The fixed 3 s includes the pre-roll: the first Blort starts at -0.5 s, yet the drop is still
// expected to be 144000 samples long.
Treatment placementDrop()
{
    auto t = bareTreatment (false, 3.0);
    const BlortKind kinds[] = { BlortKind::whoosh, BlortKind::reese, BlortKind::laser_shot, BlortKind::explosion,
                                BlortKind::impact, BlortKind::riser_sweep, BlortKind::downlifter };
    for (int i = 0; i < 7; ++i)
    {
        // Slots last 0.9 s and start 0.35 s apart, so neighbours overlap: i = 0 covers -0.5 to 0.4
        // s and i = 6 covers 1.6 to 2.5 s.
        auto b = makeSoundBlock (kinds[i], -0.5 + 0.35 * i, 0.4 + 0.35 * i, -9.0f - static_cast<float> (i));
        b.pan = -0.8f + 0.25f * static_cast<float> (i);
        b.panEnd = 0.6f - 0.2f * static_cast<float> (i);
        b.width = 0.3f * static_cast<float> (i);
        b.filterHz = 20000.0f - 2800.0f * static_cast<float> (i);
        // Blorts 1, 3 and 5 feed the reverb and 0, 3 and 6 the echo, so 3 has both sends while 2
        // and 4 have none.
        b.reverbSend = (i % 2) != 0 ? 0.4f : 0.0f;
        b.echoSend = (i % 3) == 0 ? 0.3f : 0.0f;
        b.fadeInSeconds = 0.05f * static_cast<float> (i);
        b.fadeOutSeconds = 0.1f;
        b.pitchSemitones = static_cast<float> (i - 3);
        t.sounds.push_back (b);
    }
    // Index 5 is the riser sweep, whose natural 2.0 s must fit a 0.9 s slot.
    t.sounds[5].stretch = StretchMode::tape;
    t.sounds[5].naturalSeconds = 2.0;
    return t;
}

// The sample lasts 1.5 s, so cut has a shorter 1.0 s slot, keep_pitch lengthens it to 1.8 s and
// tape shortens it to 1.0 s. No block starts before 0, hence the reference pre-roll of 0.
Treatment sampleDrop()
{
    auto t = bareTreatment (false, 3.0);
    t.sounds.push_back (sampleBlort (fullDropSamplePath, 0.0, 1.0, StretchMode::cut));
    t.sounds.push_back (sampleBlort (fullDropSamplePath, 0.8, 2.6, StretchMode::keep_pitch, 1.5));
    t.sounds.push_back (sampleBlort (fullDropSamplePath, 1.5, 2.5, StretchMode::tape, 1.5));
    t.sounds[1].pan = 0.5f;
    t.sounds[2].width = 1.6f;
    return t;
}

// The five time edits follow one another without overlap, while the swell at 0.5 to 1.2 s lies
// across the first three.
Treatment editDrop()
{
    auto t = bareTreatment (false, 3.0);
    t.effects.push_back (zorpAt (ZorpKind::stutter, 0.1, 0.6, { 1.0f, 0.25f, 0.5f, 0.0f, 3.0f }));
    t.effects.push_back (zorpAt (ZorpKind::reverse, 0.7, 1.0, { 0.8f }));
    t.effects.push_back (zorpAt (ZorpKind::rewind, 1.1, 1.5, { 0.9f, 3.0f, 0.6f }));
    t.effects.push_back (zorpAt (ZorpKind::scratch, 1.5, 1.9, { 0.7f, 2.0f, 0.15f, 0.5f }));
    t.effects.push_back (zorpAt (ZorpKind::tape_stop, 1.9, 2.4, { 1.0f, 0.4f, 0.4f }));
    t.effects.push_back (zorpAt (ZorpKind::reverse_swell, 0.5, 1.2, { 0.7f, 600.0f, 0.8f, 0.35f }));
    return t;
}

struct GoldenRow
{
    const char* name;
    float samples[6]; // left at 30000, 60000, 100000; right at the same places
    double energy;    // sum of squares over both channels
    double preRoll;
};

// The edits drop is silent at its third excerpt, so that point alone says little; the energy
// covers what happens between the excerpts.
const GoldenRow goldenRows[] = {
    { "placement", { 0.088422507f, 0.0234788638f, 0.0141998772f, 0.0787245408f, -0.0418864414f, 0.00855919905f }, 1151.38954701, 0.5 },
    { "samples", { 0.0716262013f, 0.00706798397f, -0.0553226545f, 0.167468727f, 0.251228362f, 0.133825868f }, 13353.43919, 0 },
    { "edits", { 0.00907423254f, -0.0354621895f, -0.0f, -0.0303430445f, -0.0343466178f, -0.0f }, 690.200964696, 0.1 },
};

TEST (RenderGolden, MatchesTheReferenceExcerpts)
{
    // Only the variable's presence counts: even an empty value turns printing on.
    const bool print = std::getenv ("PK_PRINT_GOLDEN") != nullptr;
    const auto voice = makeSyntheticVocal (2.5, sr);
    const TestVocal vocal { voice.left, voice.right };
    const TestVocal none;
    const auto sample = makeFullDropSample (sr);

    struct Drop
    {
        const char* name;
        Treatment treatment;
        const TestVocal* vocal;
    };
    const Drop drops[] = { { "placement", placementDrop(), &none }, { "samples", sampleDrop(), &none }, { "edits", editDrop(), &vocal } };

    for (const auto& d : drops)
    {
        auto input = inputFor (*d.vocal, d.treatment);
        // Answers any path with the same local buffer, which must outlive the render.
        input.sampleProvider = [&] (const std::string&) { return &sample; };
        const auto drop = render (input);
        // Must come before the reads at up to index 100000. A failure here ends the whole test,
        // leaving later drops unchecked.
        ASSERT_EQ (drop.left.size(), 144000u) << d.name;
        const float samples[6] = { drop.left[30000], drop.left[60000], drop.left[100000],
                                   drop.right[30000], drop.right[60000], drop.right[100000] };
        double energy = 0.0;
        for (std::size_t i = 0; i < drop.left.size(); ++i)
            energy += static_cast<double> (drop.left[i]) * drop.left[i] + static_cast<double> (drop.right[i]) * drop.right[i];

        // Printing replaces the comparison, so such a run says nothing about whether the values
        // still match.
        if (print)
        {
            std::printf ("    { \"%s\", { %.9gf, %.9gf, %.9gf, %.9gf, %.9gf, %.9gf }, %.12g, %.9g },\n", d.name,
                         samples[0], samples[1], samples[2], samples[3], samples[4], samples[5], energy, drop.preRollSeconds);
            continue;
        }

        // Rows are found by name, so their order is free, but a new drop without a row fails
        // below.
        const GoldenRow* row = nullptr;
        for (const auto& r : goldenRows)
            if (std::string (r.name) == d.name)
                row = &r;
        ASSERT_NE (row, nullptr) << d.name;
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (samples[i], row->samples[i], 2e-5f) << d.name << " excerpt " << i;
        // The energy tolerance is relative, about 0.115 for the placement row's 1151.39, whereas
        // the excerpts use an absolute one that also works at zero.
        EXPECT_NEAR (energy, row->energy, 1e-4 * row->energy) << d.name;
        EXPECT_DOUBLE_EQ (drop.preRollSeconds, row->preRoll) << d.name;
    }
}

} // namespace
} // namespace pk::drop
