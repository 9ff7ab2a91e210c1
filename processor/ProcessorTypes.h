#pragma once

#include "document/DropRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Plonkwerk
{

/** What the processor's mic-source hook answers about the input that the mic panel names. */
struct MicSource
{
    int kind = 0; // 0 other host, 1 REAPER track, 2 standalone audio device
    juce::String label;
    bool hasInput = true;
    bool armed = true;
    bool monitoring = true;
    bool deviceOpen = true;
};

/** The state of a mic recording. */
enum RecordState
{
    recordIdle = 0,
    recordListening = 1, // armed, waiting for sound
    recordRecording = 2,
    recordStopped = 3,
    recordStoring = 4 // storing the take; reported as stopped
};

/** The loaded vocal. Made complete by its loader and never changed once it is handed out: a
    changed vocal (another rate for playback, a take file added) is a new record made from a copy. */
struct VocalData
{
    juce::File source;                // the file it was read from; empty for a recorded take
    juce::AudioBuffer<float> samples; // two channels (a mono source copied to both), all finite
    double sampleRate = 44100.0;      // the source's rate
    int numChannels = 1;              // the source's channel count, not that of `samples`
    double lengthSeconds = 0.0;
    std::vector<std::pair<float, float>> overview; // 1024 (minimum, maximum) pairs; empty without samples

    // Set for a recorded take.
    juce::String takeId;
    juce::String takeName;
    std::shared_ptr<const juce::MemoryBlock> flac; // the take as one FLAC stream
    juce::String takeFile;                         // full path of the take's WAV file, or empty
};

/** What every vocal or take loader returns: the vocal, or null and the message to show. */
struct LoadResult
{
    std::shared_ptr<VocalData> vocal;
    juce::String error;
};

/** What a playback render or an export works on, frozen on the message thread when its job is
    queued; the job owns it. */
struct RenderRequest
{
    std::shared_ptr<VocalData> vocal; // the job's own reference to the vocal
    double trimStart = 0.0;
    double trimEnd = 0.0;
    pk::drop::Treatment treatment;
    std::array<float, pk::drop::numMacros> macros {}; // riser, laser, crush, space, throw
    float tempoBpm = 120.0f;
    juce::String targetPath; // an export's target file; empty for a playback render
};

/** The reason text of a caught exception: "out of memory" for std::bad_alloc, what() for any
    other std::exception, "unexpected error" for anything else (and for a null pointer). */
juce::String describeException (std::exception_ptr error);

/** The two-channel buffer the audio thread records a take into. */
struct TakeBuffer
{
    juce::AudioBuffer<float> samples;
    int capacity = 0;
    double sampleRate = 0.0;
};

} // namespace Plonkwerk
