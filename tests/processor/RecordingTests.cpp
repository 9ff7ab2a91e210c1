// Mic recording driven through processBlock at 48 kHz and tick() on a set clock: the onset and
// its pre-roll, the trailing-quiet rule, the ways a take ends, a second start, the INPUT switch
// after a take, the sizes of the ring and the take, and a sample-rate change while recording.

#include "RecordingFixture.h"

#include "CaseNames.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;

// Gives the index of the first frame in which either channel exceeds 0.001 in magnitude, or -1 if
// there is none. The limit equals the onset threshold, so quiet(), which peaks at 0.0005, is
// passed over, while speech() at its default level stays at 0.2 or more and is found at its first
// sample. Both channels are read, so the buffer must have two.
int firstLoudIndex (const juce::AudioBuffer<float>& samples)
{
    for (int i = 0; i < samples.getNumSamples(); ++i)
        if (std::abs (samples.getSample (0, i)) > 0.001f || std::abs (samples.getSample (1, i)) > 0.001f)
            return i;
    return -1;
}
}

// Checks that the pre-roll is independent of how the host cuts the audio, from single samples up
// to 4096, which is more than the 512 samples the processor was prepared for.
TEST (MicRecording, AfterASecondOfSilenceTheTakeStartsWithFiftyMillisecondsOfIt)
{
    // The onset can fall anywhere in a host block and in the prepared sub-block.
    for (const int hostBlock : { 480, 64, 4096, 1 })
    {
        RecordingSession s;
        s.p->startRecording();
        EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordListening);
        // The 17 extra samples make the silence end in a short block for the three larger sizes:
        // 48017 samples in blocks of 480 leave a last one of 17.
        s.feedSamples (s.samples (1.0) + 17, silence(), hostBlock);
        EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordListening) << "silence does not start the take";
        EXPECT_EQ (s.p->getRecordedSeconds(), 0.0);

        s.feed (1.0, speech(), hostBlock);
        EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording);
        // The length shown while recording includes the pre-roll: 2400 + 48000 samples are 50400,
        // or 1.05 s.
        EXPECT_NEAR (s.p->getRecordedSeconds(), 1.05, 0.001);

        s.p->stopRecording();
        // stopRecording() leaves a request that the audio thread takes in its next block, so a
        // block has to run before settle() can store the take. Its 64 silent samples are not part
        // of the 50400 expected below.
        s.block();
        ASSERT_TRUE (s.settle());
        const auto v = s.vocal();
        ASSERT_NE (v, nullptr) << "host block " << hostBlock;
        EXPECT_EQ (firstLoudIndex (v->samples), 2400) << "host block " << hostBlock;
        EXPECT_EQ (v->samples.getNumSamples(), 2400 + 48000) << "host block " << hostBlock;
        EXPECT_EQ (v->sampleRate, 48000.0);
    }
}

// With fewer samples heard since arming than the 2400 the ring can hold, the take starts with
// those 100 and is not padded with zeros: 100 + 24000 samples in all.
TEST (MicRecording, AnOnsetRightAfterArmingKeepsOnlyThePreRollThereIs)
{
    RecordingSession s;
    s.p->startRecording();
    s.feedSamples (100, silence());
    s.feed (0.5, speech());
    s.p->stopRecording();
    s.block();
    ASSERT_TRUE (s.settle());
    ASSERT_NE (s.vocal(), nullptr);
    EXPECT_EQ (firstLoudIndex (s.vocal()->samples), 100);
    EXPECT_EQ (s.vocal()->samples.getNumSamples(), 100 + 24000);
}

