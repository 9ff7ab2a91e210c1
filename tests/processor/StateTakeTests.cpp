// A take recorded at the mic and kept, through the state: its FLAC bytes carry it into another
// processor without its WAV file, and a restored take is never offered for naming.

#include "RecordingFixture.h"
#include "StateFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;
} // namespace

TEST (StateTakes, ARecordedTakeComesBackFromItsBytesAndIsNotOfferedForNaming)
{
    RecordingSession s;
    ASSERT_TRUE (s.recordTake ({ { 0.2, silence() }, { 1.2, speech() } }));
    const auto take = s.vocal();
    ASSERT_NE (take, nullptr);
    ASSERT_TRUE (take->takeId.isNotEmpty());
    ASSERT_TRUE (s.p->consumeTakeReadyToName()) << "a fresh take is offered once";
    const auto chunk = stateOf (*s.p);
    ASSERT_TRUE (juce::File (take->takeFile).deleteFile());

    PlonkwerkAudioProcessor fresh;
    restore (fresh, chunk);
    EXPECT_EQ (fresh.takeNameLoadId.load(), 0);
    ASSERT_TRUE (waitForLoads (fresh));
    const auto restored = fresh.getVocal();
    ASSERT_NE (restored, nullptr);
    EXPECT_FALSE (fresh.consumeTakeReadyToName()) << "a restored take is not offered";
    EXPECT_EQ (restored->takeId, take->takeId);
    EXPECT_EQ (restored->takeName, take->takeName);
    EXPECT_EQ (restored->takeFile, take->takeFile);
    EXPECT_EQ (restored->sampleRate, take->sampleRate);
    ASSERT_EQ (restored->samples.getNumSamples(), take->samples.getNumSamples());
    for (int i = 0; i < take->samples.getNumSamples(); ++i)
        ASSERT_EQ (restored->samples.getSample (0, i), take->samples.getSample (0, i)) << i;
    EXPECT_EQ (documentOf (fresh).vocalPath, ("take:" + take->takeId).toStdString());
}

TEST (StateTakes, ARestoreWhileATakeIsStoredWinsAndTheTakeIsNotOffered)
{
    PlonkwerkAudioProcessor other;
    ASSERT_TRUE (useVocal (other, keptTake (8000.0, 0.5, "from-the-state", "Saved")));
    const auto chunk = stateOf (other);

    RecordingSession s;
    s.p->startRecording();
    s.feed (0.6, speech());
    s.p->stopRecording();
    s.block();
    s.p->tick(); // the take is kept: its load is queued and it is to be offered
    ASSERT_NE (s.p->takeNameLoadId.load(), 0);

    restore (*s.p, chunk);
    EXPECT_EQ (s.p->takeNameLoadId.load(), 0);
    ASSERT_TRUE (s.settle());
    ASSERT_NE (s.vocal(), nullptr);
    EXPECT_EQ (s.vocal()->takeId, "from-the-state");
    EXPECT_FALSE (s.p->consumeTakeReadyToName());
}
