#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace pk::drop
{

/*  The time edits: stutter, tape stop, reverse, rewind and scratch.

    Each one rewrites the span [start, end) of a stereo track (two float vectors of equal
    length, indexed by track sample) in place, working from copies of the dry samples, and
    blends its result in with short fades so that the edit never clicks. Start and end are
    clamped to the track; nothing happens unless the span holds more than one sample, the
    amount (or mix) is above 0 and the sample rate is above 0. An amount or mix is clamped
    to 0..1, a non-finite one counts as 0. Every sample an edit writes passes
    sanitiseSample, so a caller may mix the track on without checking it again.

    Each edit reads the cancel flag (which may be null) in slices and returns false once it is
    raised, the span then only partly rewritten; otherwise it returns true.
*/

/** The tempo the beat-based edits use: clamped to 20..999 BPM, a non-finite tempo as 120. */
float timeEditTempo (float tempoBpm) noexcept;

/** Gain at `position` of a block [spanStart, spanEnd) whose edges ramp linearly over
    `fadeLength` samples: 0 at and outside the edges, at most 1 inside. A fade length below
    one sample gives 1 everywhere inside the block. Inline: the renderer asks for it per sample. */
inline float edgeFadeGain (int spanStart, int spanEnd, int fadeLength, int position) noexcept
{
    if (! (spanStart < position && position < spanEnd))
        return 0.0f;
    if (fadeLength < 1)
        return 1.0f;

    const auto distance = std::min (static_cast<std::int64_t> (spanEnd) - position,
                                    static_cast<std::int64_t> (position) - spanStart);
    return static_cast<float> (std::min (1.0, static_cast<double> (distance) / fadeLength));
}

/** The edge gains of the n samples from `position` on, as edgeFadeGain gives them, into
    `gains`. Only the samples on the ramps are computed one by one; the rest are 0 or 1. */
inline void edgeFadeGains (int spanStart, int spanEnd, int fadeLength, int position, int n, float* gains) noexcept
{
    // Gain 1 from spanStart + max(fadeLength, 1) to spanEnd - max(fadeLength, 1), both included.
    const std::int64_t edge = std::max (fadeLength, 1);
    const std::int64_t fullFrom = static_cast<std::int64_t> (spanStart) + edge - position;
    const std::int64_t fullTo = static_cast<std::int64_t> (spanEnd) - edge - position + 1;
    const int from = static_cast<int> (std::clamp<std::int64_t> (fullFrom, 0, n));
    const int to = static_cast<int> (std::clamp<std::int64_t> (fullTo, from, n));
    for (int k = 0; k < from; ++k)
        gains[k] = edgeFadeGain (spanStart, spanEnd, fadeLength, position + k);
    for (int k = from; k < to; ++k)
        gains[k] = 1.0f;
    for (int k = to; k < n; ++k)
        gains[k] = edgeFadeGain (spanStart, spanEnd, fadeLength, position + k);
}

/** Repeats slices of the span. Pattern 0 is random (pairs of a dry slice and its gated
    repeat, driven by `seed`), 1 straight eighths, 2 rolled sixteenths, 3 a build-up. `beats`
    is the slice length for pattern 0, `gate` shortens each repeat. */
bool stutterEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                  float amount, float tempoBpm, float beats, std::uint32_t seed,
                  double sampleRate, float gate, int pattern, const std::atomic<bool>* cancel = nullptr);

/** Slows the span down from normal speed to `endSpeed` (0.01..1), silences its last 10 ms
    and fades the audio after it back in over 5 ms. */
bool tapeStopEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                   float endSpeed, double sampleRate, const std::atomic<bool>* cancel = nullptr);

/** Plays the span backwards, crossfaded over 5 ms at each end; `amount` is the weight of
    the reversed audio. */
bool reverseEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                  float amount, double sampleRate, const std::atomic<bool>* cancel = nullptr);

/** A turntable spun back: a 40 ms turn from forwards to `speed` (1..8) times backwards,
    then a slow-down to a stop over the share of the span that `slow` (0..1) gives. */
bool rewindEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                 float mix, float speed, float slow, double sampleRate, const std::atomic<bool>* cancel = nullptr);

/** A scratch: the read position swings forward over `reachSeconds` and back `perBeat`
    times per beat, the fader dipping by `cuts` on each back stroke. */
bool scratchEdit (std::vector<float>& left, std::vector<float>& right, int start, int end,
                  float mix, float tempoBpm, float perBeat, float reachSeconds, float cuts,
                  double sampleRate, const std::atomic<bool>* cancel = nullptr);

} // namespace pk::drop