// Quiet is counted from the last loud sample and the limit is strict. At 48 kHz half a second is
// 24000 samples: exactly that many stay, while one more removes the whole tail, not just the part
// over the limit.
TEST (MicRecording, TrailingQuietIsCutOnlyWhenLongerThanHalfASecond)
{
    struct Case
    {
        const char* name;
        int quietSamples;
        bool cut;
    };
    const Case cases[] = {
        { "0.4 s of quiet stays", 19200, false },
        { "exactly 0.5 s stays", 24000, false },
        { "0.5 s and one sample is cut", 24001, true },
        { "2 s of quiet is cut after the last loud sample", 96000, true },
        { "no quiet at all", 0, false },
    };

    for (const auto& c : cases)
    {
        RecordingSession s;
        s.p->startRecording();
        s.feed (1.0, silence());
        s.feed (1.0, speech());
        // quiet() is not digital zero, so this also shows that the tail is judged by level. The
        // stop block adds nothing to the count; if its 64 samples were recorded, the case of
        // exactly 24000 would reach 24064 and be cut.
        s.feedSamples (c.quietSamples, quiet());
        s.p->stopRecording();
        s.block();
        ASSERT_TRUE (s.settle()) << c.name;

        const int loudEnd = 2400 + 48000;
        // With 19200 quiet samples the take keeps 50400 + 19200 = 69600, or 1.45 s. With 24001 it
        // falls back to 50400, or 1.05 s.
        const int expected = c.cut ? loudEnd : loudEnd + c.quietSamples;
        ASSERT_NE (s.vocal(), nullptr) << c.name;
        EXPECT_EQ (s.vocal()->samples.getNumSamples(), expected) << c.name;
        EXPECT_DOUBLE_EQ (s.p->getLastTakeSeconds(), expected / 48000.0) << c.name;
        // Once idle, getRecordedSeconds() gives the length after the cut, so it must agree with
        // getLastTakeSeconds().
        EXPECT_DOUBLE_EQ (s.p->getRecordedSeconds(), expected / 48000.0) << c.name << ": idle shows the last take";
    }
}

// Without an onset there is no take to keep. Noise below the threshold has to give the same result
// as digital silence, hence the two rounds.
TEST (MicRecording, StoppingWhileStillListeningRecordsNothingAndLoadsNothing)
{
    for (const bool quietRoom : { false, true })
    {
        RecordingSession s;
        s.p->startRecording();
        s.feed (2.0, quietRoom ? quiet() : silence());
        s.p->stopRecording();
        s.block();
        EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordStopped);
        // One timer step must be enough to go from stopped to idle. The load counters are read
        // before settle() because settle() waits for loads to finish and would hide one that had
        // been started by mistake.
        s.p->tick();

        EXPECT_EQ (s.p->recordState.load(), Plonkwerk::recordIdle);
        EXPECT_EQ (s.p->getRecordStatus(), nothingRecordedText());
        EXPECT_EQ (s.p->loadsInFlight.load(), 0) << "nothing is loaded";
        EXPECT_EQ (s.p->takeNameLoadId.load(), 0);
        ASSERT_TRUE (s.settle());
        EXPECT_EQ (s.vocal(), nullptr);
        EXPECT_FALSE (s.p->takesFolder().exists()) << "no file is written";
        EXPECT_EQ (s.p->getRecordedSeconds(), 0.0);
    }
}

// What ends a recording is the change from playing to stopped, seen by the audio thread between
// two blocks. While still listening the same change is ignored, so the user can stop the host and
// then begin to speak.
TEST (MicRecording, TheHostTransportStoppingEndsOnlyARunningRecording)
{
    struct Case
    {
        const char* name;
        bool speakFirst;
        int stateAfterStop;
    };
    const Case cases[] = {
        { "listening goes on listening", false, Plonkwerk::recordListening },
        { "recording stops", true, Plonkwerk::recordStopped },
    };

    for (const auto& c : cases)
    {
        RecordingSession s;
        s.head.isPlaying = true;
        // This block lets the processor see the transport playing before the recording is armed.
        s.block();
        s.p->startRecording();
        s.feed (0.5, c.speakFirst ? speech() : silence());
        s.head.isPlaying = false;
        s.block();
        EXPECT_EQ (s.p->getRecordState(), c.stateAfterStop) << c.name;

        // A transport that stands still ends nothing more: the state stays.
        s.feed (0.2, silence());
        // The state can still be recordStopped here because feed() runs audio blocks but no timer
        // steps, and it is tick() that stores the take and returns to idle.
        EXPECT_EQ (s.p->getRecordState(), c.stateAfterStop) << c.name;
    }

    // A recording that started while the transport stood still ends with the next stop only.
    RecordingSession s;
    s.p->startRecording();
    s.feed (0.5, speech());
    s.head.isPlaying = true;
    s.feed (0.5, speech());
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording);
    s.head.isPlaying = false;
    s.block();
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordStopped);
    ASSERT_TRUE (s.settle());
    ASSERT_NE (s.vocal(), nullptr);
    // Both halves of the speech are kept, 24000 + 24000 samples. Nobody called stopRecording(),
    // and the block in which the transport stopped is not recorded.
    EXPECT_EQ (s.vocal()->samples.getNumSamples(), 48000);
}

