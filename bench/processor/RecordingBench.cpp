// Mic recording on the processor: what recording adds to the audio callback at 48 kHz, and how
// long storing a full 60 s take takes (FLAC in memory and the WAV file in the takes folder).
//
// recordingCostAt48k runs two processors block by block in turn on the same voice: one records,
// the other is idle with INPUT off, so both live sides get the same silence and the difference is
// the recording's own work. Counters: "recordingCpuPct" and "idleCpuPct" (time in processBlock over
// the audio's length, in the thread's own CPU time) and "addedPct", their difference, in percent of
// one core.
//
// storeTake60s: "storeMs" is the time from the timer step that takes the stopped 60 s take to the
// applied load (copy, FLAC encode and decode, overview, WAV file), all of it on one pool thread;
// "flacMs" and "wavMs" time encodeTakeFlac and saveTakeWav alone on the same take.

#include "BenchSupport.h"
#include "ProcessorBenchSupport.h"

#include "processor/PluginProcessor.h"
#include "processor/files/TakeAudio.h"

namespace
{
using pk::bench::Clock, pk::bench::msSince, pk::bench::threadCpuMs, pk::bench::tickUntil;

constexpr double rate = 48000.0;

/** A temporary takes folder, removed afterwards. */
struct TakesFolder
{
    TakesFolder() : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plonkwerk-takes", {})) {}
    ~TakesFolder() { folder.deleteRecursively(); }
    juce::File folder;
};

/** Arms `p` and feeds one loud block, so that it records. */
bool startRecordingNow (PlonkwerkAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    p.startRecording();
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        buffer.setSample (ch, 0, 0.5f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return p.getRecordState() == Plonkwerk::recordRecording;
}

/** Stops the take, stores it and waits until the load is applied. */
bool storeTake (PlonkwerkAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    p.stopRecording();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return tickUntil (p, [&] { return p.recordState.load() == Plonkwerk::recordIdle && p.loadsInFlight.load() == 0; });
}

void recordingCostAt48k (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const auto left = pk::bench::makeVoiced (rate, 10.0, 140.0);
    const auto right = pk::bench::makeVoiced (rate, 10.0, 180.0);

    TakesFolder takes;
    PlonkwerkAudioProcessor recording, idle;
    for (auto* p : { &recording, &idle })
    {
        p->takesFolderProvider = [folder = takes.folder] { return folder; };
        p->prepareToPlay (rate, block);
    }
    idle.inputOn = false;

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    auto runBlock = [&] (PlonkwerkAudioProcessor& p, size_t start) {
        buffer.copyFrom (0, 0, left.data() + start, block);
        buffer.copyFrom (1, 0, right.data() + start, block);
        const double cpu0 = threadCpuMs();
        p.processBlock (buffer, midi);
        return threadCpuMs() - cpu0;
    };

    if (! startRecordingNow (recording, buffer))
    {
        state.SkipWithError ("the recording did not start");
        return;
    }
    for (size_t start = 0; start + (size_t) block <= 48000; start += (size_t) block)
    {
        runBlock (recording, start);
        runBlock (idle, start);
    }

    double recordingMs = 0.0, idleMs = 0.0;
    juce::int64 blocks = 0;
    for (auto _ : state)
    {
        // A take holds 60 s: a fresh one starts before this pass could fill it.
        if (recording.getRecordedSeconds() > 45.0)
        {
            state.PauseTiming();
            if (! storeTake (recording, buffer) || ! startRecordingNow (recording, buffer))
                state.SkipWithError ("the take was not stored and started again");
            state.ResumeTiming();
        }
        for (size_t start = 0; start + (size_t) block <= left.size(); start += (size_t) block)
        {
            // In turn, so that both see the same state of the machine.
            recordingMs += runBlock (recording, start);
            idleMs += runBlock (idle, start);
            ++blocks;
        }
        if (recording.getRecordState() != Plonkwerk::recordRecording)
            state.SkipWithError ("the take stopped");
    }

    const double audioMs = (double) blocks * 1000.0 * block / rate;
    state.counters["recordingCpuPct"] = 100.0 * recordingMs / audioMs;
    state.counters["idleCpuPct"] = 100.0 * idleMs / audioMs;
    state.counters["addedPct"] = 100.0 * (recordingMs - idleMs) / audioMs;
}

void storeTake60s (benchmark::State& state)
{
    TakesFolder takes;
    PlonkwerkAudioProcessor p;
    p.takesFolderProvider = [folder = takes.folder] { return folder; };
    p.prepareToPlay (rate, 512);

    const auto left = pk::bench::makeVoiced (rate, 10.0, 140.0);
    const auto right = pk::bench::makeVoiced (rate, 10.0, 180.0);
    juce::AudioBuffer<float> buffer (2, 4800);
    juce::MidiBuffer midi;

    double storeMs = 0.0, flacMs = 0.0, wavMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        p.startRecording();
        for (int pass = 0; p.getRecordState() != Plonkwerk::recordStopped && pass < 14; ++pass)
            for (size_t start = 0; start + 4800 <= left.size(); start += 4800)
            {
                buffer.copyFrom (0, 0, left.data() + start, 4800);
                buffer.copyFrom (1, 0, right.data() + start, 4800);
                p.processBlock (buffer, midi);
            }
        if (p.getRecordState() != Plonkwerk::recordStopped)
        {
            state.SkipWithError ("the take did not fill up");
            break;
        }
        state.ResumeTiming();

        const auto t0 = Clock::now();
        const bool stored = tickUntil (p, [&] { return p.recordState.load() == Plonkwerk::recordIdle && p.loadsInFlight.load() == 0; });
        storeMs += msSince (t0);

        state.PauseTiming();
        const auto vocal = p.getVocal();
        if (! stored || vocal == nullptr || vocal->takeFile.isEmpty() || vocal->lengthSeconds < 60.0)
        {
            state.SkipWithError ("the take was not stored");
            break;
        }

        // The two halves of the loader alone, on the same take.
        auto t1 = Clock::now();
        const auto encoded = Plonkwerk::encodeTakeFlac (vocal->samples, vocal->sampleRate, vocal->takeId, vocal->takeName);
        flacMs += msSince (t1);
        t1 = Clock::now();
        const auto path = Plonkwerk::saveTakeWav (*vocal, takes.folder);
        wavMs += msSince (t1);
        if (encoded.vocal == nullptr || path.isEmpty())
            state.SkipWithError ("the take's halves failed");
        takes.folder.deleteRecursively();
        state.ResumeTiming();
    }

    const auto n = (double) state.iterations();
    state.counters["storeMs"] = storeMs / n;
    state.counters["flacMs"] = flacMs / n;
    state.counters["wavMs"] = wavMs / n;
}
}

BENCHMARK (recordingCostAt48k)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (storeTake60s)->Unit (benchmark::kMillisecond)->Iterations (3);
