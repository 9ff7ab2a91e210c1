// Golden checksums of the drops the renderer makes: every Zorp kind alone on a voice, at its
// defaults and with every parameter off its default (so that each slot changes the sound), every
// preset's drop and the full drop. Each case hashes the bit patterns of both channels, the length
// and the pre-roll, so that a change of one output bit fails. A change meant to alter samples
// reprints them on purpose (PK_PRINT_GOLDEN=1) and says why.

#include "FullDrop.h"
#include "GoldenHash.h"
#include "RenderTestSupport.h"
#include "SyntheticVocal.h"

#include "document/EffectCatalogue.h"
#include "document/PresetTable.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

constexpr double sr = 48000.0;

std::uint64_t checksumOf (const RenderedDrop& drop)
{
    pk::test::GoldenHash h;
    h.add (drop.left);
    h.add (drop.right);
    h.add (drop.preRollSeconds);
    return h.value;
}

/** Every parameter slot of the kind at its own place inside its range, away from the default. */
EffectBlock variedZorp (int kind)
{
    const auto& row = catalogueEntry (kind);
    auto z = makeEffectBlock (static_cast<ZorpKind> (kind));
    z.params[0] = 0.8f;
    for (int i = 1; i < row.paramCount; ++i)
    {
        const auto& spec = row.params[(std::size_t) i];
        const double share = std::fmod (0.23 + 0.37 * i + 0.11 * kind, 1.0);
        float value = spec.minValue + (float) share * (spec.maxValue - spec.minValue);
        if (value == spec.defaultValue)
            value = 0.5f * (value + spec.maxValue);
        z.params[(std::size_t) i] = value;
    }
    return z;
}

/** The Zorp over 0.3 .. 1.7 s of a 2 s voice (edges and fades inside the drop). */
Treatment singleZorpDrop (EffectBlock zorp)
{
    auto t = bareTreatment();
    zorp.spansVocal = false;
    zorp.start = 0.3;
    zorp.end = 1.7;
    t.effects.push_back (zorp);
    return t;
}

struct GoldenCase
{
    std::string name;
    Treatment treatment;
    double vocalSeconds;
    bool withSample;
};

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases;
    for (int kind = 0; kind < numZorpKinds; ++kind)
    {
        const std::string id = catalogueEntry (kind).id;
        cases.push_back ({ id + " default", singleZorpDrop (makeEffectBlock (static_cast<ZorpKind> (kind))), 2.0, false });
        cases.push_back ({ id + " varied", singleZorpDrop (variedZorp (kind)), 2.0, false });
    }
    for (int preset = 0; preset < numPresets; ++preset)
        cases.push_back ({ std::string ("preset ") + presetRow (preset).name, treatmentFromRecipe (preset), 4.0, false });
    cases.push_back ({ "full drop", makeFullDropTreatment(), 4.0, true });
    return cases;
}