// The pre-roll comes on top of the sixty seconds, so a full take is 2400 + 2880000 = 2882400
// samples, or 60.05 s. When it is full the audio thread stops by itself, without a click or a
// change of the transport.
TEST (MicRecording, AFullSixtySecondTakeStopsItselfAndIsStored)
{
    RecordingSession s;
    s.p->startRecording();
    s.feed (0.2, silence(), 4096);
    // Pre-roll and speech now fill 2877600 samples, 4800 short of the capacity. The next 0.2 s
    // bring 9600, so the last 4800 of them find no room and are dropped.
    s.feed (59.9, speech(), 4096);
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording);
    s.feed (0.2, speech(), 4096);
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordStopped) << "nobody clicked";
    EXPECT_EQ (s.p->takeSamplesWritten.load(), 2400 + 48000 * 60);

    ASSERT_TRUE (s.settle());
    ASSERT_NE (s.vocal(), nullptr);
    EXPECT_EQ (s.vocal()->samples.getNumSamples(), 2400 + 48000 * 60);
    EXPECT_EQ (s.p->getRecordStatus(), PlonkwerkAudioProcessor::savedTakeStatus (60.05, s.vocal()->takeFile));
    EXPECT_TRUE (juce::File (s.vocal()->takeFile).existsAsFile());
}

// Arming is accepted only from idle. The buffer pointer, state and sample count are compared
// because the audio thread is using that buffer: a second start must neither replace it nor reset
// the count, and it reports no error.
TEST (MicRecording, ASecondStartWhileListeningOrRecordingChangesNothing)
{
    for (const bool recording : { false, true })
    {
        RecordingSession s;
        s.p->startRecording();
        s.feed (0.3, recording ? speech() : silence());
        auto* take = s.p->takeBuffer.load();
        const int state = s.p->getRecordState();
        const int written = s.p->takeSamplesWritten.load();

        s.p->startRecording();
        EXPECT_EQ (s.p->takeBuffer.load(), take);
        EXPECT_EQ (s.p->getRecordState(), state);
        EXPECT_EQ (s.p->takeSamplesWritten.load(), written);
        EXPECT_EQ (s.p->getRecordStatus(), juce::String());

        s.feed (0.3, speech());
        EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording) << "the take goes on";
        EXPECT_GT (s.p->takeSamplesWritten.load(), written);
    }

    // A start while a finished take waits to be stored changes nothing either.
    RecordingSession s;
    s.p->startRecording();
    s.feed (0.3, speech());
    s.p->stopRecording();
    s.block();
    s.p->startRecording();
    // The finished take still belongs to the timer, which has not stored it yet. Starting over
    // here would lose it.
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordStopped);
    ASSERT_TRUE (s.settle());
    ASSERT_NE (s.vocal(), nullptr);
    EXPECT_EQ (s.vocal()->samples.getNumSamples(), 14400) << "speech from the first sample: no pre-roll";
}

