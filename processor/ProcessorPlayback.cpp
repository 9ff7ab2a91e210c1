// Playback requests: asking for a render of the drop, re-rendering after an edit, and stopping.
//
// The renderer is not connected to playback yet: a render job renders nothing and says so (its
// result carries no buffer, is not completed and clears the pending mark when it arrives). The
// render job body and the steps that publish a finished buffer replace runPreviewRenderJob and
// applyRenderResult when playback is built.

#include "processor/PluginProcessor.h"

void PlonkwerkAudioProcessor::requestPreviewRender()
{
    if (vocal != nullptr)
        startPreviewRender (false);
    else
        setStatusNotice ("Load a vocal first", true);
}

void PlonkwerkAudioProcessor::rerenderAfterEdit (bool seamless)
{
    if (playing.load())
    {
        if (vocal != nullptr)
            startPreviewRender (seamless);
        else
            requestPreviewRender();
    }
    else if (isRenderPending())
    {
        if (vocal != nullptr)
            startPreviewRender (seamless && pendingRenderSeamless);
        else
            requestPreviewRender();
    }
}

void PlonkwerkAudioProcessor::startPreviewRender (bool seamless)
{
    const int generation = ++renderGeneration;
    pendingRenderId = generation;
    pendingRenderSeamless = seamless;

    cancelPreviewRender();
    auto cancel = std::make_shared<std::atomic<bool>> (false);
    renderCancelFlag = cancel;

    auto request = freezeRenderRequest ({});
    const double rate = deviceRate.load();

    pool.addJob ([this, request = std::move (request), rate, generation, cancel]() mutable {
        JobResult result;
        try
        {
            result = runPreviewRenderJob (std::move (request), rate, generation, cancel);
        }
        catch (...)
        {
            result = {};
            result.kind = JobResult::renderKind;
            result.id = generation;
            result.renderRate = rate;
            try
            {
                result.renderError = "Preview failed: " + Plonkwerk::describeException (std::current_exception());
            }
            catch (...)
            {
            }
        }

        try
        {
            pushJobResult (std::move (result));
        }
        catch (...)
        {
            // The result is lost; the render job has no bookkeeping to repair.
        }
    });
}

PlonkwerkAudioProcessor::JobResult PlonkwerkAudioProcessor::runPreviewRenderJob (RenderRequest, double rate,
                                                                                 int generation,
                                                                                 std::shared_ptr<std::atomic<bool>>)
{
    // Nothing is rendered yet: the result has no play buffer and is not completed.
    JobResult result;
    result.kind = JobResult::renderKind;
    result.id = generation;
    result.renderRate = rate;
    return result;
}

void PlonkwerkAudioProcessor::applyRenderResult (JobResult& result)
{
    if (result.id != renderGeneration)
        return; // stale: a newer render or a stop came after it

    pendingRenderId = 0;
    if (result.renderError.isNotEmpty())
        setStatusNotice (result.renderError, true);
}

void PlonkwerkAudioProcessor::stopPlayback()
{
    ++renderGeneration;
    pendingRenderId = 0;
    cancelPreviewRender();
    pendingPlayBuffer.exchange (nullptr);
    stopRequested.store (true);
}
