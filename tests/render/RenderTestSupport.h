/*
 * Builds vocals, Treatments and blocks, renders them, and measures or compares the drops. A test
 * usually passes a vocal and a Treatment to inputFor, adjusts the input it gets back, hands that
 * to render and checks the result with the level and comparison helpers. The input holds pointers
 * to the vocal and the Treatment, so both must outlive the renders that use it.
 */
#pragma once

// Small helpers shared by the render tests: inputs, signals and exact comparisons.

#include "document/DropRecords.h"
#include "kernels/ScopedFlushToZero.h"
#include "render/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace pk::drop::testing
{

/** A stereo signal owned by a test. */
struct TestVocal
{
    std::vector<float> left;
    std::vector<float> right;
    // Counts the left channel only; inputFor passes this as the length of both, so a right channel
    // that is present must be as long.
    int size() const { return static_cast<int> (left.size()); }
};

inline TestVocal sineVocal (double frequency, float amplitude, double seconds, double sampleRate)
{
    TestVocal v;
    // Rounded, so a product just below a whole number does not lose a sample.
    const auto n = static_cast<std::size_t> (std::llround (seconds * sampleRate));
    v.left.resize (n);
    for (std::size_t i = 0; i < n; ++i)
        v.left[i] = amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * frequency * static_cast<double> (i) / sampleRate));
    v.right = v.left;
    return v;
}

inline TestVocal constantVocal (float value, double seconds, double sampleRate)
{
    TestVocal v;
    const auto n = static_cast<std::size_t> (std::llround (seconds * sampleRate));
    v.left.assign (n, value);
    v.right.assign (n, value);
    return v;
}

/** A Treatment without blocks. */
inline Treatment bareTreatment (bool autoLength = true, double lengthSeconds = 4.0)
{
    Treatment t;
    t.recipe = -1;
    t.autoLength = autoLength;
    t.lengthSeconds = lengthSeconds;
    return t;
}

inline RenderInput inputFor (const TestVocal& vocal, const Treatment& treatment, double sampleRate = 48000.0)
{
    RenderInput input;
    // data() of an empty vector need not be null, so a missing channel is turned into null here.
    input.left = vocal.left.empty() ? nullptr : vocal.left.data();
    input.right = vocal.right.empty() ? nullptr : vocal.right.data();
    input.numSamples = vocal.size();
    input.sampleRate = sampleRate;
    // Stored by address: later edits to the Treatment show through. The macros on the next line
    // are a copy, and later changes to them do not.
    input.treatment = &treatment;
    input.macros = treatment.macros;
    return input;
}

/** Renders as the caller of the renderer does: with denormals flushed to zero. */
inline RenderedDrop render (const RenderInput& input)
{
    // Needs a name: a temporary would be destroyed before renderDrop runs. Threads that call this
    // each get their own guard.
    const ScopedFlushToZero noDenormals;
    return renderDrop (input);
}

inline bool sameSamples (const std::vector<float>& a, const std::vector<float>& b)
{
    // Compares bytes, so 0.0f and -0.0f count as different. The check for empty keeps null
    // pointers away from memcmp.
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
}

/** Bit for bit the same audio, pre-roll, missing samples and flag. */
inline ::testing::AssertionResult identicalDrops (const RenderedDrop& a, const RenderedDrop& b)
{
    // Must come first: the loop below indexes both drops by the length of a.
    if (a.left.size() != b.left.size() || a.right.size() != b.right.size())
        return ::testing::AssertionFailure() << "lengths " << a.left.size() << " and " << b.left.size();
    if (! sameSamples (a.left, b.left) || ! sameSamples (a.right, b.right))
    {
        for (std::size_t i = 0; i < a.left.size(); ++i)
            if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
                return ::testing::AssertionFailure() << "first difference at sample " << i << ": " << a.left[i] << " vs " << b.left[i];
    }
    if (a.preRollSeconds != b.preRollSeconds)
        return ::testing::AssertionFailure() << "pre-roll " << a.preRollSeconds << " vs " << b.preRollSeconds;
    // The order of the missing paths counts as well as their names.
    if (a.missingSamples != b.missingSamples || a.cancelled != b.cancelled)
        return ::testing::AssertionFailure() << "missing samples or cancel flag differ";
    return ::testing::AssertionSuccess();
}

inline float peakOf (const RenderedDrop& d)
{
    float peak = 0.0f;
    for (std::size_t i = 0; i < d.left.size(); ++i)
        peak = std::max (peak, std::max (std::abs (d.left[i]), std::abs (d.right[i])));
    return peak;
}

inline double rmsOf (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    // The range is half open and cut to the signal: 80 to 120 of 100 samples averages the last 20,
    // not 40. A range with nothing left gives 0.
    to = std::min (to, x.size());
    if (to <= from)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (to - from));
}

/** The index of the last sample whose magnitude in either channel is above `level`, or -1. */
inline long lastAbove (const RenderedDrop& d, float level)
{
    // The index is signed so that it can step below zero and end the loop; an empty drop starts at
    // -1 and skips it.
    for (long i = static_cast<long> (d.left.size()) - 1; i >= 0; --i)
        if (std::abs (d.left[static_cast<std::size_t> (i)]) > level || std::abs (d.right[static_cast<std::size_t> (i)]) > level)
            return i;
    return -1;
}

inline EffectBlock zorpAt (ZorpKind kind, double start, double end, std::initializer_list<float> values = {})
{
    auto z = makeEffectBlock (kind, values);
    // Clears the span so that start and end take effect. Tests that want a spanning Zorp or
    // another target set that afterwards.
    z.spansVocal = false;
    z.start = start;
    z.end = end;
    return z;
}

inline SoundBlock sampleBlort (const std::string& path, double start, double end, StretchMode stretch = StretchMode::cut,
                               double naturalSeconds = 0.0)
{
    auto b = makeSoundBlock (BlortKind::sample, start, end, 0.0f);
    b.samplePath = path;
    b.stretch = stretch;
    b.naturalSeconds = naturalSeconds;
    return b;
}

} // namespace pk::drop::testing
