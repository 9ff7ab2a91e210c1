// Playback renders and play buffers: asking for a render of the drop, the render job on the
// worker pool, publishing a finished buffer to the audio thread, stopping, and releasing the
// buffers the audio thread no longer uses.
//
// The vocal is converted to the device rate once per vocal and rate. The conversion starts as soon
// as a vocal is there or the device rate changes (it costs more than a render with JUCE's
// windowed-sinc interpolator), and a render that finds it running waits for it instead of
// converting again; its result becomes the cached copy that later renders take at once.

#include "processor/PluginProcessor.h"

#include "processor/export/RequestedDrop.h"
#include "processor/files/Resample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The id of a job result that only carries a converted vocal: never a render generation.
constexpr int conversionResultId = -1;

// A device rate that a render can run at.
bool isUsableRate (double rate) noexcept
{
    return std::isfinite (rate) && rate > 0.0;
}

// The vocal converted to another rate: the same source and take, new samples.
std::shared_ptr<Plonkwerk::VocalData> resampledCopy (const Plonkwerk::VocalData& source, double rate,
                                                     const std::atomic<bool>* cancel)
{
    auto copy = std::make_shared<Plonkwerk::VocalData>();
    copy->source = source.source;
    copy->takeId = source.takeId;
    copy->takeName = source.takeName;
    copy->numChannels = source.numChannels;
    copy->sampleRate = rate;
    copy->samples = Plonkwerk::resampleBuffer (source.samples, source.sampleRate, rate, cancel);
    copy->lengthSeconds = (double) copy->samples.getNumSamples() / rate;
    return copy;
}
}

//==============================================================================
struct PlonkwerkAudioProcessor::VocalConversion
{
    VocalConversion (std::shared_ptr<Plonkwerk::VocalData> source, double targetRate)
        : from (std::move (source)), rate (targetRate)
    {
    }

    const std::shared_ptr<Plonkwerk::VocalData> from;
    const double rate;
    std::atomic<bool> cancel { false };
    juce::WaitableEvent finished { true };        // signalled once, when `result` is final
    std::shared_ptr<Plonkwerk::VocalData> result; // null when cancelled or failed
};

std::shared_ptr<PlonkwerkAudioProcessor::VocalConversion> PlonkwerkAudioProcessor::convertVocalTo (double rate)
{
    if (vocal == nullptr || ! isUsableRate (rate))
        return nullptr;
    if (vocalConversion != nullptr && vocalConversion->from == vocal && vocalConversion->rate == rate)
        return vocalConversion; // running, or done (its result taken or on its way)

    cancelVocalConversion();
    auto conversion = std::make_shared<VocalConversion> (vocal, rate);
    try
    {
        pool.addJob ([this, conversion] {
            std::shared_ptr<Plonkwerk::VocalData> converted;
            try
            {
                converted = resampledCopy (*conversion->from, conversion->rate, &conversion->cancel);
            }
            catch (...)
            {
                // Out of memory: a render that waits for it converts on its own and reports why.
            }
            if (conversion->cancel.load())
                converted.reset();
            conversion->result = converted;
            conversion->finished.signal();
            if (converted == nullptr)
                return;

            try
            {
                JobResult result;
                result.kind = JobResult::renderKind;
                result.id = conversionResultId;
                result.resampledVocal = std::move (converted);
                result.resampledFrom = conversion->from;
                result.resampledRate = conversion->rate;
                pushJobResult (std::move (result));
            }
            catch (...)
            {
                // Lost: the next render converts again.
            }
        });
    }
    catch (...)
    {
        return nullptr; // the pool took no job: the render converts on its own
    }
    vocalConversion = conversion;
    return conversion;
}

void PlonkwerkAudioProcessor::convertVocalAhead()
{
    const double rate = deviceRate.load();
    if (vocal != nullptr && ! (cachedResampledVocal != nullptr && cachedResampledRate == rate))
        convertVocalTo (rate);
}

void PlonkwerkAudioProcessor::cancelVocalConversion()
{
    if (vocalConversion != nullptr)
        vocalConversion->cancel.store (true);
    vocalConversion.reset();
}

