// What a host relies on: the bypassed output is the input delayed by exactly the reported
// latency, as the processed output is; the one program has a name; and a state chunk of any
// bytes restores safely.

#include "StateFixture.h"

#include "processor/PluginProcessor.h"

#include "document/PresetTable.h"
#include "live/LiveZorpChainHandover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// The largest latency tested is 144 samples (1.5 ms at 96 kHz), so an impulse at 1000 still comes
// out long before sample 12000, and output that comes too early shows as an arrival below 1000
// plus the latency.
constexpr int impulseAt = 1000;
constexpr int length = 12000;

// The value is normalised to 0..1, so 1.0 switches a toggle such as "bypass" on. The id must name
// an existing parameter, because the pointer from the lookup is used unchecked.
void setParameter (PlonkwerkAudioProcessor& p, const char* id, float normalised)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (normalised);
}

/** Runs a stereo signal through the processor in host blocks of `hostBlock` samples. */
std::vector<float> runThrough (PlonkwerkAudioProcessor& p, const std::vector<float>& input, int hostBlock)
{
    std::vector<float> output;
    output.reserve (input.size());
    juce::MidiBuffer midi;
    // The last block is shortened to what is left: 12000 samples in blocks of 4096 run as 4096,
    // 4096 and 3808. Both channels get the same input, and only the left output is kept.
    for (std::size_t start = 0; start < input.size(); start += (std::size_t) hostBlock)
    {
        const int n = (int) std::min<std::size_t> ((std::size_t) hostBlock, input.size() - start);
        juce::AudioBuffer<float> buffer (2, n);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + start, n);
        p.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
            output.push_back (buffer.getSample (0, i));
    }
    return output;
}

std::vector<float> impulse()
{
    std::vector<float> x ((std::size_t) length, 0.0f);
    x[(std::size_t) impulseAt] = 0.5f;
    return x;
}

/** Where an impulse comes out: the first sample above a thousandth of the loudest one. */
int arrival (const std::vector<float>& y)
{
    // The threshold is relative to the peak, so a voice that changes the level still gives the
    // same arrival: a peak of 0.5 puts it at 0.0005. Silence has a peak of 0, no sample exceeds 0,
    // and the result is -1.
    float peak = 0.0f;
    for (float v : y)
        peak = std::max (peak, std::abs (v));
    for (std::size_t i = 0; i < y.size(); ++i)
        if (std::abs (y[i]) > 0.001f * peak)
            return (int) i;
    return -1;
}

struct LatencyCase
{
    double rate;
    int hostBlock;
};

void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.rate << " Hz, blocks of " << c.hostBlock; }

class HostLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (HostLatency, BypassIsTheInputDelayedByExactlyTheReportedLatency)
{
    const auto c = GetParam();
    PlonkwerkAudioProcessor p;
    // Bypass is set before prepareToPlay because the comparison below starts at the very first
    // output sample.
    setParameter (p, "bypass", 1.0f);
    p.prepareToPlay (c.rate, c.hostBlock);

    const int latency = p.getLatencySamples();
    // The latency is 1.5 ms rounded to whole samples: 66.15 gives 66 at 44.1 kHz, then 72 at 48
    // kHz and 144 at 96 kHz. The minimum of 4 doesn't matter at these rates.
    EXPECT_EQ (latency, std::max (4, (int) std::lround (0.0015 * c.rate)));

    std::mt19937 rng (7u);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> input ((std::size_t) length);
    for (auto& x : input)
        x = noise (rng);

    const auto output = runThrough (p, input, c.hostBlock);
    for (int i = 0; i < length; ++i)
    {
        // Silence fills the first `latency` samples, then the input follows. The comparison is
        // exact, so even a tiny gain change or filter in the bypass path fails here.
        const float expected = i < latency ? 0.0f : input[(std::size_t) (i - latency)];
        ASSERT_EQ (output[(std::size_t) i], expected) << "sample " << i;
    }
}

TEST_P (HostLatency, WetAndDryImpulsesArriveAtTheReportedLatency)
{
    const auto c = GetParam();

    PlonkwerkAudioProcessor bypassed;
    setParameter (bypassed, "bypass", 1.0f);
    bypassed.prepareToPlay (c.rate, c.hostBlock);
    const int latency = bypassed.getLatencySamples();
    EXPECT_EQ (arrival (runThrough (bypassed, impulse(), c.hostBlock)), impulseAt + latency);

    // Through the live preset voice of the first preset.
    PlonkwerkAudioProcessor voiced;
    voiced.prepareToPlay (c.rate, c.hostBlock);
    EXPECT_EQ (voiced.getLatencySamples(), latency);
    EXPECT_EQ (arrival (runThrough (voiced, impulse(), c.hostBlock)), impulseAt + latency);

    // Through the live Zorp chain of an edited drop without Zorps: its limiter alone.
    PlonkwerkAudioProcessor limited;
    {
        // The document is changed only under its lock. The recipe index of -1 marks the treatment
        // as edited, so it isn't played by a preset voice.
        const juce::ScopedLock sl (limited.documentLock);
        limited.document.treatment = pk::drop::Treatment {};
        limited.document.treatment.recipe = -1;
    }
    limited.prepareToPlay (c.rate, c.hostBlock);
    // Without this check the arrival could be measured through the preset voice and pass without
    // the chain having run.
    ASSERT_TRUE (limited.useZorpChain.load());
    EXPECT_EQ (limited.getLatencySamples(), latency);
    EXPECT_EQ (arrival (runThrough (limited, impulse(), c.hostBlock)), impulseAt + latency);

    // The hand-over's own limiter, which runs while no Zorp chain is installed.
    pk::drop::LiveZorpChainHandover handover;
    handover.prepare (c.rate, 512);
    auto left = impulse(), right = impulse();
    // The hand-over works in place on both channels; its last block has 12000 - 23 * 512 = 224
    // samples.
    for (int start = 0; start < length; start += 512)
        handover.process (left.data() + start, right.data() + start, std::min (512, length - start));
    EXPECT_EQ (arrival (left), impulseAt + latency);
}

