#include "live/LiveZorpChainHandover.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

using namespace pk::drop;

namespace
{
const std::array<float, numMacros> noMacros {};

// A chain with one crush Zorp, distinct enough from the plain path to see crossfades.
std::unique_ptr<LiveZorpChain> makeChain (double rate = 44100.0)
{
    Treatment t;
    t.recipe = -1;
    t.effects.push_back (makeEffectBlock (ZorpKind::crush, { 1.0f, 4.0f }));
    return buildLiveZorpChain (t, noMacros, 3.0, rate, 120.0f);
}

void runBlock (LiveZorpChainHandover& h, int n, float value = 0.25f)
{
    std::vector<float> l ((size_t) n, value), r ((size_t) n, value);
    h.process (l.data(), r.data(), n);
}
}

TEST (LiveZorpChainHandover, SilenceBeforePrepare)
{
    LiveZorpChainHandover h;
    std::vector<float> l (300, 0.5f), r (300, -0.5f);
    h.process (l.data(), r.data(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (l[(size_t) i] + r[(size_t) i], 0.0f);
    EXPECT_EQ (h.getCrossfadeLength(), 1440);
}

TEST (LiveZorpChainHandover, CrossfadeLengthFollowsTheRate)
{
    struct Case
    {
        double rate;
        int length;
    };
    for (const auto& c : { Case { 44100.0, 1323 }, Case { 48000.0, 1440 }, Case { 100.0, 8 } })
    {
        LiveZorpChainHandover h;
        h.prepare (c.rate, 512);
        EXPECT_EQ (h.getCrossfadeLength(), c.length) << c.rate;
    }
}

TEST (LiveZorpChainHandover, OnlyTheNewestOfSeveralPublishesIsTaken)
{
    const int before = LiveZorpChain::liveInstances();
    {
        LiveZorpChainHandover h;
        h.prepare (44100.0, 512);
        h.publish (makeChain());
        h.publish (makeChain());
        auto third = makeChain();
        const auto* thirdPtr = third.get();
        h.publish (std::move (third));
        EXPECT_EQ (LiveZorpChain::liveInstances(), before + 1); // the first two were deleted at once

        EXPECT_FALSE (h.updateMixes (noMacros)); // in flight until the audio thread takes it
        runBlock (h, 64);
        EXPECT_EQ (h.getCurrent(), thirdPtr);
        EXPECT_TRUE (h.updateMixes (noMacros));
    }
    EXPECT_EQ (LiveZorpChain::liveInstances(), before);
}

TEST (LiveZorpChainHandover, CrossfadeSpreadsOverPiecesAndDelaysTheNextPickUp)
{
    LiveZorpChainHandover h;
    h.prepare (44100.0, 100);
    h.installNow (makeChain());
    auto next = makeChain();
    const auto* nextPtr = next.get();
    h.publish (std::move (next));

    runBlock (h, 1); // pick-up: the crossfade starts
    EXPECT_EQ (h.getCurrent(), nextPtr);
    EXPECT_EQ (h.getCrossfadeRemaining(), 1322);

    auto third = makeChain();
    const auto* thirdPtr = third.get();
    h.publish (std::move (third));
    runBlock (h, 1000); // ten pieces of 100: still fading, the third waits
    EXPECT_EQ (h.getCurrent(), nextPtr);
    EXPECT_EQ (h.getCrossfadeRemaining(), 322);
    runBlock (h, 322);
    EXPECT_EQ (h.getCrossfadeRemaining(), 0);
    EXPECT_NE (h.takeRetired(), nullptr); // the first chain came back
    runBlock (h, 1);
    EXPECT_EQ (h.getCurrent(), thirdPtr);
}

TEST (LiveZorpChainHandover, NullPublishFadesToThePlainPathAndRetiresTheChain)
{
    LiveZorpChainHandover h;
    h.prepare (44100.0, 512);

    h.publish (nullptr); // no chain current: only clears the entry
    runBlock (h, 64);
    EXPECT_EQ (h.getCurrent(), nullptr);
    EXPECT_EQ (h.getCrossfadeRemaining(), 0);

    h.installNow (makeChain());
    h.publish (nullptr);
    runBlock (h, 512);
    EXPECT_EQ (h.getCurrent(), nullptr);
    EXPECT_EQ (h.getCrossfadeRemaining(), 1323 - 512);
    EXPECT_EQ (h.takeRetired(), nullptr);
    runBlock (h, 1323 - 512);
    EXPECT_NE (h.takeRetired(), nullptr);
    EXPECT_EQ (h.takeRetired(), nullptr);

    // The plain path limits and sanitises (its output is late by the limiter's lookahead).
    std::vector<float> l (4096, 3.0f), r (4096, std::numeric_limits<float>::infinity());
    h.process (l.data(), r.data(), 4096);
    const int lookahead = 66; // 1.5 ms at 44.1 kHz
    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_LE (std::abs (l[(size_t) i]), 0.9662f);
        ASSERT_TRUE (std::isfinite (r[(size_t) i]));
        if (i >= lookahead)
        {
            ASSERT_EQ (r[(size_t) i], 0.0f) << i;
        }
    }
}

TEST (LiveZorpChainHandover, FullRetiredSlotsMakeThePendingChainWait)
{
    LiveZorpChainHandover h;
    h.prepare (44100.0, 512);
    h.installNow (makeChain());

    // Four chains are retired and nobody takes them back.
    for (int i = 0; i < 4; ++i)
    {
        h.publish (makeChain());
        runBlock (h, 1323 + 1);
    }
    auto waiting = makeChain();
    const auto* waitingPtr = waiting.get();
    const auto* runningPtr = h.getCurrent();
    h.publish (std::move (waiting));
    runBlock (h, 512);
    EXPECT_EQ (h.getCurrent(), runningPtr);
    EXPECT_FALSE (h.updateMixes (noMacros));

    EXPECT_NE (h.takeRetired(), nullptr);
    runBlock (h, 512);
    EXPECT_EQ (h.getCurrent(), waitingPtr);
}

TEST (LiveZorpChainHandover, ProcessAllocatesNothing)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    LiveZorpChainHandover h;
    h.prepare (48000.0, 256);
    h.installNow (makeChain (48000.0));
    h.publish (makeChain (48000.0));

    std::vector<float> l (1024, 0.3f), r (1024, -0.3f);
    pk::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 200; ++i) // pick-up, crossfade, retire and plain running
        h.process (l.data(), r.data(), i % 3 == 0 ? 1024 : 97);
    h.publish (nullptr); // publishing allocates nothing either; the marker is static
    for (int i = 0; i < 50; ++i)
        h.process (l.data(), r.data(), 256);
    EXPECT_EQ (counter.counts().allocations, 0u);
    EXPECT_EQ (counter.counts().frees, 0u);
}

