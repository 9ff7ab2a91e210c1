#pragma once

#include <atomic>
#include <vector>

namespace pk::drop
{

/** The frame sizes of the waveform-similarity stretch for a rate, window and search time. */
struct WsolaSizes
{
    int quarter = 2;      // a quarter of the hop: the step of the 4-sample guide signal
    int hop = 8;          // output distance between frames; half a frame
    int frame = 16;       // frame length, a periodic Hann window
    int searchRadius = 4; // how far from its nominal place a frame may be taken, in samples
};

WsolaSizes wsolaSizes (double sampleRate, double windowSeconds, double searchSeconds) noexcept;

/** Waveform-similarity overlap-add: stretches a stereo sound to `targetLength` samples with
    its pitch kept. Each frame is taken from near its nominal place in the input where it best
    continues the previous frame. Returns false when it stopped on the cancel flag (which may
    be null); the outputs are then incomplete. An empty input gives silence. */
bool wsolaStretch (const std::vector<float>& inLeft, const std::vector<float>& inRight, int targetLength,
                   double sampleRate, double windowSeconds, double searchSeconds,
                   const std::atomic<bool>* cancel,
                   std::vector<float>& outLeft, std::vector<float>& outRight);

/** The shortest source that fitToLength time-stretches; shorter ones are only resampled. */
int fitMinimumLength (double sampleRate, double windowSeconds) noexcept;

/** Brings a stereo sound to `targetLength` samples with its pitch kept: time-stretched up to a
    factor of 4 either way and resampled for the rest (a longer stretch lowers, a harder squeeze
    raises the pitch). Sources too short to stretch are resampled tape-style. Returns false only
    when stopped by the cancel flag (which may be null). */
bool fitToLength (const std::vector<float>& sourceLeft, const std::vector<float>& sourceRight, int targetLength,
                  double sampleRate, std::vector<float>& outLeft, std::vector<float>& outRight,
                  const std::atomic<bool>* cancel, double windowSeconds, double searchSeconds);

/** Moves the pitch of a stereo sound by `semitones` (clamped to -12..12) and keeps its length.
    Channels shorter than two samples or of different lengths, and a NaN interval, leave the
    sound alone. Returns false when it stopped on the cancel flag (which may be null); the
    channels are then left as they were. */
bool shiftPitch (std::vector<float>& left, std::vector<float>& right, float semitones, double sampleRate,
                 const std::atomic<bool>* cancel = nullptr);

} // namespace pk::drop