// Printed by PK_PRINT_GOLDEN=1 from the renderer as it stood before the block effects read
// their parameters by name.
const std::map<std::string, std::uint64_t> goldenChecksums = {
    { "polish default", 0x03b7f15148c037a5ull },
    { "polish varied", 0x89022ead2ece5509ull },
    { "pitch default", 0x7f58e739893708deull },
    { "pitch varied", 0x98cb898f4b1b3f9aull },
    { "riser default", 0x00b57dbf395d08cdull },
    { "riser varied", 0x6e56625e0575dee2ull },
    { "radio default", 0x562db431236ed60cull },
    { "radio varied", 0x483de6ebf5b3da21ull },
    { "crush default", 0x91895444f836a7c9ull },
    { "crush varied", 0xb6e096a72ce613e9ull },
    { "laser default", 0xb2f8ea5b7dbe6815ull },
    { "laser varied", 0x8780735b420a46a5ull },
    { "doubler default", 0xc3977f1702a72613ull },
    { "doubler varied", 0x5d1f7fcc81dfa345ull },
    { "stutter default", 0x58f774743adb2920ull },
    { "stutter varied", 0xee3697fb1f37b39eull },
    { "tape_stop default", 0xc0579bf14da80e7aull },
    { "tape_stop varied", 0xffc2d66d088d5fc4ull },
    { "reverse_swell default", 0xcfbfd95e4a6afe31ull },
    { "reverse_swell varied", 0xf2898728a8b16287ull },
    { "echo_throw default", 0x9fabffd51a6c30cbull },
    { "echo_throw varied", 0x1f0c52ab909c3d8eull },
    { "reverb default", 0x811c404f50ef20b7ull },
    { "reverb varied", 0xb4f4a8edf86d5930ull },
    { "reverse default", 0x467372665569e3b8ull },
    { "reverse varied", 0x34eb3b9739990761ull },
    { "beef default", 0xe36313e7ad1e6450ull },
    { "beef varied", 0xe99b72016b253b10ull },
    { "vocoder default", 0x81035d4d31473e6dull },
    { "vocoder varied", 0x83cf48ebb5a09a3dull },
    { "roaring_20s default", 0x3e828aac6de8872full },
    { "roaring_20s varied", 0xcac0b56a0f245696ull },
    { "rewind default", 0x4561f2f4abbfbea9ull },
    { "rewind varied", 0x0f66a561fde284e1ull },
    { "scratch default", 0xa282f5f12d477840ull },
    { "scratch varied", 0x7ac0bbef901c4c14ull },
    { "filter_sweep default", 0xe86819547100a968ull },
    { "filter_sweep varied", 0x708821116deb6dabull },
    { "jet default", 0x484e35a70fbecba8ull },
    { "jet varied", 0x8b9780ad2cf8833full },
    { "hard_tune default", 0x8e730bd8943dc612ull },
    { "hard_tune varied", 0x654c9cd31a04cc85ull },
    { "megaphone default", 0x9eac05a863ad2a1dull },
    { "megaphone varied", 0x6eebdb418628f940ull },
    { "spin default", 0xc0773d3e329920c9ull },
    { "spin varied", 0x0dbe35f991532b6cull },
    { "ghost default", 0xc09433aa74d0e732ull },
    { "ghost varied", 0xb37e91aed14cf81bull },
    { "pump default", 0x18e875a73dd37d77ull },
    { "pump varied", 0xaee38865f12290d0ull },
    { "preset Name Drop Classic", 0x06e8eb33ca524a10ull },
    { "preset Hype Booster", 0xbecca2b94c1cd90bull },
    // Reprinted on purpose: the riser sweep Blort's exponential sweeps became anchored products
    // (kernels/FastMath.h), which moves 32 of its samples by under -160 dB of the drop's peak.
    { "preset Riser Drop", 0x366c159c6eb55e19ull },
    { "preset Laser Alien", 0xd279b1eeb15cfcadull },
    { "preset Tape Stop Brake", 0x868c25b498e78189ull },
    { "preset Reverse Swell", 0xfcd73d00b7b39bc4ull },
    { "preset Stutter Chopper", 0xbdd1677d9bcee22aull },
    { "preset Impact Boom", 0xa58a20d34a0222cdull },
    { "preset Telephone Lo-Fi", 0xd8ca0fb2ded369e9ull },
    { "preset Radio Announcer", 0x392d405208103fc8ull },
    // Reprinted on purpose, for the same quicker synthesis of all seven built-in Blort kinds: the
    // drop differs from the C library's synthesis by -151 dB RMS, -138 dB at the worst sample.
    { "full drop", 0x53bd57a1baba1cf7ull },
};

TEST (EngineGolden, EveryDropMatchesItsChecksum)
{
    const auto sample = makeFullDropSample (sr);
    std::map<double, SyntheticVocal> voices;
    for (const auto& c : goldenCases())
    {
        auto voice = voices.find (c.vocalSeconds);
        if (voice == voices.end())
            voice = voices.emplace (c.vocalSeconds, makeSyntheticVocal (c.vocalSeconds, sr)).first;
        const TestVocal vocal { voice->second.left, voice->second.right };
        auto input = inputFor (vocal, c.treatment, sr);
        if (c.withSample)
            input.sampleProvider = [&] (const std::string&) { return &sample; };
        const auto drop = render (input);
        ASSERT_FALSE (drop.left.empty()) << c.name;
        const auto checksum = checksumOf (drop);

        if (pk::test::printGolden())
        {
            std::printf ("    { \"%s\", 0x%016" PRIx64 "ull },\n", c.name.c_str(), checksum);
            continue;
        }
        const auto expected = goldenChecksums.find (c.name);
        ASSERT_NE (expected, goldenChecksums.end()) << "no checksum for " << c.name;
        EXPECT_EQ (checksum, expected->second) << c.name;
    }
}

} // namespace
} // namespace pk::drop
