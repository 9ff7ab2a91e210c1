// The recording's hand-over between threads: audio runs on its own thread without pause while
// the message thread arms, stops (the stop taken by the audio thread or, late, by the timer's
// fallback) and stores take after take. Every kept take must be whole and in order. Run it under
// ThreadSanitizer to check the lock-free writer as well.

#include "AudioFixtures.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr int cycle = 1000;
constexpr float step = 0.0008f;

// Always above the onset threshold, and every sample tells its place in a cycle.
float ramp (juce::int64 index)
{
    return 0.1f + step * (float) (index % cycle);
}

int placeOf (float sample)
{
    return (int) std::lround ((sample - 0.1f) / step);
}
}

TEST (RecordingThreads, TakesArmedStoppedAndStoredWhileAudioRunsAreWholeAndInOrder)
{
    pk::test::TemporaryHome home;
    PlonkwerkAudioProcessor p;
    std::atomic<double> clockMs { 1.0e6 };
    p.clockHook = [&clockMs] { return clockMs.load(); };
    p.takesFolderProvider = [] { return juce::File(); }; // no files: the hand-over is the point here
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::int64 sample = 0;
        while (running.load())
        {
            for (int i = 0; i < 256; ++i)
            {
                buffer.setSample (0, i, ramp (sample + i));
                buffer.setSample (1, i, -ramp (sample + i));
            }
            p.processBlock (buffer, midi);
            sample += 256;
        }
    });
    // Stops the audio thread however the test ends.
    struct Joiner
    {
        std::atomic<bool>& flag;
        std::thread& thread;
        ~Joiner()
        {
            flag.store (false);
            thread.join();
        }
    } joiner { running, audio };

    int kept = 0;
    juce::String previousId;
    for (int take = 0; take < 40; ++take)
    {
        p.startRecording();
        ASSERT_NE (p.recordState.load(), Plonkwerk::recordIdle) << take << ": " << p.getRecordStatus();

        // Let the audio thread record a while (bounded by the wall clock).
        const double wanted = 0.02 * (1 + take % 7);
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (p.getRecordedSeconds() < wanted && juce::Time::getMillisecondCounter() < end)
            std::this_thread::yield();

        p.stopRecording();
        if (take % 3 == 0)
            clockMs.store (clockMs.load() + 251.0); // the timer's fallback races the audio thread

        ASSERT_TRUE (pk::test::tickUntil (p, [&] { return p.recordState.load() == Plonkwerk::recordIdle && p.loadsInFlight.load() == 0; }))
            << take;

        const auto v = p.getVocal();
        ASSERT_NE (v, nullptr) << take;
        if (v->takeId == previousId)
            continue; // nothing was kept this time
        previousId = v->takeId;
        ++kept;
        const int n = v->samples.getNumSamples();
        ASSERT_GT (n, 0) << take;
        for (int i = 0; i < n; ++i)
        {
            const float left = v->samples.getSample (0, i);
            ASSERT_NEAR (v->samples.getSample (1, i), -left, 1.0e-6f) << take << " at " << i;
            if (i > 0)
            {
                ASSERT_EQ (placeOf (left), (placeOf (v->samples.getSample (0, i - 1)) + 1) % cycle)
                    << "take " << take << " is not contiguous at " << i;
            }
        }
    }

    EXPECT_GT (kept, 30) << "most takes were kept";
}
