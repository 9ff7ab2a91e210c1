/*
 * Walks the Zorps, then the Blorts, the macros and the length, and returns at the first broken
 * limit with a message saying where it is. The order matters within a Zorp: its kind is checked
 * before the catalogue lookup, and its Blort index before the Blort is read. Both kinds of block
 * share one span check.
 */
#pragma once

// Checks that a Treatment keeps every limit a sanitised Treatment promises its readers.

#include "document/DropRecords.h"
#include "document/EffectCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

namespace pk::drop::testing
{

// Both limits are inclusive; NaN and the infinities fail whatever the limits are.
inline bool within (double value, double lo, double hi)
{
    return std::isfinite (value) && value >= lo && value <= hi;
}

inline ::testing::AssertionResult spanIsSane (double start, double end)
{
    // The lengthening of a short span may leave the end 0.01 s above 3600; allow rounding.
    if (! within (start, -3600.0, 3600.0) || ! within (end, -3600.0, 3600.01 + 1e-9))
        return ::testing::AssertionFailure() << "span " << start << " .. " << end << " out of range";

    // Subtracting two doubles near 3600 can miss 0.01 by a tiny rounding error, which the 1e-9
    // absorbs. A reversed span fails here too: 5 .. 2 gives -3.
    if (end - start < 0.01 - 1e-9)
        return ::testing::AssertionFailure() << "span " << start << " .. " << end << " too short";

    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult isSanitised (const Treatment& t)
{
    if (t.effects.size() > 8 || t.sounds.size() > 8)
        return ::testing::AssertionFailure() << t.effects.size() << " Zorps, " << t.sounds.size() << " Blorts";

    for (std::size_t z = 0; z < t.effects.size(); ++z)
    {
        const auto& e = t.effects[z];
        const std::string where = "Zorp " + std::to_string (z) + ": ";

        if ((int) e.kind >= numZorpKinds || (int) e.target >= 3)
            return ::testing::AssertionFailure() << where << "kind or target out of range";

        // The block's name is appended to the span's own message, as in "span 5 .. 2 too short
        // (Zorp 0: )".
        if (auto r = spanIsSane (e.start, e.end); ! r)
            return r << " (" << where << ")";

        const auto& row = catalogueEntry (e.kind);
        for (int i = 0; i < maxEffectParams; ++i)
        {
            const auto v = e.params[(std::size_t) i];
            // Slots the kind uses must lie within its catalogue row; the rest must be zero. With a
            // paramCount of 2, slot 2 and those after it may hold nothing else.
            const bool ok = i < row.paramCount
                ? within (v, row.params[(std::size_t) i].minValue, row.params[(std::size_t) i].maxValue)
                : v == 0.0f;
            if (! ok)
                return ::testing::AssertionFailure() << where << "parameter " << i << " is " << v;
        }

        if (e.target == ZorpTarget::blort)
        {
            if (e.sound < 0 || (std::size_t) e.sound >= t.sounds.size())
                return ::testing::AssertionFailure() << where << "names missing Blort " << e.sound;

            const auto& b = t.sounds[(std::size_t) e.sound];
            // The comparison is exact, without the rounding allowance of spanIsSane: an attached
            // Zorp must hold the very same two numbers as its Blort.
            if (e.start != b.start || e.end != b.end || e.spansVocal)
                return ::testing::AssertionFailure() << where << "not attached to its Blort's span";
        }
        else if (e.sound != -1)
        {
            // Without a Blort target, -1 is the only accepted index, even if another would name an
            // existing Blort.
            return ::testing::AssertionFailure() << where << "sound " << e.sound << " without a Blort target";
        }
    }

    for (std::size_t s = 0; s < t.sounds.size(); ++s)
    {
        const auto& b = t.sounds[s];
        const std::string where = "Blort " + std::to_string (s) + ": ";

        if ((int) b.kind >= 8 || (int) b.lane >= 2 || (int) b.stretch >= 3)
            return ::testing::AssertionFailure() << where << "enumeration out of range";

        if (auto r = spanIsSane (b.start, b.end); ! r)
            return r << " (" << where << ")";

        // The float fields widen to double without loss and these limits are whole numbers, so a
        // value exactly on a limit passes. A filterHz of 0 fails, while a naturalSeconds of 0 is
        // accepted.
        const bool ok = within (b.levelDb, -60, 12) && within (b.pan, -1, 1) && within (b.panEnd, -1, 1)
            && within (b.width, 0, 2) && within (b.filterHz, 20, 20000)
            && within (b.reverbSend, 0, 1) && within (b.echoSend, 0, 1)
            && within (b.pitchSemitones, -12, 12) && within (b.fadeInSeconds, 0, 60)
            && within (b.fadeOutSeconds, 0, 60) && within (b.naturalSeconds, 0, 3600);
        if (! ok)
            return ::testing::AssertionFailure() << where << "a value is out of range";
    }

    for (auto m : t.macros)
        if (! within (m, 0, 1))
            return ::testing::AssertionFailure() << "macro " << m;

    // Checked whether or not autoLength is set, so an automatic length must still leave a value
    // from 0.01 to 45 here.
    if (! within (t.lengthSeconds, 0.01, 45))
        return ::testing::AssertionFailure() << "lengthSeconds " << t.lengthSeconds;

    return ::testing::AssertionSuccess();
}

} // namespace pk::drop::testing