// A publisher and an audio thread run at once for a bounded time; every chain built is deleted
// exactly once, and the audio thread never frees one.
TEST (LiveZorpChainHandover, PublisherAndAudioThreadStress)
{
    const int before = LiveZorpChain::liveInstances();
    {
        LiveZorpChainHandover h;
        h.prepare (48000.0, 128);
        std::mutex lock; // the processor's live-chain lock around the message-thread calls
        std::atomic<bool> stop { false };
        std::atomic<size_t> audioFrees { 0 };

        std::thread audio ([&] {
            std::vector<float> l (128), r (128);
            pk::test::ScopedAllocationCounter counter;
            int i = 0;
            while (! stop.load())
            {
                for (int k = 0; k < 128; ++k)
                    l[(size_t) k] = r[(size_t) k] = 0.2f * std::sin (0.01f * (float) (i * 128 + k));
                h.process (l.data(), r.data(), 128);
                ++i;
            }
            audioFrees = counter.counts().frees;
        });

        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
        int published = 0;
        while (std::chrono::steady_clock::now() < until)
        {
            auto chain = (published % 5 == 4) ? nullptr : makeChain (48000.0);
            {
                std::lock_guard<std::mutex> g (lock);
                h.publish (std::move (chain));
                h.updateMixes ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f });
                while (auto retired = h.takeRetired())
                    retired.reset();
            }
            ++published;
            std::this_thread::sleep_for (std::chrono::microseconds (200 + (published % 7) * 300));
        }
        stop = true;
        audio.join();
        EXPECT_GT (published, 100);
        if (pk::test::allocationsAreCounted()) // the rest of the test runs under a sanitizer too
        {
            EXPECT_EQ (audioFrees.load(), 0u);
        }
    }
    EXPECT_EQ (LiveZorpChain::liveInstances(), before);
}