//==============================================================================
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
    auto cached = cachedResampledVocal != nullptr && cachedResampledRate == rate ? cachedResampledVocal : nullptr;
    auto conversion = cached == nullptr ? convertVocalTo (rate) : nullptr;

    pool.addJob ([this, request = std::move (request), cached = std::move (cached), conversion = std::move (conversion),
                  rate, generation, seamless, cancel]() mutable {
        JobResult result;
        try
        {
            result = runPreviewRenderJob (std::move (request), std::move (cached), std::move (conversion), rate,
                                          generation, seamless, cancel);
        }
        catch (...)
        {
            // Whatever was made is dropped: no buffer, no resampled vocal.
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

PlonkwerkAudioProcessor::JobResult
PlonkwerkAudioProcessor::runPreviewRenderJob (RenderRequest request, std::shared_ptr<Plonkwerk::VocalData> cachedVocal,
                                              std::shared_ptr<VocalConversion> conversion, double rate, int generation,
                                              bool seamless, std::shared_ptr<std::atomic<bool>> cancel)
{
    JobResult result;
    result.kind = JobResult::renderKind;
    result.id = generation;
    result.renderRate = rate;

    // Nothing to render: cancelled before it began, no vocal, or a rate no render runs at.
    if (cancel->load() || request.vocal == nullptr || ! isUsableRate (rate))
        return result;

    auto v = std::move (cachedVocal);
    if (v == nullptr && conversion != nullptr && conversion->from == request.vocal)
    {
        // The conversion of this vocal is on its way: waiting for it beats doing it twice.
        while (! conversion->finished.wait (2))
            if (cancel->load())
                return result;
        v = conversion->result;
    }
    if (v == nullptr)
    {
        v = resampledCopy (*request.vocal, rate, cancel.get());
        if (! cancel->load())
        {
            result.resampledVocal = v;
            result.resampledFrom = request.vocal;
            result.resampledRate = rate;
        }
    }

    const double trimStart = request.trimStart, trimEnd = request.trimEnd;
    request.vocal = v;
    const auto rendered = Plonkwerk::renderRequestedDrop (request, cancel.get(), nullptr);

    result.completed = ! rendered.cancelled;
    for (const auto& path : rendered.missingSamples)
        result.missingSamples.add (juce::String::fromUTF8 (path.c_str(), (int) path.size()));

    const auto length = juce::jmin (rendered.left.size(), rendered.right.size());
    if (rendered.cancelled || length == 0 || length > (size_t) std::numeric_limits<int>::max())
        return result;

    const int L = (int) length;
    auto buffer = std::make_shared<PlayBuffer>();
    buffer->id = generation;
    buffer->seamless = seamless;
    buffer->drop.setSize (2, L);
    buffer->drop.copyFrom (0, 0, rendered.left.data(), L);
    buffer->drop.copyFrom (1, 0, rendered.right.data(), L);

    const int n = v->samples.getNumSamples();
    const auto span = Plonkwerk::keptSampleSpan (trimStart, trimEnd, n, rate);
    buffer->vocalOffset = Plonkwerk::sampleAtTime (rendered.preRollSeconds, rate, L);
    const int count = juce::jmin (L - buffer->vocalOffset, span.end - span.first);

    buffer->dryVocal.setSize (2, L);
    buffer->dryVocal.clear();
    if (count > 0 && v->samples.getNumChannels() >= 2 && ! v->samples.hasBeenCleared())
        for (int ch = 0; ch < 2; ++ch)
            buffer->dryVocal.copyFrom (ch, buffer->vocalOffset, v->samples, ch, span.first, count);

    result.playBuffer = std::move (buffer);
    return result;
}

void PlonkwerkAudioProcessor::applyRenderResult (JobResult& result)
{
    // A vocal converted for the current vocal is worth keeping, whichever render made it.
    if (result.resampledVocal != nullptr && result.resampledFrom != nullptr && result.resampledFrom == vocal)
    {
        cachedResampledVocal = std::move (result.resampledVocal);
        cachedResampledRate = result.resampledRate;
    }

    if (result.id != renderGeneration)
        return; // stale: a newer render or a stop came after it

    pendingRenderId = 0;
    if (result.renderError.isNotEmpty())
    {
        setStatusNotice (result.renderError, true);
        return;
    }

    if (result.completed)
    {
        missingSampleLists.setReported (result.missingSamples);

        // Rendered for a rate the device no longer runs at: render again for the new one. A
        // device rate that no render can use starts nothing, or the renders would never end.
        const double rate = deviceRate.load();
        if (rate != result.renderRate && isUsableRate (rate) && vocal != nullptr)
        {
            startPreviewRender (false);
            return;
        }
    }

    if (result.playBuffer != nullptr)
        adoptPlayBuffer (std::move (result.playBuffer));
}

void PlonkwerkAudioProcessor::adoptPlayBuffer (std::shared_ptr<PlayBuffer> buffer)
{
    // The audio thread reads both channels of the drop and of the dry vocal at every position of
    // the drop: a buffer shaped otherwise is not played.
    if (buffer == nullptr || buffer->drop.getNumChannels() < 2 || buffer->dryVocal.getNumChannels() < 2
        || buffer->dryVocal.getNumSamples() < buffer->drop.getNumSamples())
        return;

    const bool known = std::any_of (retainedPlayBuffers.begin(), retainedPlayBuffers.end(),
                                    [&] (const RetainedPlayBuffer& r) { return r.buffer == buffer; });
    if (! known)
        retainedPlayBuffers.push_back ({ buffer, 0.0 });

    stopRequested.store (false);
    // A buffer that was pending and not yet taken is replaced; it stays retained until swept.
    pendingPlayBuffer.exchange (buffer.get());
}

void PlonkwerkAudioProcessor::stopPlayback()
{
    ++renderGeneration;
    pendingRenderId = 0;
    cancelPreviewRender();
    pendingPlayBuffer.exchange (nullptr);
    stopRequested.store (true);
}

void PlonkwerkAudioProcessor::sweepRetainedPlayBuffers()
{
    if (retainedPlayBuffers.empty())
        return;

    // This order matters: the audio thread publishes what it plays and fades before it clears
    // the pending slot, so a buffer on its way from one slot to another is always seen in use.
    const auto* pending = pendingPlayBuffer.load();
    const auto* current = currentPlayBuffer.load();
    const auto* fading = fadingPlayBuffer.load();
    const double now = nowMs();

    auto stillKept = [&] (RetainedPlayBuffer& entry) {
        const auto* b = entry.buffer.get();
        if (b == pending || b == current || b == fading)
        {
            entry.idleSinceMs = 0.0;
            return true;
        }
        if (entry.idleSinceMs == 0.0)
            entry.idleSinceMs = now;
        return ! (now - entry.idleSinceMs > 1000.0);
    };

    retainedPlayBuffers.erase (std::remove_if (retainedPlayBuffers.begin(), retainedPlayBuffers.end(),
                                               [&] (RetainedPlayBuffer& e) { return ! stillKept (e); }),
                               retainedPlayBuffers.end());
}
