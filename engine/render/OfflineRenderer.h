#pragma once

// The offline renderer: turns a drop (the kept vocal span and a Treatment) into one stereo
// float buffer at the vocal's sample rate. Playback renders and exports both go through
// `renderDrop` on a worker thread.

#include "document/DropRecords.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace pk::drop
{

/** One user sample at the render rate: two channels of equal length. */
struct StereoBuffer
{
    std::vector<float> left;
    std::vector<float> right;
};

/** Maps a Blort's sample path (UTF-8, exactly as stored) to its sound at the render rate, or to
    null when the sample cannot be had. The provider owns the buffers it hands out; they must
    stay valid until `renderDrop` returns. An empty function counts as null for every path. */
using SampleProvider = std::function<const StereoBuffer*(const std::string&)>;

/** What `renderDrop` reads. It owns none of it; everything pointed to must outlive the call. */
struct RenderInput
{
    const float* left = nullptr;  // first channel of the kept vocal span; null: no vocal
    const float* right = nullptr; // second channel; null: the left channel serves both
    int numSamples = 0;
    double sampleRate = 48000.0;
    const Treatment* treatment = nullptr;   // null: an empty Treatment
    std::array<float, numMacros> macros {}; // riser, laser, crush, space, throw
    float tempoBpm = 120.0f;
    SampleProvider sampleProvider;
    const std::atomic<bool>* cancel = nullptr; // null: the render cannot be cancelled
    std::atomic<float>* progress = nullptr;    // null: no progress is reported
};

/** What `renderDrop` returns. */
struct RenderedDrop
{
    std::vector<float> left;
    std::vector<float> right;
    double preRollSeconds = 0.0;             // how long the output runs before the vocal
    std::vector<std::string> missingSamples; // first-seen order, no duplicates
    bool cancelled = false;
};

/** Renders the whole drop. An invalid sample rate (non-finite, below 1000 or above 1000000) gives
    an empty result; a cancel gives an empty result marked cancelled. Keeps no state between calls
    and sets no global state: the caller runs it with denormals flushed to zero. Throws nothing of
    its own; an allocation failure reaches the caller. */
RenderedDrop renderDrop (const RenderInput& input);

} // namespace pk::drop
