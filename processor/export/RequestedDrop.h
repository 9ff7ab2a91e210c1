#pragma once

// One offline render of the drop from a frozen request, shared by the playback render and the
// export: the kept span of the vocal, the request's Treatment, macros and tempo, and the user
// samples read through a cache that lives for that one render.

#include "processor/ProcessorTypes.h"

#include "render/OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace Plonkwerk
{

/** The user samples of one render: each path (UTF-8, exactly as the Blort stores it) is read and
    converted to the render rate at most once, and a path that gave no samples is remembered as
    such, so it is not tried again. Only the rendering thread touches it. */
class SampleCache
{
public:
    /** `formats` and `cancel` (may be null) must outlive the cache. */
    SampleCache (double renderRate, juce::AudioFormatManager& formats, const std::atomic<bool>* cancel);

    /** The sample at the render rate, or null for a relative path, a file that no reader opens or
        that the vocal loader refuses (one over 300 seconds included), or a cancelled render. A
        cancelled render leaves the cache untouched. */
    const pk::drop::StereoBuffer* find (const std::string& path);

    /** The renderer's view of `find`; valid while the cache lives. */
    pk::drop::SampleProvider provider();

    /** How many paths were looked up on disk (at most one attempt per path). */
    int filesTried() const noexcept { return tried; }

private:
    double rate;
    juce::AudioFormatManager& formatManager;
    const std::atomic<bool>* cancelFlag;
    std::map<std::string, std::unique_ptr<pk::drop::StereoBuffer>> entries;
    int tried = 0;
};

/** What a render reports besides its sound. */
struct RequestedDropStats
{
    int sampleFilesTried = 0; // paths of user samples looked up on disk
};

/** Renders the drop of a request at its vocal's own sample rate, with denormals flushed to zero.
    A set cancel flag gives an empty drop marked cancelled; a request without a two-channel vocal
    at a positive rate gives an empty drop. Allocation failures reach the caller. */
pk::drop::RenderedDrop renderRequestedDrop (const RenderRequest& request, const std::atomic<bool>* cancel,
                                            std::atomic<float>* progress, RequestedDropStats* stats = nullptr);

/** Seconds times a rate as a sample index: rounded half away from zero, 0 when negative or not a
    number, `limit` when above it. */
int sampleAtTime (double seconds, double rate, int limit) noexcept;

/** The first and end sample of the kept vocal span for a vocal of `numSamples` at `rate`: times
    rounded half away from zero and kept within 0..numSamples, end not before first. */
struct SampleSpan
{
    int first = 0;
    int end = 0;
};
SampleSpan keptSampleSpan (double trimStart, double trimEnd, int numSamples, double rate) noexcept;

} // namespace Plonkwerk
