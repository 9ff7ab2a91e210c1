#pragma once

// The export job's body: one render of a frozen request at the vocal's own rate, then the file,
// MP3 for a target with the extension "mp3" (any case) and a 24-bit stereo WAV for any other.
// Files are never written in place: the audio goes to a temporary file in the target's folder,
// which replaces the target only when it is complete.

#include "processor/ProcessorTypes.h"
#include "processor/export/ExportResult.h"

#include "render/OfflineRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace Plonkwerk
{

/** Renders the request and writes it to its target. `cancel` (may be null) stops the render;
    `progress` (may be null) follows the render and is 1.0 after a successful export. Failures are
    messages in the result; only an allocation failure or another exception of the render throws. */
ExportResult exportDrop (const RenderRequest& request, const std::atomic<bool>* cancel, std::atomic<float>* progress);

/** The part of exportDrop after the render: the missing samples, the cancel, the buffer and the
    writer. */
ExportResult exportRenderedDrop (const RenderRequest& request, const pk::drop::RenderedDrop& rendered,
                                 const std::atomic<bool>* cancel, std::atomic<float>* progress);

/** Writes a stereo buffer as a 24-bit WAV file at `sampleRate` through a temporary file beside
    `target`, then replaces the target. Sets `ok` and "Exported " + the file name on success, else
    only the message. */
void writeWavFile (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& target, ExportResult& result);

} // namespace Plonkwerk
