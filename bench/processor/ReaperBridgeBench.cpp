// The REAPER bridge's message-thread costs: the mic panel asks for the track's record input
// about every half second (against the tests' fake REAPER), and the default input's device name
// walks ALSA's cards. Both report microseconds per call.

#include <benchmark/benchmark.h>

#include "FakeReaperHost.h"

#include "processor/host/AlsaCapture.h"

#include <string>

namespace
{
pk::test::FakeReaperRecord armedTrackRecord (const char* inputDevice)
{
    pk::test::FakeReaperRecord r;
    r.recInput = 0x400; // a stereo pair, so two channel names are read
    r.channelNames = { { 0, "Mic L" }, { 1, "Mic R" } };
    r.deviceInfo = { { "MODE", "ALSA" }, { "IDENT_IN", inputDevice } };
    r.projectFiles = { "/music/shows/friday.rpp" };
    return r;
}

void runTrackInputState (benchmark::State& state, const char* inputDevice, Plonkwerk::ReaperHost& bridge)
{
    auto record = armedTrackRecord (inputDevice);
    pk::test::FakeReaper reaper (record);
    pk::test::FakeReaperContext context (reaper);
    bridge.setIHostApplication (&context);

    for (auto _ : state)
    {
        auto source = bridge.trackInputState();
        benchmark::DoNotOptimize (source);
    }
    bridge.reset();
}

// A named input device: the bridge only talks to REAPER.
void trackInputState (benchmark::State& state)
{
    Plonkwerk::ReaperHost bridge ([] { return juce::String ("Desk Card"); });
    runTrackInputState (state, "Microphone (USB Audio CODEC)", bridge);
}
BENCHMARK (trackInputState)->Unit (benchmark::kMicrosecond);

// REAPER's default input: the label also asks ALSA for the default capture device.
void trackInputStateDefaultDevice (benchmark::State& state)
{
    Plonkwerk::ReaperHost bridge; // the ALSA lookup
    runTrackInputState (state, "default", bridge);
}
BENCHMARK (trackInputStateDefaultDevice)->Unit (benchmark::kMicrosecond);

void alsaCaptureWalk (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto name = Plonkwerk::defaultCaptureDeviceName();
        benchmark::DoNotOptimize (name);
    }
    state.counters["cards"] = (double) Plonkwerk::listAlsaCards().size();
}
BENCHMARK (alsaCaptureWalk)->Unit (benchmark::kMicrosecond);

// The project folder when the plug-in's project is past the 1024 searched: the longest search.
void projectFileLongestSearch (benchmark::State& state)
{
    auto record = armedTrackRecord ("USB");
    record.projectFiles.clear();
    for (int i = 0; i < 1100; ++i)
        record.projectFiles.push_back ("/music/p" + std::to_string (i) + "/show.rpp");
    record.parentProject = 1050;
    pk::test::FakeReaper reaper (record);
    pk::test::FakeReaperContext context (reaper);
    Plonkwerk::ReaperHost bridge ([] { return juce::String(); });
    bridge.setIHostApplication (&context);

    for (auto _ : state)
    {
        auto folder = bridge.projectFile();
        benchmark::DoNotOptimize (folder);
    }
}
BENCHMARK (projectFileLongestSearch)->Unit (benchmark::kMicrosecond);
} // namespace