// Follows the request flag through its life: the click raises it and leaves the state alone, and
// the next block lowers it and stops before writing, so the count stays at the 24000 samples of
// speech.
TEST (MicRecording, AStopClickIsTakenByTheNextAudioBlock)
{
    RecordingSession s;
    s.p->startRecording();
    s.feed (0.5, speech());
    s.p->stopRecording();
    EXPECT_TRUE (s.p->stopRecordingRequested.load());
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording);
    s.block();
    EXPECT_FALSE (s.p->stopRecordingRequested.load());
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordStopped);
    EXPECT_EQ (s.p->takeSamplesWritten.load(), 24000) << "the stop block itself is not recorded";

    // Stopping or clicking stop again once stopped changes nothing.
    s.p->stopRecording();
    // No request may be left standing when there is nothing to stop.
    EXPECT_FALSE (s.p->stopRecordingRequested.load());
}

// If the host no longer calls processBlock, nobody on the audio side takes the stop request, so
// tick() does it once more than 250 ms have passed since the click. The limit is strict: at 250 ms
// the state is unchanged, at 251 ms the recording ends.
TEST (MicRecording, WithoutAudioTheTimerEndsAStopAfterTwoHundredFiftyMilliseconds)
{
    struct Case
    {
        const char* name;
        bool spoke;
    };
    const Case cases[] = { { "recording keeps what the audio thread published", true },
                           { "listening records nothing", false } };

    for (const auto& c : cases)
    {
        RecordingSession s;
        s.p->startRecording();
        s.feed (1.0, c.spoke ? speech() : silence());
        // Audio stops running: the click is never taken by the audio thread.
        s.p->stopRecording();
        // Only the clock moves. Calling block() or feed() here would let the audio thread take the
        // request, and the fallback would go untested.
        s.clock.ms += 250.0;
        s.p->tick();
        EXPECT_EQ (s.p->getRecordState(), c.spoke ? Plonkwerk::recordRecording : Plonkwerk::recordListening)
            << c.name << ": 250 ms is not yet too late";

        s.clock.ms += 1.0;
        s.p->tick();
        EXPECT_FALSE (s.p->stopRecordingRequested.load()) << c.name;
        EXPECT_EQ (s.p->recordState.load(), Plonkwerk::recordIdle) << c.name << ": stopped and stored in the same step";
        ASSERT_TRUE (s.settle()) << c.name;
        if (c.spoke)
        {
            ASSERT_NE (s.vocal(), nullptr) << c.name;
            // All 48000 samples fed before the click are kept, since the speech began with the
            // first sample after arming.
            EXPECT_EQ (s.vocal()->samples.getNumSamples(), 48000) << c.name;
        }
        else
        {
            EXPECT_EQ (s.vocal(), nullptr) << c.name;
            EXPECT_EQ (s.p->getRecordStatus(), nothingRecordedText()) << c.name;
        }
    }
}

// The wrapper type decides: after a stored take the plug-in turns INPUT off, while the standalone
// program leaves it on. The switch depends on a take being kept, not on the stop itself.
TEST (MicRecording, StoringATakeSwitchesInputOffInThePluginOnly)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        bool inputAfter;
    };
    const Case cases[] = {
        { "VST3 plug-in", juce::AudioProcessor::wrapperType_VST3, false },
        { "standalone program", juce::AudioProcessor::wrapperType_Standalone, true },
    };

    for (const auto& c : cases)
    {
        RecordingSession s (c.type);
        ASSERT_TRUE (s.p->inputOn.load());
        ASSERT_TRUE (s.recordTake ({ { 0.2, silence() }, { 0.5, speech() } })) << c.name;
        ASSERT_NE (s.vocal(), nullptr) << c.name;
        EXPECT_EQ (s.p->inputOn.load(), c.inputAfter) << c.name;
    }

    // A take that kept nothing leaves INPUT alone.
    RecordingSession s;
    ASSERT_TRUE (s.recordTake ({ { 0.5, silence() } }));
    EXPECT_TRUE (s.p->inputOn.load());
}

