// Export of a 10 s drop at 48 kHz: the render of the frozen request, then writing it as a 24-bit
// WAV file or encoding it as a 320 kbit/s MP3 file (through the temporary file and the replace, as
// the export does). Render and write alternate in each iteration, so that the machine's load
// weighs on both alike. The target is new in each iteration, except in "wavOverAnOldFile", which
// replaces a file already on the disk (on ext4 a rename over a file also starts writing the new
// file's data to the disk).
//
// Counters, per iteration: "renderMs" and "writeMs" by the wall clock, "renderCpuMs" and
// "writeCpuMs" in the thread's own CPU time; "writePct" (the write's CPU time over the render's;
// "writeWallPct" by the wall clock) and "writeXRealtime" (the drop's length over the write's wall
// time; "writeCpuXRealtime" over its CPU time); "dropSeconds".

#include "ProcessorBenchSupport.h"

#include "UniqueTemporaryFolder.h"

#include "processor/export/DropExport.h"
#include "processor/export/Mp3Export.h"
#include "processor/export/RequestedDrop.h"

#include "document/PresetTable.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
using pk::bench::Clock;
using pk::bench::msSince;
using pk::bench::threadCpuMs;

constexpr double rate = 48000.0;

/** Waits until the file's data is on the disk, as an old export's is: the rename over it would
    otherwise wait for the writing of the file that the previous iteration has just made. */
void settleOnDisk (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

/** An 8 s voiced vocal in the first preset's recipe, at a fixed length of 10 s. */
Plonkwerk::RenderRequest tenSecondDrop (const juce::File& target)
{
    Plonkwerk::RenderRequest request;
    request.vocal = pk::bench::voicedVocal (rate, 8.0);
    request.treatment = pk::drop::treatmentFromRecipe (0);
    request.treatment.autoLength = false;
    request.treatment.lengthSeconds = 10.0;
    request.macros = request.treatment.macros;
    request.targetPath = target.getFullPathName();
    return request;
}

void exportTenSecondDrop (benchmark::State& state, bool mp3, bool overAnOldFile)
{
    const auto folder = pk::test::makeUniqueTemporaryFolder ("plonkwerk-export-bench");
    const auto target = folder.getChildFile (mp3 ? "drop.mp3" : "drop.wav");
    const auto request = tenSecondDrop (target);

    double renderMs = 0.0, writeMs = 0.0, renderCpu = 0.0, writeCpu = 0.0, dropSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        auto cpu = threadCpuMs();
        const auto rendered = Plonkwerk::renderRequestedDrop (request, nullptr, nullptr);
        renderCpu += threadCpuMs() - cpu;
        renderMs += msSince (start);

        state.PauseTiming();
        const int n = (int) rendered.left.size();
        dropSeconds = n / rate;
        juce::AudioBuffer<float> audio (2, n);
        audio.copyFrom (0, 0, rendered.left.data(), n);
        audio.copyFrom (1, 0, rendered.right.data(), n);
        if (overAnOldFile)
            settleOnDisk (target);
        else
            target.deleteFile();
        state.ResumeTiming();

        start = Clock::now();
        cpu = threadCpuMs();
        bool ok = false;
        if (mp3)
        {
            juce::String error;
            ok = Plonkwerk::exportMp3 (audio, rate, target, error);
        }
        else
        {
            Plonkwerk::ExportResult result;
            Plonkwerk::writeWavFile (audio, rate, target, result);
            ok = result.ok;
        }
        writeCpu += threadCpuMs() - cpu;
        writeMs += msSince (start);
        if (! ok)
        {
            state.SkipWithError ("the file was not written");
            break;
        }
    }
    folder.deleteRecursively();

    const auto n = (double) state.iterations();
    state.counters["renderMs"] = renderMs / n;
    state.counters["writeMs"] = writeMs / n;
    state.counters["renderCpuMs"] = renderCpu / n;
    state.counters["writeCpuMs"] = writeCpu / n;
    state.counters["writePct"] = 100.0 * writeCpu / renderCpu;
    state.counters["writeWallPct"] = 100.0 * writeMs / renderMs;
    state.counters["writeXRealtime"] = dropSeconds * 1000.0 / (writeMs / n);
    state.counters["writeCpuXRealtime"] = dropSeconds * 1000.0 / (writeCpu / n);
    state.counters["dropSeconds"] = dropSeconds;
}
} // namespace

BENCHMARK_CAPTURE (exportTenSecondDrop, wav, false, false)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (exportTenSecondDrop, wavOverAnOldFile, false, true)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (exportTenSecondDrop, mp3, true, false)->Unit (benchmark::kMillisecond)->UseRealTime();
