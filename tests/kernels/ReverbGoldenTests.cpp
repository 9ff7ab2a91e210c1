// Golden checksums of the stereo reverb and the reverse swell. Every case renders a fixed input
// through a fixed call sequence and hashes the bit patterns of all output samples, so that any
// change of a single output bit fails. The checksums were produced by the straightforward
// per-sample form of the reverb; run with PK_PRINT_GOLDEN=1 to print the current checksums.

#include "GoldenHash.h"

#include "kernels/DspBasics.h"
#include "kernels/ReverseSwell.h"
#include "kernels/StereoReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace pk::drop
{
namespace
{

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using pk::test::printGolden;
using Hash = pk::test::GoldenHash;

// The energy of the finite samples (the dry signal of a hostile input keeps its bad samples).
double energy (const std::vector<float>& x)
{
    // The sum is kept in double, because the square of a finite sample such as -1.0e30 overflows a
    // float but not a double. Without the finite filter, one NaN sample would make the whole sum
    // NaN, and the "greater than 0" checks would fail.
    double sum = 0.0;
    for (float s : x)
        if (std::isfinite (s))
            sum += double (s) * double (s);
    return sum;
}

std::vector<float> noise (int length, std::uint32_t seed, float level)
{
    // The generator is new for each call, so the samples follow from the seed, the level and the
    // position alone. The checksums depend on this: a generator shared between calls would make a
    // case's input depend on the cases that ran before it.
    NoiseGenerator generator;
    generator.seed (seed);
    std::vector<float> out ((size_t) length);
    for (auto& s : out)
        s = level * generator.bipolar();
    return out;
}

// Noise bursts with silent gaps, so that tails ring out and restart.
std::vector<float> bursts (int length, std::uint32_t seed, int period)
{
    auto x = noise (length, seed, 0.7f);
    // Each group of three periods sounds for two and is silent for one. With a period of 100,
    // samples 0 to 199 keep their noise and 200 to 299 become zero. The period must be at least 1,
    // since it is the divisor.
    for (int i = 0; i < length; ++i)
        if ((i / period) % 3 == 2)
            x[(size_t) i] = 0.0f;
    return x;
}

// Noise with non-finite and oversized samples sprinkled in.
std::vector<float> hostile (int length, std::uint32_t seed)
{
    auto x = noise (length, seed, 0.9f);
    const float bad[] = { nan, inf, -inf, 40.0f, -1.0e30f, 15.99f, -16.0f, 1.0e-40f };
    // The step grows with the position, so the bad samples have no fixed spacing: they land at 37,
    // 111, 259, 344 and so on, with gaps between 37 and 247. The values are taken in turn, so 37
    // gets NaN, 111 gets inf and 259 gets -inf.
    for (int i = 37, k = 0; i < length; i += 37 + (i % 211), ++k)
        x[(size_t) i] = bad[k % 8];
    // A loud stretch drives the network into its sanitising limit.
    for (int i = length / 3; i < length / 3 + 600 && i < length; ++i)
        x[(size_t) i] *= 60.0f;
    return x;
}

// Block sizes cycle through the pattern.
struct Blocks
{
    // This is a reference, so the pattern must outlive the Blocks object; here the patterns are
    // constants at namespace scope.
    const std::vector<int>& sizes;
    // This counts blocks taken and advances even when a block was cut short by the remaining
    // length. A render needs its own Blocks object, so that its pattern begins at the first size.
    size_t next = 0;
    int take (int remaining) { return std::min (remaining, sizes[next++ % sizes.size()]); }
};

// The sizes lie on and beside 64 and 128 and on either side of 256, with single samples and long
// blocks between them, and one round adds up to 2946 samples. The order matters as well: the
// scripts below change arguments at block edges, so moving an edge changes the checksums.
const std::vector<int> oddBlocks { 1, 7, 64, 65, 127, 128, 129, 333, 3, 512, 1000, 63, 255, 257, 2 };
const std::vector<int> standardBlocks { 512 };
const std::vector<int> largeBlocks { 4096, 1531 };

//==============================================================================
// processGated

enum class Script
{
    steady,         // the same arguments on every block
    inputStops,     // inputActive goes false after 40 % and back on at 85 %
    amountSteps,    // the amount steps 0.8 -> 0 -> 0.3 -> 1 (the first blocks ask for 0)
    parameterSweep, // decay, damping and pre-delay change from block to block
    badArguments,   // NaN, infinite and negative arguments now and then
    hostileInput,   // bad samples in the input
    resetHalfway    // a reset in the middle
};

// One row of the gated table, filled by position. The arguments are starting values that the
// script may replace: amountSteps ignores `amount`, and parameterSweep ignores `decaySeconds`,
// `damping` and `preDelayMs`.
struct GatedCase
{
    // This becomes the last part of the test's name, so it must be unique within the table and
    // hold letters, digits and underscores alone.
    const char* name;
    double sampleRate;
    float amount;
    float decaySeconds;
    float damping;
    float preDelayMs;
    float gateHoldSeconds;
    const std::vector<int>* blocks;
    Script script;
    double seconds;
    std::uint64_t expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failure messages instead of its raw bytes. It has to stay in the same namespace as the struct.
void PrintTo (const GatedCase& c, std::ostream* os) { *os << c.name; }

std::uint64_t renderGated (const GatedCase& c)
{
    const int length = int (c.seconds * c.sampleRate);
    // The two channels get different seeds, so that an exchange of left and right, or one channel
    // copied over the other, changes the checksum.
    auto left = c.script == Script::hostileInput ? hostile (length, 11) : bursts (length, 11, int (c.sampleRate * 0.21));
    auto right = c.script == Script::hostileInput ? hostile (length, 12) : bursts (length, 12, int (c.sampleRate * 0.21));

    StereoReverb reverb;
    reverb.prepare (c.sampleRate);
    Blocks blocks { *c.blocks };
    int block = 0;
    for (int off = 0; off < length; ++block)
    {
        const int n = blocks.take (length - off);
        // The arguments are taken afresh from the case for every block. What a script sets
        // therefore lasts for one block unless the script sets it again.
        float amount = c.amount, decay = c.decaySeconds, damping = c.damping, preDelay = c.preDelayMs;
        float hold = c.gateHoldSeconds;
        bool active = true;
        // This is the position of the block's start as a fraction of the render. A scripted change
        // thus takes effect at the first block that starts at or after its mark, not at an exact
        // sample.
        const double at = double (off) / double (length);

        switch (c.script)
        {
            case Script::steady:
            case Script::hostileInput:
                break;
            case Script::inputStops:
                // The flag changes while the input keeps its samples. In gate48, with 96000
                // samples, the blocks that start from 38400 up to just before 81600 are passed as
                // inactive although their buffers still hold bursts.
                active = at < 0.4 || at >= 0.85;
                break;
            case Script::amountSteps:
                amount = at < 0.05 ? 0.0f : at < 0.35 ? 0.8f
                    : at < 0.6                        ? 0.0f
                    : at < 0.8                        ? 0.3f
                                                      : 1.0f;
                break;
            case Script::parameterSweep:
                // The cycle lengths 9, 5 and 13 share no factor, so a set of values returns only
                // after 585 blocks. Decay runs from 0.3 to 3.26 s, damping from 0 to 1 and
                // pre-delay from 0 to 44.4 ms. Block 10, for example, gets 0.67 s, 0 and 18.5 ms,
                // and is inactive.
                decay = 0.3f + 0.37f * float (block % 9);
                damping = float (block % 5) * 0.25f;
                preDelay = float ((block * 7) % 13) * 3.7f;
                active = block % 11 != 10;
                break;
            case Script::badArguments:
                // The bad values come at different intervals, so they occur alone and together:
                // block 31 has NaN for amount, decay and pre-delay at once. Blocks without a match
                // get the case's own arguments, so the checksum also covers what the reverb does
                // after a bad block.
                if (block % 7 == 3)
                    amount = nan;
                if (block % 5 == 1)
                    decay = nan;
                if (block % 5 == 2)
                    decay = -1.0f;
                if (block % 6 == 4)
                    damping = inf;
                if (block % 6 == 5)
                    damping = -2.0f;
                if (block % 8 == 6)
                    preDelay = 1.0e9f;
                if (block % 8 == 7)
                    preDelay = nan;
                if (block % 9 == 8)
                    hold = nan;
                active = block % 4 != 0;
                break;
            case Script::resetHalfway:
                // Here n is the size of the block about to be rendered. In reset48 the condition
                // holds once, at the block of 1000 samples that starts at 48505, because 48505 -
                // 1000 is below the middle at 48000. The reset comes before that block is
                // processed.
                if (off >= length / 2 && off - n < length / 2)
                    reverb.reset();
                break;
        }

        // The buffers are processed in place, so the vectors that held the input are the ones
        // hashed below.
        reverb.processGated (left.data() + off, right.data() + off, n, amount, decay, damping, preDelay, hold, active);
        off += n;
    }

    Hash h;
    h.add (left);
    h.add (right);
    // A checksum alone would accept silence once it had been recorded. This check also runs when
    // checksums are printed, so a silent render is reported before its checksum is copied into the
    // table.
    EXPECT_GT (energy (left) + energy (right), 0.0) << c.name;
    return h.value;
}

class ReverbGoldenGated : public ::testing::TestWithParam<GatedCase>
{
};

TEST_P (ReverbGoldenGated, OutputBitsMatchTheReference)
{
    const auto& c = GetParam();
    const auto value = renderGated (c);
    // A printing run does not compare, so it passes whatever the bits are, as long as the render
    // has energy.
    if (printGolden())
        std::printf ("GOLDEN %s 0x%016" PRIx64 "ull\n", c.name, value);
    else
        EXPECT_EQ (value, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    ReverbGoldenGated,
    ::testing::Values (
        GatedCase { "steady48", 48000.0, 0.8f, 2.5f, 0.5f, 20.0f, 0.3f, &standardBlocks, Script::steady, 2.0, 0x406d027649e7bf81ull },
        GatedCase { "steady44odd", 44100.0, 0.5f, 1.2f, 0.0f, 0.0f, 0.0f, &oddBlocks, Script::steady, 2.0, 0x0069788feecbdcf2ull },
        GatedCase { "steady96large", 96000.0, 1.0f, 6.0f, 1.0f, 150.0f, 0.0f, &largeBlocks, Script::steady, 1.5, 0x054809c57317861aull },
        GatedCase { "steady8k", 8000.0, 0.7f, 0.8f, 0.3f, 3.0f, 0.1f, &oddBlocks, Script::steady, 3.0, 0x5ee454db4436be2aull },
        GatedCase { "tinyRate", 300.0, 0.9f, 2.0f, 0.2f, 10.0f, 0.0f, &oddBlocks, Script::steady, 20.0, 0xc00a353384e78f5aull },
        GatedCase { "gate48", 48000.0, 0.6f, 3.0f, 0.7f, 5.0f, 0.25f, &oddBlocks, Script::inputStops, 2.0, 0x771d16a2a56c2030ull },
        GatedCase { "gate96", 96000.0, 0.6f, 1.0f, 0.1f, 0.0f, 0.05f, &standardBlocks, Script::inputStops, 1.0, 0xb78d97556597dbc3ull },
        GatedCase { "amount44", 44100.0, 0.8f, 2.0f, 0.4f, 12.0f, 0.0f, &oddBlocks, Script::amountSteps, 2.0, 0x5c6cbc44f773d028ull },
        GatedCase { "sweep48", 48000.0, 0.7f, 1.0f, 0.5f, 0.0f, 0.2f, &oddBlocks, Script::parameterSweep, 2.0, 0x41b183ccef4c2a40ull },
        GatedCase { "sweep96", 96000.0, 0.7f, 1.0f, 0.5f, 0.0f, 0.2f, &standardBlocks, Script::parameterSweep, 1.0, 0xb536ebfc4ad9ad2cull },
        GatedCase { "badArgs44", 44100.0, 0.7f, 1.5f, 0.5f, 8.0f, 0.1f, &oddBlocks, Script::badArguments, 1.5, 0x2e0ac5de8a284286ull },
        GatedCase { "hostile48", 48000.0, 0.9f, 7.75f, 0.0f, 0.0f, 0.0f, &oddBlocks, Script::hostileInput, 2.0, 0x7cef5f17124d9a54ull },
        GatedCase { "hostile96", 96000.0, 1.0f, 4.0f, 0.9f, 30.0f, 0.5f, &standardBlocks, Script::hostileInput, 1.0, 0x4c199618cdaff963ull },
        GatedCase { "reset48", 48000.0, 0.8f, 2.5f, 0.5f, 20.0f, 0.3f, &oddBlocks, Script::resetHalfway, 2.0, 0x227b8d47b156b5f8ull }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// tick and tickBlock

enum class Form
{
    singleTicks, // tick() per sample
    blocks,      // tickBlock() in blocks, with the arguments changing between blocks
    mixed        // tick() and tickBlock() alternating on one reverb
};

// One row of the tick table, filled by position. With Form::singleTicks the decay, damping and
// pre-delay hold for the whole render; the other two forms vary them from block to block around
// these values.
struct TickCase
{
    const char* name;
    double sampleRate;
    float decaySeconds;
    float damping;
    int preDelaySamples;
    const std::vector<int>* blocks;
    Form form;
    bool hostileInput;
    double seconds;
    std::uint64_t expected;
};

void PrintTo (const TickCase& c, std::ostream* os) { *os << c.name; }

std::uint64_t renderTicks (const TickCase& c)
{
    const int length = int (c.seconds * c.sampleRate);
    // One input feeds both wet channels and is not overwritten, unlike in the gated render. What
    // gets hashed is the wet signal alone.
    const auto input = c.hostileInput ? hostile (length, 21) : bursts (length, 21, int (c.sampleRate * 0.33));
    std::vector<float> wetLeft ((size_t) length), wetRight ((size_t) length);

    StereoReverb reverb;
    reverb.prepare (c.sampleRate);
    Blocks blocks { *c.blocks };
    int block = 0;
    for (int off = 0; off < length; ++block)
    {
        const int n = blocks.take (length - off);
        // The decay is multiplied by 1, 1.25, 1.5 and 1.75 in turn, and the damping grows by 0,
        // 0.2 and 0.4 but stops at 1.
        const float decay = c.form == Form::singleTicks ? c.decaySeconds : c.decaySeconds * (1.0f + 0.25f * float (block % 4));
        const float damping = c.form == Form::singleTicks ? c.damping : std::min (1.0f, c.damping + 0.2f * float (block % 3));
        // The pre-delay is multiplied by 0, 1 and 2 in turn, and every fifth block takes 3 off, so
        // block 9 asks for -3 samples whatever the base is. The base of 8188 in
        // longestPreDelayBlocks48 reaches 16376, the same pre-delay that longestPreDelay48 holds
        // throughout.
        const int preDelay = c.form == Form::singleTicks ? c.preDelaySamples : c.preDelaySamples * (block % 3) - (block % 5 == 4 ? 3 : 0);

        // In the mixed form even blocks go sample by sample and odd ones in a single call, on the
        // same reverb, so each way must continue from the state the other left. For single ticks
        // the block sizes have no effect, as the arguments never change.
        if (c.form == Form::singleTicks || (c.form == Form::mixed && block % 2 == 0))
        {
            for (int i = off; i < off + n; ++i)
            {
                const auto out = reverb.tick (input[(size_t) i], decay, damping, preDelay);
                wetLeft[(size_t) i] = out.left;
                wetRight[(size_t) i] = out.right;
            }
        }
        else
        {
            reverb.tickBlock (input.data() + off, wetLeft.data() + off, wetRight.data() + off, n, decay, damping, preDelay);
        }
        off += n;
    }

    Hash h;
    h.add (wetLeft);
    h.add (wetRight);
    EXPECT_GT (energy (wetLeft) + energy (wetRight), 0.0) << c.name;
    return h.value;
}

class ReverbGoldenTicks : public ::testing::TestWithParam<TickCase>
{
};

TEST_P (ReverbGoldenTicks, OutputBitsMatchTheReference)
{
    const auto& c = GetParam();
    const auto value = renderTicks (c);
    if (printGolden())
        std::printf ("GOLDEN %s 0x%016" PRIx64 "ull\n", c.name, value);
    else
        EXPECT_EQ (value, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    ReverbGoldenTicks,
    ::testing::Values (
        TickCase { "single48", 48000.0, 1.5f, 0.3f, 0, &oddBlocks, Form::singleTicks, false, 1.0, 0x47553aa6b13e545aull },
        TickCase { "single44PreDelay", 44100.0, 2.5f, 0.6f, 441, &oddBlocks, Form::singleTicks, false, 1.0, 0xf969edf246fcd246ull },
        TickCase { "blocks48", 48000.0, 2.125f, 0.5f, 0, &oddBlocks, Form::blocks, false, 2.0, 0xa4b733c4fed528e9ull },
        TickCase { "blocks44", 44100.0, 0.7f, 0.0f, 100, &standardBlocks, Form::blocks, false, 2.0, 0xb135954e0bddf2ccull },
        TickCase { "blocks96", 96000.0, 5.0f, 1.0f, 2000, &largeBlocks, Form::blocks, false, 1.5, 0x7fa15bb8341fdea4ull },
        TickCase { "blocks8k", 8000.0, 1.0f, 0.4f, 7, &oddBlocks, Form::blocks, false, 3.0, 0x3ae7993adbd088baull },
        TickCase { "blocksTinyRate", 250.0, 3.0f, 0.2f, 2, &oddBlocks, Form::blocks, false, 30.0, 0x1a0cccfc2618b640ull },
        TickCase { "longestPreDelay48", 48000.0, 1.0f, 0.5f, 16384 - 8, &standardBlocks, Form::singleTicks, false, 1.0, 0x3385b5da592bee11ull },
        TickCase { "longestPreDelayBlocks48", 48000.0, 1.0f, 0.5f, (16384 - 8) / 2, &largeBlocks, Form::blocks, false, 1.5, 0x9309cf4c37dd8719ull },
        TickCase { "mixed48", 48000.0, 1.8f, 0.5f, 37, &oddBlocks, Form::mixed, false, 2.0, 0xece871dcb376cbd5ull },
        TickCase { "hostileBlocks48", 48000.0, 7.75f, 0.0f, 0, &oddBlocks, Form::blocks, true, 2.0, 0x74635074260ed087ull },
        TickCase { "hostileSingle44", 44100.0, 3.0f, 0.5f, 10, &oddBlocks, Form::singleTicks, true, 1.0, 0xab4df606b919cd39ull }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// The reverse swell and the region swell

struct SwellCase
{
    // Both swells use the rate, amount and damping, while `mix` and `maxLeadSeconds` go to the
    // region swell alone.
    const char* name;
    double sampleRate;
    float amount;
    float damping;
    float mix;
    float maxLeadSeconds;
    double regionSeconds;
    bool hostileInput;
    std::uint64_t expected;
};

void PrintTo (const SwellCase& c, std::ostream* os) { *os << c.name; }

std::uint64_t renderSwells (const SwellCase& c)
{
    // A track with the region in its middle.
    const int region = int (c.regionSeconds * c.sampleRate);
    // The margins put real samples on both sides of the region. half48 has 14400 + 48000 + 14400 =
    // 76800 samples, and its region begins at 14400.
    const int margin = int (0.3 * c.sampleRate);
    const int length = margin + region + margin;
    auto left = c.hostileInput ? hostile (length, 31) : bursts (length, 31, int (c.sampleRate * 0.17));
    auto right = c.hostileInput ? hostile (length, 32) : bursts (length, 32, int (c.sampleRate * 0.17));

    Hash h;
    // The same region is rendered in two ways: here through pointers to its first sample and a
    // length, and below from the whole track with its start and end positions.
    const auto swell = renderReverseSwell (left.data() + margin, right.data() + margin, region, c.sampleRate, c.amount, c.damping);
    // The offset is hashed along with the samples, so a swell with the right samples in the wrong
    // place fails too. The cast gives a negative offset a definite unsigned value.
    h.add (std::uint32_t (swell.offset));
    h.add (swell.left);
    h.add (swell.right);

    const auto regionSwell = renderRegionSwell (left, right, margin, margin + region, c.amount, c.sampleRate, c.mix, c.maxLeadSeconds, c.damping);
    h.add (std::uint32_t (regionSwell.offset));
    h.add (regionSwell.left);
    h.add (regionSwell.right);

    EXPECT_GT (energy (swell.left) + energy (regionSwell.right), 0.0) << c.name;
    return h.value;
}

class ReverbGoldenSwell : public ::testing::TestWithParam<SwellCase>
{
};

TEST_P (ReverbGoldenSwell, OutputBitsMatchTheReference)
{
    const auto& c = GetParam();
    const auto value = renderSwells (c);
    if (printGolden())
        std::printf ("GOLDEN %s 0x%016" PRIx64 "ull\n", c.name, value);
    else
        EXPECT_EQ (value, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    ReverbGoldenSwell,
    ::testing::Values (
        SwellCase { "half48", 48000.0, 0.5f, 0.5f, 0.7f, 0.0f, 1.0, false, 0xf053932df367adeaull },
        SwellCase { "none44", 44100.0, 0.0f, 0.0f, 1.0f, 0.0f, 0.6, false, 0x9365516b96a4fbe6ull },
        SwellCase { "full96", 96000.0, 1.0f, 1.0f, 0.4f, 1.5f, 0.5, false, 0x3b71f6e203e48525ull },
        SwellCase { "short44", 44100.0, 0.3f, 0.8f, 0.9f, 0.25f, 0.01, false, 0x21272911a9a25e8bull },
        SwellCase { "lowRate", 8000.0, 0.7f, 0.2f, 0.5f, 0.0f, 1.0, false, 0xc7ff0b5bc93ade3dull },
        SwellCase { "hostile48", 48000.0, 0.6f, 0.4f, 0.8f, 0.0f, 0.8, true, 0x5eb8682a0269f105ull }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
} // namespace pk::drop