// Output and recording are separate paths: in the standalone program the output goes to exact zero
// from arming on, drop included, yet the take must still hold the microphone signal.
TEST (MicRecording, TheStandaloneProgramIsSilentWhileARecordingListensOrRecordsAndStillRecords)
{
    RecordingSession s (juce::AudioProcessor::wrapperType_Standalone);
    s.p->adoptPlayBuffer (makePlayBuffer (48000, [] (int, int) { return 0.5f; }));
    s.feed (0.1, speech());
    // This check comes first so that the zeros below mean something: the play buffer holds a
    // constant 0.5 and is heard before arming. Only the last block of a feed is kept in
    // lastOutput, so the levels are those at its end.
    EXPECT_GT (s.lastOutput.getMagnitude (0, s.lastOutput.getNumSamples()), 0.1f) << "the drop plays";

    s.p->startRecording();
    s.feed (0.2, silence());
    EXPECT_EQ (s.lastOutput.getMagnitude (0, s.lastOutput.getNumSamples()), 0.0f) << "listening";
    s.feed (0.5, speech());
    EXPECT_EQ (s.lastOutput.getMagnitude (0, s.lastOutput.getNumSamples()), 0.0f) << "recording";
    s.p->stopRecording();
    s.block();
    ASSERT_TRUE (s.settle());
    ASSERT_NE (s.vocal(), nullptr);
    EXPECT_EQ (s.vocal()->samples.getNumSamples(), 2400 + 24000);
    // Sample 2400 is the first after the pre-roll, so it must equal speech() at index 0, which is
    // 0.25 on the left. A take made from the silenced output would hold 0 here.
    EXPECT_NEAR (s.vocal()->samples.getSample (0, 2400), speech() (0, 0), 1.0e-5f) << "the input was recorded, trimmed at 0 dB";
}

// Both sizes follow the device rate: the ring is 0.05 s and the buffer 60 s plus one ring. At
// 22050.5 Hz the ring is 1102.525, rounded to 1103, and the sixty seconds are 1323030.
TEST (MicRecording, TheRingHoldsFiftyMillisecondsAndATakeSixtySecondsAfterIt)
{
    struct Case
    {
        double rate;
        int ring;
        int capacity;
    };
    const Case cases[] = {
        { 48000.0, 2400, 2880000 + 2400 },
        { 44100.0, 2205, 2646000 + 2205 },
        { 96000.0, 4800, 5760000 + 4800 },
        { 8000.0, 400, 480000 + 400 },
        { 22050.5, 1103, 1323030 + 1103 }, // rounded to the nearest sample
    };

    for (const auto& c : cases)
    {
        RecordingSession s (juce::AudioProcessor::wrapperType_VST3, c.rate);
        EXPECT_EQ (s.p->getPreRollLength(), c.ring) << c.rate;
        s.p->startRecording();
        // No audio has run yet, so the buffer must already be at full size when startRecording()
        // returns.
        const auto* take = s.p->takeBuffer.load();
        ASSERT_NE (take, nullptr) << c.rate;
        EXPECT_EQ (take->capacity, c.capacity) << c.rate;
        EXPECT_EQ (take->samples.getNumChannels(), 2);
        EXPECT_EQ (take->samples.getNumSamples(), c.capacity);
        EXPECT_EQ (take->sampleRate, c.rate);
    }
}

// The pre-roll length is 0 until prepareToPlay() gives a rate, so arming is refused: the state
// stays idle and no buffer is made. The home is declared before the processor so that it is in
// place first and outlives it.
TEST (MicRecording, BeforeAudioWasEverPreparedArmingSaysNothingRecorded)
{
    TemporaryHome home;
    PlonkwerkAudioProcessor p;
    EXPECT_EQ (p.getPreRollLength(), 0);
    p.startRecording();
    EXPECT_EQ (p.recordState.load(), Plonkwerk::recordIdle);
    EXPECT_EQ (p.takeBuffer.load(), nullptr);
    EXPECT_EQ (p.getRecordStatus(), nothingRecordedText());
}

