#pragma once

// Helpers of the processor's benchmarks: the wall clock, the calling thread's own CPU time, a
// bounded run of the processor's timer, and a synthetic vocal.

#include "BenchSupport.h"

#include "processor/PluginProcessor.h"
#include "processor/files/VocalFile.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace pk::bench
{

using Clock = std::chrono::steady_clock;

inline double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** The calling thread's own CPU time in milliseconds: what a block costs, without the time the
    thread spent preempted on a machine that others share. */
inline double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
}

/** Runs the processor's timer until `done` holds (bounded by ten seconds). */
template <typename Done>
bool tickUntil (PlonkwerkAudioProcessor& p, Done done)
{
    const auto end = Clock::now() + std::chrono::seconds (10);
    while (! done())
    {
        if (Clock::now() > end)
            return false;
        p.tick();
        std::this_thread::yield();
    }
    return true;
}

/** A stereo voiced vocal (150 Hz left, 190 Hz right), `seconds` long at `rate`, as a take. */
inline std::shared_ptr<Plonkwerk::VocalData> voicedVocal (double rate, double seconds)
{
    const auto left = makeVoiced (rate, seconds, 150.0);
    const auto right = makeVoiced (rate, seconds, 190.0);
    auto v = std::make_shared<Plonkwerk::VocalData>();
    v->samples.setSize (2, (int) left.size());
    v->samples.copyFrom (0, 0, left.data(), (int) left.size());
    v->samples.copyFrom (1, 0, right.data(), (int) right.size());
    v->sampleRate = rate;
    v->numChannels = 2;
    v->lengthSeconds = (double) left.size() / rate;
    v->overview = Plonkwerk::computeOverview (v->samples);
    v->takeId = "bench";
    return v;
}

} // namespace pk::bench
