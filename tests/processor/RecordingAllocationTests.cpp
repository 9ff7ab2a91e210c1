// The audio thread allocates and frees nothing while a recording is armed, listens, records and
// stops, however it stops, in the plug-in and in the standalone program. Only processBlock is
// counted; what the message thread does between blocks (arming, the click, storing) is not.

#include "RecordingFixture.h"

#include "AllocationCounter.h"
#include "CaseNames.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;
constexpr int hostBlock = 512;

enum class Ending
{
    clickWhileRecording,
    clickWhileListening,
    transportStop,
    fullTake,
};

struct AllocationCase
{
    const char* name;
    Ending ending;
    juce::AudioProcessor::WrapperType type;
};

// GoogleTest finds this through the type's namespace, so it has to stay in the same one; without
// it a failing case would be printed as raw bytes.
void PrintTo (const AllocationCase& c, std::ostream* os) { *os << c.name; }

const AllocationCase allocationCases[] = {
    { "click while recording", Ending::clickWhileRecording, juce::AudioProcessor::wrapperType_VST3 },
    { "click while listening", Ending::clickWhileListening, juce::AudioProcessor::wrapperType_VST3 },
    { "transport stop", Ending::transportStop, juce::AudioProcessor::wrapperType_VST3 },
    { "full take", Ending::fullTake, juce::AudioProcessor::wrapperType_VST3 },
    { "standalone click while recording", Ending::clickWhileRecording, juce::AudioProcessor::wrapperType_Standalone },
    { "standalone full take", Ending::fullTake, juce::AudioProcessor::wrapperType_Standalone },
};

struct RecordingAllocations : ::testing::TestWithParam<AllocationCase>
{
};
}

TEST_P (RecordingAllocations, TheAudioThreadAllocatesAndFreesNothing)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    const auto& c = GetParam();

    RecordingSession s (c.type, 48000.0, hostBlock);
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    AllocationCounts total;
    juce::int64 sample = 0;

    // Plays whole blocks, rounding up: 0.2 s is 9600 samples, 18.75 blocks, so 19 are run. The
    // sample position and the clock carry over from one call to the next, so signals and time go
    // on without a jump.
    auto run = [&] (double seconds, const Signal& signal) {
        const auto blocks = (juce::int64) std::ceil (seconds * 48000.0 / hostBlock);
        for (juce::int64 b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < hostBlock; ++i)
                    buffer.setSample (ch, i, signal (ch, sample + i));
            sample += hostBlock;
            s.clock.ms += 1000.0 * hostBlock / 48000.0;

            // Created after the buffer is filled and the clock moved on, so that processBlock is
            // the one call it covers.
            ScopedAllocationCounter counter;
            s.p->processBlock (buffer, midi);
            const auto counts = counter.counts();
            total.allocations += counts.allocations;
            total.frees += counts.frees;
        }
    };

    // The transport has to be running before the recording is armed; otherwise the later change to
    // false would be no stop at all.
    if (c.ending == Ending::transportStop)
        s.head.isPlaying = true;
    run (0.2, speech()); // idle, monitored

    s.p->startRecording();
    run (0.5, silence()); // listening
    ASSERT_EQ (s.p->getRecordState(), Plonkwerk::recordListening);

    if (c.ending != Ending::clickWhileListening)
    {
        run (1.0, speech()); // the onset, then recording
        ASSERT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording);
    }

    switch (c.ending)
    {
        case Ending::clickWhileRecording:
        case Ending::clickWhileListening:
            s.p->stopRecording();
            break;
        case Ending::transportStop:
            s.head.isPlaying = false;
            break;
        case Ending::fullTake:
            // No stop is asked for here. With the second already run this makes 60.1 s of speech,
            // within which the take has to fill up and end by itself.
            run (59.1, speech());
            break;
    }
    run (0.1, speech()); // the stop is taken
    ASSERT_EQ (s.p->getRecordState(), Plonkwerk::recordStopped) << c.name;

    ASSERT_TRUE (s.settle()); // storing, on the message thread
    run (0.2, speech());      // idle again with the take let go

    // The totals cover the idle, listening, recording, stopping and idle-again blocks together, so
    // a failure doesn't tell which phase caused it.
    EXPECT_EQ (total.allocations, 0u) << c.name;
    EXPECT_EQ (total.frees, 0u) << c.name;
    // Stopping before any onset leaves nothing to store, so that ending alone must yield no vocal.
    EXPECT_EQ (s.vocal() != nullptr, c.ending != Ending::clickWhileListening) << c.name;
}

INSTANTIATE_TEST_SUITE_P (EveryEnding, RecordingAllocations, ::testing::ValuesIn (allocationCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });
