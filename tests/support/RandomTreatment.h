/*
 * Draws a Treatment from the caller's random engine, mixing edge values from one table with
 * integers that reach past the limits isSanitised accepts. The fields are filled in a fixed order
 * from raw engine output, so the same engine state gives the same Treatment. Adding, removing or
 * moving a draw changes every value drawn after it.
 */
#pragma once

// Deterministic Treatments full of edge values, for tests that must hold for any input.

#include "document/DropRecords.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

namespace pk::drop::testing
{

/** Values picked to hit every edge: non-finite, huge, out of range, on the limits. */
inline constexpr double edgeDoubles[] = { std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          0.0, -0.0, 1e300, -1e300, 3600.0, -3600.0, 3600.005,
                                          0.004, 0.5, 1.0, 2.0, -2.0, 45.0, 100.0, 1e-9 };

// Takes the engine's output modulo the table size instead of a standard distribution, whose
// results may differ between standard libraries.
inline double pickDouble (std::mt19937& rng)
{
    return edgeDoubles[rng() % std::size (edgeDoubles)];
}

inline float pickFloat (std::mt19937& rng)
{
    return (float) pickDouble (rng);
}

/** Up to 11 Blorts and 11 Zorps with any kind, index and value, unsanitised. */
inline Treatment randomTreatment (std::mt19937& rng)
{
    Treatment t;
    // The cast comes before the subtraction, which would wrap in unsigned arithmetic; the result
    // runs from -10 to 19.
    t.recipe = (std::int32_t) (rng() % 30) - 10;
    t.autoLength = (rng() & 1u) != 0;
    t.lengthSeconds = pickDouble (rng);
    for (auto& m : t.macros)
        m = pickFloat (rng);

    const auto numSounds = rng() % 12;
    for (std::uint32_t i = 0; i < numSounds; ++i)
    {
        SoundBlock b;
        b.kind = static_cast<BlortKind> (rng() % 12);
        b.samplePath = (rng() & 1u) != 0 ? "" : "Samples/Gr\xc3\xbc\xc3\x9f \"&<>\".wav";
        // Start and end are drawn independently, so a span can be reversed, empty or not a number.
        b.start = pickDouble (rng);
        b.end = pickDouble (rng);
        b.enabled = (rng() & 1u) != 0;
        b.levelDb = pickFloat (rng);
        b.pan = pickFloat (rng);
        b.panEnd = pickFloat (rng);
        b.width = pickFloat (rng);
        b.filterHz = pickFloat (rng);
        b.reverbSend = pickFloat (rng);
        b.echoSend = pickFloat (rng);
        b.pitchSemitones = pickFloat (rng);
        b.fadeInSeconds = pickFloat (rng);
        b.fadeOutSeconds = pickFloat (rng);
        b.naturalSeconds = pickDouble (rng);
        // Lanes 2 and 3 and stretch modes 3 and 4 lie beyond what isSanitised accepts.
        b.lane = static_cast<BlortLane> (rng() % 4);
        b.stretch = static_cast<StretchMode> (rng() % 5);
        t.sounds.push_back (b);
    }

    const auto numEffects = rng() % 12;
    for (std::uint32_t i = 0; i < numEffects; ++i)
    {
        EffectBlock z;
        z.kind = static_cast<ZorpKind> (rng() % 40);
        z.start = pickDouble (rng);
        z.end = pickDouble (rng);
        z.spansVocal = (rng() & 1u) != 0;
        z.enabled = (rng() & 1u) != 0;
        z.target = static_cast<ZorpTarget> (rng() % 5);
        // Gives -2 to 11. With at most 11 Blorts the highest index is 10, so 11 always names a
        // missing one.
        z.sound = (std::int32_t) (rng() % 14) - 2;
        for (auto& p : z.params)
            p = pickFloat (rng);
        t.effects.push_back (z);
    }

    return t;
}

} // namespace pk::drop::testing