// Blocks of 1 and 64 samples are shorter than each latency tested (66, 72 and 144), so the delay
// must carry over from block to block. Blocks of 4096 hold the whole delay.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, HostLatency,
                          ::testing::Values (LatencyCase { 44100.0, 1 }, LatencyCase { 44100.0, 64 }, LatencyCase { 44100.0, 4096 },
                                             LatencyCase { 48000.0, 1 }, LatencyCase { 48000.0, 64 }, LatencyCase { 48000.0, 4096 },
                                             LatencyCase { 96000.0, 1 }, LatencyCase { 96000.0, 64 }, LatencyCase { 96000.0, 4096 }));

TEST (HostFitness, TheOneProgramIsNamedDefault)
{
    PlonkwerkAudioProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), "Default");
}

TEST (HostFitness, HostileStateChunksRestoreNothingAndReturnQuickly)
{
    PlonkwerkAudioProcessor p;
    // Two of the chunks below carry 0.1 for "space", so a chunk that was wrongly restored would
    // change this 0.75 and show in the XML text.
    setParameter (p, "space", 0.75f);
    const auto before = p.parameters.copyState().createXml()->toString();

    // The 30000 elements are nested and never closed, which costs a recursive parser a stack frame
    // or more per level.
    std::string deep;
    for (int i = 0; i < 30000; ++i)
        deep += "<PlonkwerkState>";
    // Two million attributes with different names make any work that grows with the square of
    // their number far too slow for the time limit.
    std::string wide = "<PlonkwerkState";
    for (int i = 0; i < 2000000; ++i)
        wide += " a" + std::to_string (i) + "=\"1\"";
    wide += "/>";

    // In turn: an entity that refers to itself, a binary property with a length of -1, a broken
    // attribute ending in a byte that isn't valid UTF-8, the deep and the wide text, an external
    // document type, and a parameter tree whose type differs only in case.
    const std::string texts[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE PlonkwerkState [<!ENTITY e \"&e;\">]><PlonkwerkState a=\"&e;\"/>",
        "<PlonkwerkState><PlonkwerkParams base64:x=\"-1.AAAA\"><PARAM id=\"space\" value=\"0.1\"/><?x?>b</PlonkwerkParams></PlonkwerkState>",
        std::string ("<r\rn=\"") + '\xff',
        deep,
        wide,
        "<!DOCTYPE PlonkwerkState SYSTEM \"/dev/zero\"><PlonkwerkState><PlonkwerkParams/></PlonkwerkState>",
        "<PlonkwerkState><plonkwerkparams><PARAM id=\"space\" value=\"0.1\"/></plonkwerkparams></PlonkwerkState>", // not exactly the type
    };

    for (const auto& text : texts)
    {
        const auto chunk = pk::test::chunkOfText (text);
        const auto start = std::chrono::steady_clock::now();
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 2.0);
        // Comparing after each text ties a failure to its chunk. Only 80 characters are printed,
        // as the wide text is many megabytes long.
        EXPECT_EQ (p.parameters.copyState().createXml()->toString(), before) << text.substr (0, 80);
    }

    std::mt19937 rng (99u);
    for (int round = 0; round < 200; ++round)
    {
        // Sizes run from 0 to 63 bytes, so empty chunks can occur too. The fixed seed repeats the
        // same sequence on each run.
        juce::MemoryBlock bytes ((std::size_t) (rng() % 64));
        for (std::size_t i = 0; i < bytes.getSize(); ++i)
            static_cast<char*> (bytes.getData())[i] = (char) rng();
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }
    EXPECT_EQ (p.parameters.copyState().createXml()->toString(), before);
}

TEST (HostFitness, ANormalStateStillRestores)
{
    PlonkwerkAudioProcessor saved;
    setParameter (saved, "space", 0.75f);
    setParameter (saved, "preset", 0.5f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    PlonkwerkAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (restored.spaceValue->load(), saved.spaceValue->load());
    EXPECT_FLOAT_EQ (restored.presetValue->load(), saved.presetValue->load());
    // The two values above are what the processor reads while running; this compares the whole
    // parameter tree, so a parameter not named here must survive the round trip as well.
    EXPECT_TRUE (restored.parameters.copyState().isEquivalentTo (saved.parameters.copyState()));
}
} // namespace
