// Golden checksums of the live chains: every preset's live chain, with its macros moving, and a
// live Zorp chain of eight block effects, each on a fixed voice in uneven blocks. Each case hashes
// the bit patterns of both channels, so that a change of one output bit fails; a change meant to
// alter samples reprints them on purpose (PK_PRINT_GOLDEN=1) and says why.

#include "GoldenHash.h"

#include "document/PresetTable.h"
#include "live/LivePresetChain.h"
#include "live/LiveZorpChain.h"

#include "../render/SyntheticVocal.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

namespace pk::drop
{
namespace
{

constexpr double sr = 48000.0;
const std::vector<int> blockSizes { 128, 97, 512, 1, 333, 64, 256 };

template <typename Process>
std::uint64_t checksumOfRun (Process&& process)
{
    auto voice = testing::makeSyntheticVocal (3.0, sr);
    std::size_t next = 0;
    for (std::size_t start = 0, b = 0; start < voice.left.size(); ++b)
    {
        const auto n = std::min ((std::size_t) blockSizes[b % blockSizes.size()], voice.left.size() - start);
        process (voice.left.data() + start, voice.right.data() + start, (int) n, b);
        start += n;
        next = start;
    }
    pk::test::GoldenHash h;
    h.add (voice.left);
    h.add (voice.right);
    h.add ((std::uint32_t) next);
    return h.value;
}

void check (const std::map<std::string, std::uint64_t>& golden, const std::string& name, std::uint64_t checksum)
{
    if (pk::test::printGolden())
    {
        std::printf ("    { \"%s\", 0x%016" PRIx64 "ull },\n", name.c_str(), checksum);
        return;
    }
    const auto expected = golden.find (name);
    ASSERT_NE (expected, golden.end()) << "no checksum for " << name;
    EXPECT_EQ (checksum, expected->second) << name;
}

// Printed by PK_PRINT_GOLDEN=1 from the live chains as they stood before the grain crossfade
// became one kernel.
const std::map<std::string, std::uint64_t> goldenChecksums = {
    { "preset Name Drop Classic", 0x728b3c916494637full },
    { "preset Hype Booster", 0xd8a14e3fb99921caull },
    { "preset Riser Drop", 0x223f0e9467431764ull },
    { "preset Laser Alien", 0x7533e6b9da25d9f6ull },
    { "preset Tape Stop Brake", 0x715e634331be7d65ull },
    { "preset Reverse Swell", 0x721a40af2fa51c42ull },
    { "preset Stutter Chopper", 0xdd5631d302a26a50ull },
    { "preset Impact Boom", 0x9b3b17c784c5fd6full },
    { "preset Telephone Lo-Fi", 0x225b7c60f305bde7ull },
    { "preset Radio Announcer", 0xf6596488bcd75678ull },
    { "zorp chain", 0x32017c2855500785ull },
};

TEST (LiveGolden, EveryPresetChainMatchesItsChecksum)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        LivePresetChain chain;
        const auto macros = presetRow (preset).macros;
        chain.setPreset (preset);
        chain.setMacroTargets (macros);
        chain.setSmoothedMacros (macros);
        chain.prepare (sr);
        const auto checksum = checksumOfRun ([&] (float* l, float* r, int n, std::size_t block) {
            if (block % 40 == 20) // a macro move now and then, as the processor hands them on
                chain.setMacroTargets ({ 0.9f, 0.1f, 0.6f, 0.2f, 0.7f });
            if (block % 40 == 0)
                chain.setMacroTargets (macros);
            chain.process (l, r, n);
        });
        check (goldenChecksums, std::string ("preset ") + presetRow (preset).name, checksum);
    }
}

TEST (LiveGolden, ZorpChainMatchesItsChecksum)
{
    Treatment t;
    t.recipe = -1;
    for (const auto kind : { ZorpKind::polish, ZorpKind::pitch, ZorpKind::hard_tune, ZorpKind::laser,
                             ZorpKind::doubler, ZorpKind::jet, ZorpKind::echo_throw, ZorpKind::reverb })
        t.effects.push_back (makeEffectBlock (kind));
    t.effects[1].params[1] = 5.0f; // a pitch shift of five semitones
    const std::array<float, numMacros> macros { 0.2f, 0.3f, 0.1f, 0.5f, 0.4f };
    auto chain = buildLiveZorpChain (t, macros, 3.0, sr, 120.0f);
    ASSERT_NE (chain, nullptr);
    ASSERT_EQ (chain->getNumEntries(), 8);
    const auto checksum = checksumOfRun ([&] (float* l, float* r, int n, std::size_t) { chain->process (l, r, n); });
    check (goldenChecksums, "zorp chain", checksum);
}

} // namespace
} // namespace pk::drop
