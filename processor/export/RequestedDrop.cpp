/*
 * Renders a frozen request by pointing the renderer at the kept part of the vocal and lending it a
 * sample cache. The trim times become sample indices first, the renderer then asks the cache for
 * user samples by path, and the cache loads and resamples each one on first use. The cancel flag
 * is shared by the cache, the resampling and the renderer. The cache and its format manager live
 * only as long as the one call.
 */
#include "processor/export/RequestedDrop.h"

#include "processor/PlatformPaths.h"
#include "processor/files/AudioFormats.h"
#include "processor/files/Resample.h"
#include "processor/files/VocalFile.h"

#include "document/TreatmentOps.h"

#include <cmath>

namespace Plonkwerk
{

namespace
{
bool isSet (const std::atomic<bool>* flag) noexcept
{
    return flag != nullptr && flag->load();
}
}

int sampleAtTime (double seconds, double rate, int limit) noexcept
{
    const double position = std::round (seconds * rate);
    // Written as a negation so that NaN lands here too. The limit is compared as a double before
    // the cast, because a huge position would not fit an int.
    if (! (position > 0.0))
        return 0;
    return position >= (double) limit ? limit : (int) position;
}

//==============================================================================
SampleCache::SampleCache (double renderRate, juce::AudioFormatManager& formats, const std::atomic<bool>* cancel)
    : rate (renderRate), formatManager (formats), cancelFlag (cancel)
{
}

const pk::drop::StereoBuffer* SampleCache::find (const std::string& path)
{
    if (isSet (cancelFlag))
        return nullptr;

    if (const auto found = entries.find (path); found != entries.end())
        return found->second.get();

    std::unique_ptr<pk::drop::StereoBuffer> sound;
    const auto text = juce::String::fromUTF8 (path.c_str(), (int) path.size());
    // A relative path skips the disk and the count, but is still stored below as having no
    // samples.
    if (isAbsolutePath (text))
    {
        ++tried;
        // Every refusal of the vocal loader applies to a sample; its message is not shown here,
        // the path is listed as missing instead.
        const auto loaded = loadVocalFile (juce::File (text), formatManager);
        // The flag is read again because loading can take a while, and a resample for a cancelled
        // render would be wasted.
        if (loaded.vocal != nullptr && ! isSet (cancelFlag))
        {
            const auto converted = resampleBuffer (loaded.vocal->samples, loaded.vocal->sampleRate, rate, cancelFlag);
            if (converted.getNumChannels() >= 2 && converted.getNumSamples() > 0)
            {
                sound = std::make_unique<pk::drop::StereoBuffer>();
                const auto* l = converted.getReadPointer (0);
                const auto* r = converted.getReadPointer (1);
                sound->left.assign (l, l + converted.getNumSamples());
                sound->right.assign (r, r + converted.getNumSamples());
            }
        }
    }

    // Taken before the move, which leaves `sound` empty. The map owns the buffer through a
    // pointer, so the address handed out stays valid as more entries arrive. A null is stored too,
    // and that is what stops a second attempt.
    const auto* result = sound.get();
    entries.emplace (path, std::move (sound));
    return result;
}

pk::drop::SampleProvider SampleCache::provider()
{
    return [this] (const std::string& path) { return find (path); };
}

//==============================================================================
SampleSpan keptSampleSpan (double trimStart, double trimEnd, int numSamples, double rate) noexcept
{
    const auto span = pk::drop::vocalSpan (trimStart, trimEnd, (double) numSamples / rate);
    SampleSpan result;
    result.first = sampleAtTime (span.start, rate, numSamples);
    // With a span of 1.0 to 2.5 s at 48000 Hz in a 3 s vocal, first is 48000 and end is 120000.
    // The jmax keeps the length from going negative.
    result.end = juce::jmax (result.first, sampleAtTime (span.end, rate, numSamples));
    return result;
}

pk::drop::RenderedDrop renderRequestedDrop (const RenderRequest& request, const std::atomic<bool>* cancel,
                                            std::atomic<float>* progress, RequestedDropStats* stats)
{
    const juce::ScopedNoDenormals noDenormals;

    if (isSet (cancel))
    {
        pk::drop::RenderedDrop cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }

    // These refusals give an empty drop that is not marked cancelled, unlike the return above.
    const auto* vocal = request.vocal.get();
    if (vocal == nullptr || vocal->samples.getNumChannels() < 2 || ! (vocal->sampleRate > 0.0)
        || ! std::isfinite (vocal->sampleRate))
        return {};

    const double rate = vocal->sampleRate;
    const int n = vocal->samples.getNumSamples();
    const auto span = keptSampleSpan (request.trimStart, request.trimEnd, n, rate);

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // Declared after `formats`, to which it keeps a reference, and before the render, which calls
    // back into it.
    SampleCache cache (rate, formats, cancel);

    pk::drop::RenderInput input;
    // Both channels are read in place from the vocal, offset by the same first sample, so the
    // request has to keep the vocal alive and unchanged during the render.
    input.left = vocal->samples.getReadPointer (0) + span.first;
    input.right = vocal->samples.getReadPointer (1) + span.first;
    input.numSamples = span.end - span.first;
    input.sampleRate = rate;
    input.treatment = &request.treatment;
    input.macros = request.macros;
    input.tempoBpm = request.tempoBpm;
    input.sampleProvider = cache.provider();
    input.cancel = cancel;
    input.progress = progress;

    auto rendered = pk::drop::renderDrop (input);
    // Read only now, since the cache is filled while the renderer runs.
    if (stats != nullptr)
        stats->sampleFilesTried = cache.filesTried();
    return rendered;
}

} // namespace Plonkwerk
