#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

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

/** The loaded vocal: a two-channel copy of the source (a mono source copied to both). */
struct VocalData
{
    juce::File sourceFile;
    juce::AudioBuffer<float> samples;
    double sourceSampleRate = 0.0;
    int sourceChannels = 0;
    double lengthSeconds = 0.0;
    std::vector<float> overviewMin, overviewMax; // 1024-point min/max overview

    // Set for a recorded take.
    juce::String takeId;
    juce::String takeName;
    juce::MemoryBlock flacBytes;
    juce::File savedWavFile;
};

/** What every vocal or take loader returns: the vocal, or null and the message to show. */
struct LoadResult
{
    std::shared_ptr<VocalData> vocal;
    juce::String error;
};

/** The two-channel buffer the audio thread records a take into. */
struct TakeBuffer
{
    juce::AudioBuffer<float> samples;
    int capacity = 0;
    double sampleRate = 0.0;
};

} // namespace Plonkwerk