// A take has one sample rate, so a new rate ends it, whether listening or recording. Preparing
// again at the same rate with another block size must let it run on.
TEST (MicRecording, ASampleRateChangeWhileRecordingAbortsTheTake)
{
    struct Case
    {
        const char* name;
        bool spoke;
        double newRate;
        bool aborted;
    };
    const Case cases[] = {
        { "listening, new rate", false, 44100.0, true },
        { "recording, new rate", true, 96000.0, true },
        { "recording, same rate and a new block size", true, 48000.0, false },
    };

    for (const auto& c : cases)
    {
        RecordingSession s;
        s.p->startRecording();
        s.feed (0.5, c.spoke ? speech() : silence());
        s.p->prepareToPlay (c.newRate, 256);

        if (! c.aborted)
        {
            EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording) << c.name;
            s.feed (0.5, speech());
            // An empty recordTake() finishes the take already running: its startRecording()
            // changes nothing while recording, it feeds no parts, and then it stops and settles.
            // The result is 24000 + 24000 samples from both sides of the prepareToPlay() call.
            ASSERT_TRUE (s.recordTake ({})) << c.name;
            ASSERT_NE (s.vocal(), nullptr) << c.name;
            EXPECT_EQ (s.vocal()->samples.getNumSamples(), 48000) << c.name;
            continue;
        }

        // The abort is complete when prepareToPlay() returns, without a timer step: state idle,
        // buffer withdrawn, status set.
        EXPECT_EQ (s.p->recordState.load(), Plonkwerk::recordIdle) << c.name;
        EXPECT_EQ (s.p->takeBuffer.load(), nullptr) << c.name;
        EXPECT_EQ (s.p->getRecordStatus(), "COULDN'T RECORD: the sample rate changed while recording") << c.name;
        EXPECT_EQ (s.p->getLastTakeSeconds(), 0.0) << c.name;

        // The audio goes on at the new rate; the withdrawn take is freed and a new one records.
        s.rate = c.newRate;
        s.feed (0.2, speech());
        ASSERT_TRUE (s.settle()) << c.name;
        EXPECT_EQ (s.vocal(), nullptr) << c.name;
        ASSERT_TRUE (s.recordTake ({ { 0.1, silence() }, { 0.5, speech() } })) << c.name;
        ASSERT_NE (s.vocal(), nullptr) << c.name;
        EXPECT_EQ (s.vocal()->sampleRate, c.newRate) << c.name;
        // The lengths follow the new rate: 2205 + 22050 = 24255 samples at 44100 Hz and 4800 +
        // 48000 = 52800 at 96000 Hz.
        EXPECT_EQ (s.vocal()->samples.getNumSamples(), s.samples (0.05) + s.samples (0.5)) << c.name;
    }
}

// The trim is applied before the samples are written to the take, so the stored vocal has the
// level the user set.
TEST (MicRecording, ATakeRecordsTheTrimmedInputAndReportsItsLengthWhileRecording)
{
    RecordingSession s;
    s.p->setInputTrimDb (-6.0f);
    s.feed (0.05, silence()); // the trim ramp settles
    s.p->startRecording();
    s.feed (0.1, silence());
    s.feed (1.0, speech (0.5f));
    EXPECT_NEAR (s.p->getRecordedSeconds(), 1.05, 1.0e-9);
    s.p->stopRecording();
    s.block();
    EXPECT_NEAR (s.p->getRecordedSeconds(), 1.05, 1.0e-9) << "stopped";
    ASSERT_TRUE (s.settle());
    ASSERT_NE (s.vocal(), nullptr);
    // Decibels to a factor is 10^(dB/20), here 10^(-0.3), about 0.501. At speech index 100 the
    // left input of about 0.452 is therefore stored as about 0.227.
    const float gain = std::pow (10.0f, -6.0f * 0.05f);
    EXPECT_NEAR (s.vocal()->samples.getSample (0, 2400 + 100), speech (0.5f) (0, 100) * gain, 1.0e-5f);
    EXPECT_NEAR (s.vocal()->samples.getSample (1, 2400 + 100), speech (0.5f) (1, 100) * gain, 1.0e-5f);
}
