#pragma once

// Timing helpers of the processor's benchmarks: the wall clock, the calling thread's own CPU
// time, and a bounded run of the processor's timer.

#include "processor/PluginProcessor.h"

#include <chrono>
#include <ctime>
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

} // namespace pk::bench
