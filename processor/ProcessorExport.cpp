// Export requests: EXPORT WAV and EXPORT MP3 end here with the file the user chose. At most one
// export runs at a time; its job renders and writes on the worker pool and reports through the
// result queue, and the timer puts the outcome on the status line.

#include "processor/PluginProcessor.h"

#include "processor/export/DropExport.h"

namespace
{
const char* const outOfDateWavText = "WAV export is off in this out-of-date version. Update, or export MP3";
}

void PlonkwerkAudioProcessor::startExport (const juce::File& target)
{
    // A request while an export runs changes nothing, not even the status line.
    if (exportBusy.load())
        return;

    if (vocal == nullptr)
    {
        setStatusNotice ("Load a vocal first", true);
        return;
    }

    const bool mp3 = target.hasFileExtension ("mp3");
    if (! mp3 && noticeService.isVersionOutOfDate())
    {
        setStatusNotice (outOfDateWavText, true);
        return;
    }

    if (exportBusy.exchange (true))
        return;

    exportCancelRequested.store (false);
    exportIsMp3.store (mp3);
    exportProgress.store (0.0f);
    setStatusNotice ({}, false);

    try
    {
        auto request = freezeRenderRequest (target.getFullPathName());
        pool.addJob ([this, request = std::move (request)] { runExportJob (request); });
    }
    catch (...)
    {
        exportBusy.store (false);
        setStatusNotice ("Export failed: " + Plonkwerk::describeException (std::current_exception()), true);
    }
}

void PlonkwerkAudioProcessor::runExportJob (const RenderRequest& request)
{
    try
    {
        JobResult result;
        result.kind = JobResult::exportKind;
        try
        {
            result.exportResult = Plonkwerk::exportDrop (request, &exportCancelRequested, &exportProgress);
        }
        catch (...)
        {
            result.exportResult = {};
            result.exportResult.message = "Export failed: " + Plonkwerk::describeException (std::current_exception());
        }
        pushJobResult (std::move (result));
    }
    catch (...)
    {
        // Not even the failure could be queued: the result is lost, and the next export may run.
        exportBusy.store (false);
    }
}

void PlonkwerkAudioProcessor::applyExportResult (JobResult& result)
{
    exportBusy.store (false);

    const auto& outcome = result.exportResult;
    setStatusNotice (outcome.message, ! outcome.ok && ! outcome.cancelled);

    if (outcome.ok)
    {
        lastExportPath = juce::File (outcome.path).getParentDirectory().getFullPathName();
        missingSampleLists.setReported (outcome.missingSamples);
    }
}
