#pragma once

// Working records of one offline render, shared by its steps. A track is a pair of float
// vectors of equal length indexed from the start of the pre-roll: track sample t belongs to
// drop time (t - P) / sr.

#include "kernels/CancelSlices.h"
#include "render/OfflineRenderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pk::drop
{

/** Everything after Blort placement runs in blocks of this many samples. */
inline constexpr int renderBlockSize = 512;

/** No track, position or output length of a render may reach this many samples, so that every
    sample index and every block position fits an int with room to spare. */
inline constexpr std::int64_t maxRenderSamples = std::int64_t { 1 } << 30;

/** Seconds times the rate, rounded halves away from zero, as the render counts samples. A
    product that is not finite gives 0; one beyond ±2^62 samples is held there, so that sums of a
    few such counts cannot overflow. */
inline std::int64_t secondsToSamples (double seconds, double sampleRate) noexcept
{
    constexpr double limit = 4611686018427387904.0; // 2^62
    const double x = seconds * sampleRate;
    if (! std::isfinite (x))
        return 0;
    return static_cast<std::int64_t> (std::llround (std::clamp (x, -limit, limit)));
}

/** The cancel flag and the progress value of the request that started a render. */
struct RenderControl
{
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<float>* progress = nullptr;

    bool cancelRequested() const noexcept { return cancel != nullptr && cancel->load(); }

    /** Stores the progress, clamped to 0..1 (a NaN as 0), by atomic exchange. */
    void setProgress (float value) const noexcept
    {
        if (progress == nullptr)
            return;
        const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
        progress->exchange (clamped);
    }
};

/** Makes a track channel `length` zeros long. The zeros are written in slices between looks at
    the cancel flag, so that the page faults of a long track hold up no cancel, and a cancelled
    render has only the part already touched to give back. Room for `capacity` samples is
    reserved when that is more. False when the flag stopped it. */
inline bool sizeTrack (std::vector<float>& channel, std::int64_t length, const std::atomic<bool>* cancel,
                       std::int64_t capacity = 0)
{
    channel.clear();
    channel.reserve (static_cast<std::size_t> (std::max<std::int64_t> ({ 0, length, capacity })));
    return forEachSlice (length, cancel, [&] (std::int64_t, std::int64_t to) { channel.resize (static_cast<std::size_t> (to), 0.0f); });
}

/** A fixed work block of 2 × 512 floats. */
struct WorkBlock
{
    std::array<float, renderBlockSize> left {};
    std::array<float, renderBlockSize> right {};
};

/** A stretch of a track that holds the only samples which can be other than zero: samples
    `offset` .. `offset + size() - 1`; every other sample reads as 0. */
struct TrackWindow
{
    std::int64_t offset = 0;
    std::vector<float> left;
    std::vector<float> right;

    std::int64_t size() const noexcept { return static_cast<std::int64_t> (left.size()); }
    bool empty() const noexcept { return left.empty(); }
    std::int64_t end() const noexcept { return offset + size(); }
};

/** The own track of a Blort that has Zorps on it. Placement keeps the Blort's placed sound in
    `placed`; the render gives the track its full length only when it comes to process it, so
    that only one Blort track at a time holds a whole track's samples. */
struct BlortTrack
{
    int index = -1;     // the Blort's index in the Treatment's sounds
    double start = 0.0; // scheduled start and end in seconds
    double end = 0.0;
    std::vector<float> left;
    std::vector<float> right;
    TrackWindow placed; // the placed sound, track-indexed, until the track is sized
};

/** A Blort the render will place. */
struct ScheduledBlort
{
    const SoundBlock* blort = nullptr;    // in the render's sanitised Treatment copy
    const StereoBuffer* sample = nullptr; // null for a synthesised Blort
    double start = 0.0;
    double end = 0.0;
    int index = -1;
    BlortTrack* track = nullptr; // null: the Blort goes onto the Blorts bus
};

} // namespace pk::drop
