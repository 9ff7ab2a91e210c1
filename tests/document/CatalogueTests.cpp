// The Zorp catalogue, checked row by row against the published tables of kinds and parameters.

#include "document/EffectCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace pk::drop;

namespace
{
// One row of the expected kinds, compared field by field in EveryRowMatchesTheKindsTable. The
// numbers are written out as plain ints instead of enum names, so a renumbered enum makes the
// comparison fail rather than changing both sides at once.
struct ExpectedKind
{
    // Also the index into EffectCatalogue, so it must stay within 0 to 24: the test reads that
    // element before it checks anything.
    int kind;
    const char* id;
    const char* label;
    int stage;
    int editClass;
    // Either 0 to 4 or 255, the values RowsAreWellFormed accepts; laser has 1 and polish has 255.
    int macroIndex;
    // Checked twice: against the catalogue row, and against the number of rows with this id in
    // expectedParams.
    int paramCount;
};

// The table of kinds.
const ExpectedKind expectedKinds[] = {
    { 0, "polish", "Polish", 0, 0, 255, 11 },
    { 1, "pitch", "Pitch", 1, 0, 255, 3 },
    { 2, "riser", "Riser", 1, 0, 0, 5 },
    { 3, "radio", "Tin Can", 2, 0, 2, 5 },
    { 4, "crush", "Crush", 2, 0, 2, 4 },
    { 5, "laser", "Laser", 2, 0, 1, 6 },
    { 6, "doubler", "Doubler", 2, 0, 255, 4 },
    { 7, "stutter", "Stutter", 3, 1, 255, 5 },
    { 8, "tape_stop", "Tape stop", 3, 1, 255, 3 },
    { 9, "reverse_swell", "Reverse swell", 4, 1, 3, 4 },
    { 10, "echo_throw", "Echo throw", 4, 2, 4, 6 },
    { 11, "reverb", "Reverb", 4, 2, 3, 5 },
    { 12, "reverse", "Reverse", 3, 1, 255, 1 },
    { 13, "beef", "Beef", 1, 0, 255, 4 },
    { 14, "vocoder", "Vocoder", 2, 0, 255, 4 },
    { 15, "roaring_20s", "Roaring 20's", 2, 0, 255, 6 },
    { 16, "rewind", "Rewind", 3, 1, 255, 3 },
    { 17, "scratch", "Scratch", 3, 1, 255, 4 },
    { 18, "filter_sweep", "Filter sweep", 2, 0, 255, 5 },
    { 19, "jet", "Jet", 2, 0, 255, 4 },
    { 20, "hard_tune", "Hard-tune", 1, 0, 255, 4 },
    { 21, "megaphone", "Megaphone", 2, 0, 255, 3 },
    { 22, "spin", "Spin", 4, 0, 255, 3 },
    { 23, "ghost", "Ghost", 4, 2, 255, 4 },
    { 24, "pump", "Pump", 4, 0, 255, 3 },
};

// One expected parameter. Rows are tied to their kind by its id text, not by its number, so the
// test has to look the kind up before it can compare.
struct ExpectedParam
{
    // Must equal a kind id exactly, since findEffectKind neither trims nor ignores case; a
    // mistyped one ends the parameter test at its assertion.
    const char* kindId;
    // Index into the kind's params. The slots of a kind must run from 0 without gaps or repeats,
    // because paramRowsFor counts rows and does not look at the slot.
    int slot;
    const char* id;
    const char* label;
    // The three numbers are compared without a tolerance, so a literal here must give the very
    // same float as the one in the catalogue.
    float minValue;
    float maxValue;
    float defaultValue;
};

// The table of parameters, in slot order.
const ExpectedParam expectedParams[] = {
    { "polish", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "polish", 1, "hp_hz", "Low cut", 20.0f, 400.0f, 80.0f },
    { "polish", 2, "presence_db", "Presence", -6.0f, 8.0f, 2.5f },
    { "polish", 3, "comp", "Compression", 0.0f, 1.0f, 0.5f },
    { "polish", 4, "deess", "De-ess", 0.0f, 1.0f, 0.0f },
    { "polish", 5, "width", "Width", 0.0f, 1.0f, 0.0f },
    { "polish", 6, "lp_hz", "High cut", 1000.0f, 20000.0f, 20000.0f },
    { "polish", 7, "low_db", "Low shelf", -6.0f, 8.0f, 0.0f },
    { "polish", 8, "mid_db", "Mid", -8.0f, 6.0f, 0.0f },
    { "polish", 9, "air_db", "Air", -6.0f, 8.0f, 0.0f },
    { "polish", 10, "gain_db", "Output", -12.0f, 12.0f, 0.0f },
    { "pitch", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "pitch", 1, "semitones", "Semitones", -12.0f, 12.0f, 0.0f },
    { "pitch", 2, "cents", "Fine", -50.0f, 50.0f, 0.0f },
    { "riser", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "riser", 1, "semitones", "Pitch climb", 0.0f, 12.0f, 7.0f },
    { "riser", 2, "sweep_s", "Sweep time (0 = fit block)", 0.0f, 8.0f, 2.0f },
    { "riser", 3, "noise", "Noise", 0.0f, 1.0f, 0.4f },
    { "riser", 4, "filter_hz", "Filter climb", 70.0f, 5000.0f, 2000.0f },
    { "radio", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "radio", 1, "low_hz", "Low cut", 60.0f, 1200.0f, 300.0f },
    { "radio", 2, "high_hz", "High cut", 1500.0f, 16000.0f, 3400.0f },
    { "radio", 3, "presence_db", "Presence", -6.0f, 8.0f, 3.0f },
    { "radio", 4, "comp", "Compression", 0.0f, 1.0f, 0.8f },
    { "crush", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "crush", 1, "bits", "Bit depth", 4.0f, 16.0f, 8.0f },
    { "crush", 2, "rate_hz", "Sample rate", 2000.0f, 48000.0f, 11025.0f },
    { "crush", 3, "drive_db", "Drive", 0.0f, 24.0f, 6.0f },
    { "laser", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "laser", 1, "ring_hz", "Ring freq", 200.0f, 3200.0f, 800.0f },
    { "laser", 2, "shift_hz", "Freq shift", 0.0f, 880.0f, 220.0f },
    { "laser", 3, "comb", "Metal", 0.0f, 1.0f, 0.3f },
    { "laser", 4, "ring_mix", "Ring mix", 0.0f, 1.0f, 1.0f },
    { "laser", 5, "shift_mix", "Shift mix", 0.0f, 1.0f, 1.0f },
    { "doubler", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "doubler", 1, "detune_cents", "Detune", 0.0f, 30.0f, 12.0f },
    { "doubler", 2, "delay_ms", "Delay", 5.0f, 40.0f, 18.0f },
    { "doubler", 3, "spread", "Spread", 0.0f, 1.0f, 0.7f },
    { "stutter", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "stutter", 1, "beats", "Repeat (beats)", 0.125f, 2.0f, 0.5f },
    { "stutter", 2, "gate", "Gate", 0.0f, 1.0f, 0.5f },
    { "stutter", 3, "pattern", "Pattern (0 random, 1 straight 1/8, 2 roll 1/16, 3 build-up)", 0.0f, 3.0f, 0.0f },
    { "stutter", 4, "seed", "Random seed", 0.0f, 9999.0f, 0.0f },
    { "tape_stop", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "tape_stop", 1, "end_rate", "End speed", 0.05f, 1.0f, 0.6f },
    { "tape_stop", 2, "seconds", "Brake time", 0.2f, 4.0f, 2.0f },
    { "reverse_swell", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "reverse_swell", 1, "grain_ms", "Swell length", 100.0f, 6000.0f, 400.0f },
    { "reverse_swell", 2, "mix", "Mix", 0.0f, 1.0f, 0.85f },
    { "reverse_swell", 3, "damping", "Damping", 0.0f, 1.0f, 0.35f },
    { "echo_throw", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "echo_throw", 1, "time_s", "Time", 0.02f, 2.0f, 0.25f },
    { "echo_throw", 2, "slap_ms", "Slap (fixed ms, 0 = off)", 0.0f, 400.0f, 0.0f },
    { "echo_throw", 3, "feedback", "Feedback", 0.0f, 0.9f, 0.1f },
    { "echo_throw", 4, "tail_s", "Fade-out", 0.1f, 6.0f, 0.6f },
    { "echo_throw", 5, "sync_beats", "Sync (beats, 0 = off)", 0.0f, 2.0f, 0.0f },
    { "reverb", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "reverb", 1, "decay_s", "Decay", 0.1f, 8.0f, 1.5f },
    { "reverb", 2, "damping", "Damping", 0.0f, 1.0f, 0.45f },
    { "reverb", 3, "predelay_ms", "Pre-delay", 0.0f, 100.0f, 12.0f },
    { "reverb", 4, "gate_hold_s", "Gate hold", 0.0f, 1.5f, 0.0f },
    { "reverse", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "beef", 0, "amount", "Amount", 0.0f, 1.0f, 1.0f },
    { "beef", 1, "body_db", "Body", 0.0f, 12.0f, 5.0f },
    { "beef", 2, "depth_st", "Depth", -7.0f, 0.0f, -3.0f },
    { "beef", 3, "width", "Width", 0.0f, 1.0f, 0.4f },
    { "vocoder", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "vocoder", 1, "carrier_note", "Carrier pitch", 28.0f, 64.0f, 45.0f },
    { "vocoder", 2, "tone", "Tone", 0.0f, 1.0f, 0.5f },
    { "vocoder", 3, "clarity", "Clarity", 0.0f, 1.0f, 0.5f },
    { "roaring_20s", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "roaring_20s", 1, "crackle", "Crackle", 0.0f, 1.0f, 0.5f },
    { "roaring_20s", 2, "pops", "Pops", 0.0f, 1.0f, 0.4f },
    { "roaring_20s", 3, "hiss", "Hiss", 0.0f, 1.0f, 0.3f },
    { "roaring_20s", 4, "wobble", "Wobble", 0.0f, 1.0f, 0.3f },
    { "roaring_20s", 5, "gramophone", "Gramophone", 0.0f, 1.0f, 0.7f },
    { "rewind", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "rewind", 1, "speed", "Spin speed", 1.0f, 8.0f, 3.0f },
    { "rewind", 2, "slow", "Slow-down", 0.0f, 1.0f, 0.6f },
    { "scratch", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "scratch", 1, "per_beat", "Scratches per beat", 0.5f, 4.0f, 2.0f },
    { "scratch", 2, "reach_s", "Reach", 0.03f, 0.5f, 0.15f },
    { "scratch", 3, "cuts", "Fader cuts", 0.0f, 1.0f, 0.5f },
    { "filter_sweep", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "filter_sweep", 1, "mode", "Mode (0 low-pass, 1 high-pass, 2 band-pass)", 0.0f, 2.0f, 0.0f },
    { "filter_sweep", 2, "from_hz", "From", 40.0f, 18000.0f, 300.0f },
    { "filter_sweep", 3, "to_hz", "To", 40.0f, 18000.0f, 12000.0f },
    { "filter_sweep", 4, "resonance", "Resonance", 0.0f, 1.0f, 0.4f },
    { "jet", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "jet", 1, "rate_hz", "Rate", 0.05f, 2.0f, 0.3f },
    { "jet", 2, "depth", "Depth", 0.0f, 1.0f, 0.8f },
    { "jet", 3, "feedback", "Feedback", 0.0f, 0.9f, 0.6f },
    { "hard_tune", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "hard_tune", 1, "key", "Key (0 C .. 11 B)", 0.0f, 11.0f, 0.0f },
    { "hard_tune", 2, "scale", "Scale (0 chromatic, 1 major, 2 minor)", 0.0f, 2.0f, 0.0f },
    { "hard_tune", 3, "speed", "Speed", 0.0f, 1.0f, 0.9f },
    { "megaphone", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "megaphone", 1, "drive", "Drive", 0.0f, 1.0f, 0.5f },
    { "megaphone", 2, "size", "Size", 0.0f, 1.0f, 0.0f },
    { "spin", 0, "amount", "Mix", 0.0f, 1.0f, 1.0f },
    { "spin", 1, "rate_hz", "Rate", 0.05f, 2.0f, 0.5f },
    { "spin", 2, "width", "Width", 0.0f, 1.0f, 0.9f },
    { "ghost", 0, "amount", "Level", 0.0f, 1.0f, 0.6f },
    { "ghost", 1, "pitch_st", "Pitch", 0.0f, 24.0f, 12.0f },
    { "ghost", 2, "air", "Air", 0.0f, 1.0f, 0.6f },
    { "ghost", 3, "decay_s", "Decay", 0.5f, 8.0f, 4.0f },
    { "pump", 0, "amount", "Depth", 0.0f, 1.0f, 0.8f },
    { "pump", 1, "beats", "Rate (beats)", 0.25f, 4.0f, 1.0f },
    { "pump", 2, "release", "Release", 0.1f, 1.0f, 0.6f },
};

// Turns a C string into a std::string so that EXPECT_EQ compares characters, not addresses.
// Building a std::string from a null pointer is undefined, so null becomes "<null>", which matches
// no expected text and reads clearly in a failure message.
std::string textOf (const char* text)
{
    return text == nullptr ? std::string ("<null>") : std::string (text);
}

// Counts the rows of expectedParams that carry this id, giving 11 for "polish" and 0 for an
// unknown id. Whole texts are compared, so "reverse" counts its single row and none of the four of
// "reverse_swell".
int paramRowsFor (std::string_view kindId)
{
    int n = 0;
    for (const auto& p : expectedParams)
        if (kindId == p.kindId)
            ++n;
    return n;
}
} // namespace

//==============================================================================
TEST (ZorpCatalogue, HasTwentyFiveRowsIndexedByKind)
{
    // An assertion, not an expectation: the loop below indexes the array and must not run on one
    // of another size.
    ASSERT_EQ (EffectCatalogue.size(), 25u);
    // Guards the test's own table, so a kind added to the catalogue and to the count above still
    // fails until it has an expected row.
    ASSERT_EQ (std::size (expectedKinds), 25u);

    // A row's position has to be its kind number, because other tests here index the array by kind
    // and would otherwise read the wrong row.
    for (int k = 0; k < numZorpKinds; ++k)
        EXPECT_EQ (EffectCatalogue[(size_t) k].kind, k) << "row " << k;
}

TEST (ZorpCatalogue, EveryRowMatchesTheKindsTable)
{
    for (const auto& e : expectedKinds)
    {
        // Adds the kind id to each failure message inside this scope, as the expectations
        // themselves don't say which row they were on.
        SCOPED_TRACE (e.id);
        const auto& row = EffectCatalogue[(size_t) e.kind];
        EXPECT_EQ (textOf (row.id), e.id);
        EXPECT_EQ (textOf (row.label), e.label);
        // The casts let these fields be compared and printed as plain numbers, whatever type the
        // row stores them in.
        EXPECT_EQ ((int) row.stage, e.stage);
        EXPECT_EQ ((int) row.editClass, e.editClass);
        EXPECT_EQ ((int) row.macroIndex, e.macroIndex);
        EXPECT_EQ (row.paramCount, e.paramCount);
        // Checks the two expected tables against each other. Without it, a parameter row left out
        // of expectedParams would leave that slot unchecked, with only the total below to notice.
        EXPECT_EQ (paramRowsFor (e.id), e.paramCount) << "the test's parameter table disagrees";
    }
}

// Walks the expected rows, finds each kind by its id and compares the slot's two texts and three
// numbers. It relies on findEffectKind, so a broken lookup fails here as well.
TEST (ZorpCatalogue, EveryParameterMatchesTheParametersTable)
{
    // The sum of the paramCount column in expectedKinds: 11 for polish, 3 for pitch, 5 for riser
    // and so on, up to 3 for pump. Adding a parameter means changing this number, the kind's count
    // and the parameter table together.
    ASSERT_EQ (std::size (expectedParams), 109u);

    for (const auto& p : expectedParams)
    {
        // Names the kind and slot in a failure, for example "polish #10".
        SCOPED_TRACE (std::string (p.kindId) + " #" + std::to_string (p.slot));
        const auto kind = findEffectKind (p.kindId);
        // Has to stop the test, since dereferencing an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE (kind.has_value());
        const auto& spec = catalogueEntry (*kind).params[(size_t) p.slot];
        EXPECT_EQ (textOf (spec.id), p.id);
        EXPECT_EQ (textOf (spec.label), p.label);
        // Exact equality is right for these floats, because no arithmetic happens between the
        // table's literal and the comparison.
        EXPECT_EQ (spec.minValue, p.minValue);
        EXPECT_EQ (spec.maxValue, p.maxValue);
        EXPECT_EQ (spec.defaultValue, p.defaultValue);
    }
}

// The slots from paramCount up to maxEffectParams must be blank, so that leftovers of a removed
// parameter cannot stay behind in a row. For reverse, with a count of 1, that covers every slot
// after the first.
TEST (ZorpCatalogue, UnusedSlotsHoldNoTextsAndZeros)
{
    for (const auto& row : EffectCatalogue)
    {
        // Does not run at all for a row whose count equals maxEffectParams.
        for (int i = row.paramCount; i < maxEffectParams; ++i)
        {
            SCOPED_TRACE (std::string (row.id) + " slot " + std::to_string (i));
            const auto& spec = row.params[(size_t) i];
            // Tests the pointer itself, so an empty string "" would fail: an unused slot has no
            // text rather than a blank one.
            EXPECT_EQ (spec.id, nullptr);
            EXPECT_EQ (spec.label, nullptr);
            EXPECT_EQ (spec.minValue, 0.0f);
            EXPECT_EQ (spec.maxValue, 0.0f);
            EXPECT_EQ (spec.defaultValue, 0.0f);
        }
    }
}

// Code can treat slot 0 of any kind as its strength, from 0 to 1, without knowing the kind. The id
// is fixed and only the label may vary; the default is left to
// OnlyGhostAndPumpHaveADefaultAmountBelowOne.
TEST (ZorpCatalogue, ParameterZeroIsAlwaysTheAmount)
{
    // The accepted labels. Ghost uses "Level" and pump "Depth"; the other kinds have "Amount" or
    // "Mix".
    const std::set<std::string> amountLabels { "Amount", "Mix", "Level", "Depth" };

    for (const auto& row : EffectCatalogue)
    {
        SCOPED_TRACE (row.id);
        const auto& amount = row.params[0];
        EXPECT_EQ (textOf (amount.id), "amount");
        // A set's count is 1 for a member and 0 otherwise. A null label arrives as "<null>", which
        // is not in the set, so it fails instead of crashing.
        EXPECT_EQ (amountLabels.count (textOf (amount.label)), 1u) << textOf (amount.label);
        EXPECT_EQ (amount.minValue, 0.0f);
        EXPECT_EQ (amount.maxValue, 1.0f);
    }
}

// Checks rules that hold within the catalogue alone, without the expected tables, so a new row is
// tested against them even before those tables are extended.
TEST (ZorpCatalogue, RowsAreWellFormed)
{
    // Declared outside the loop because kind ids must be unique over all rows, whereas the set of
    // parameter ids starts afresh for each row: "amount" occurs in every kind.
    std::set<std::string> kindIds;

    for (const auto& row : EffectCatalogue)
    {
        SCOPED_TRACE (row.id);
        // The second member of insert's result is false when the id was already in the set.
        EXPECT_TRUE (kindIds.insert (row.id).second) << "duplicate kind id";
        EXPECT_GE (row.paramCount, 1);
        EXPECT_LE (row.paramCount, 11);
        EXPECT_LE (row.stage, 4);
        EXPECT_LE (row.editClass, 2);
        EXPECT_TRUE (row.macroIndex <= 4 || row.macroIndex == 255);

        // Parameter ids name saved properties ("p_" + id): they must be unique within a kind.
        std::set<std::string> paramIds;
        for (int i = 0; i < row.paramCount; ++i)
        {
            const auto& spec = row.params[(size_t) i];
            // Both texts are asserted before use, as inserting a null id into the set of strings
            // would be undefined. A null ends the whole test, so the rows after it go unchecked in
            // that run.
            ASSERT_NE (spec.id, nullptr);
            ASSERT_NE (spec.label, nullptr);
            EXPECT_TRUE (paramIds.insert (spec.id).second) << "duplicate parameter id " << spec.id;
            // Strictly less, so a parameter that cannot move is refused.
            EXPECT_LT (spec.minValue, spec.maxValue) << spec.id;
            // The default may lie on either limit: polish's "lp_hz" defaults to its maximum of
            // 20000, and hard_tune's "key" to its minimum of 0.
            EXPECT_GE (spec.defaultValue, spec.minValue) << spec.id;
            EXPECT_LE (spec.defaultValue, spec.maxValue) << spec.id;
        }
    }
}

// Collects the ids whose slot 0 defaults to less than 1 and compares the whole list, so both an
// extra kind and a missing one fail.
TEST (ZorpCatalogue, OnlyGhostAndPumpHaveADefaultAmountBelowOne)
{
    std::vector<std::string> below;
    for (const auto& row : EffectCatalogue)
        if (row.params[0].defaultValue < 1.0f)
            below.push_back (row.id);

    // The order counts too: ids are gathered in row order, so ghost (23) comes before pump (24).
    EXPECT_EQ (below, (std::vector<std::string> { "ghost", "pump" }));
    EXPECT_EQ (catalogueEntry (ZorpKind::ghost).params[0].defaultValue, 0.6f);
    EXPECT_EQ (catalogueEntry (ZorpKind::pump).params[0].defaultValue, 0.8f);
}

TEST (ZorpCatalogue, ReverseHasOneParameterAndPolishTheMost)
{
    EXPECT_EQ (catalogueEntry (ZorpKind::reverse).paramCount, 1);
    EXPECT_EQ (catalogueEntry (ZorpKind::polish).paramCount, 11);

    // The other rows must stay strictly below polish's 11. The next highest count is 6, held by
    // laser, echo_throw and roaring_20s.
    for (const auto& row : EffectCatalogue)
    {
        if (row.kind != (int) ZorpKind::polish)
        {
            EXPECT_LT (row.paramCount, 11) << row.id;
        }
    }
}

// Ties the number 1 in the editClass column of expectedKinds to EditClass::timeEdit: the same six
// kinds must turn up when the rows are filtered by the enum.
TEST (ZorpCatalogue, TimeEditsAreTheSixRearrangingKinds)
{
    std::vector<std::string> timeEdits;
    for (const auto& row : EffectCatalogue)
        if (row.editClass == (int) EditClass::timeEdit)
            timeEdits.push_back (row.id);

    // In row order, by kinds 7, 8, 9, 12, 16 and 17, which is why "reverse" follows
    // "reverse_swell".
    EXPECT_EQ (timeEdits, (std::vector<std::string> { "stutter", "tape_stop", "reverse_swell", "reverse", "rewind", "scratch" }));
}

//==============================================================================
TEST (ZorpCatalogueLookup, KindsBeyondTheLastReadThePumpRow)
{
    // 25 is the first number past the last kind, 24. Lookups with such numbers must land on the
    // last row instead of reading beyond the array.
    for (int kind : { 25, 30, 100, 254, 255 })
    {
        SCOPED_TRACE (kind);
        const auto& row = catalogueEntry (static_cast<ZorpKind> (kind));
        // Comparing addresses shows that the lookup returns a reference to the array element
        // itself and not to a copy with equal contents.
        EXPECT_EQ (&row, &EffectCatalogue[24]);
        EXPECT_EQ (textOf (row.id), "pump");
        EXPECT_EQ (row.paramCount, 3);
        EXPECT_EQ (textOf (row.params[0].label), "Depth");
        // The id lookup has to fall back in the same way, so that an unknown kind gets an id and a
        // row that belong together.
        EXPECT_EQ (textOf (zorpKindId (static_cast<ZorpKind> (kind))), "pump");
        // The overload taking a plain int must agree with the one taking the enum.
        EXPECT_EQ (&catalogueEntry (kind), &EffectCatalogue[24]);
    }
}

// The counterpart of the fallback test: numbers 0 to 24 must reach their own row through both
// overloads, so a fallback that begins too early fails here.
TEST (ZorpCatalogueLookup, KnownKindsReadTheirOwnRow)
{
    for (int k = 0; k < numZorpKinds; ++k)
    {
        EXPECT_EQ (&catalogueEntry (static_cast<ZorpKind> (k)), &EffectCatalogue[(size_t) k]);
        EXPECT_EQ (&catalogueEntry (k), &EffectCatalogue[(size_t) k]);
    }
}

// Takes each kind to its id and back. Two kinds sharing an id would fail, because the lookup can
// return only one of them.
TEST (ZorpCatalogueLookup, EveryIdRoundTrips)
{
    for (int k = 0; k < numZorpKinds; ++k)
    {
        const auto kind = static_cast<ZorpKind> (k);
        const char* id = zorpKindId (kind);
        // Must come before the lookup, as making a string_view from a null pointer is undefined.
        ASSERT_NE (id, nullptr);
        const auto found = findEffectKind (id);
        ASSERT_TRUE (found.has_value()) << id;
        EXPECT_EQ (*found, kind) << id;
    }
}

// The lookup accepts the id and nothing close to it: no labels, other case, surrounding blanks,
// prefixes or longer texts.
TEST (ZorpCatalogueLookup, FindEffectKindIsExact)
{
    using namespace std::string_view_literals;

    // Views rather than C strings, because a view keeps its length. The text with the zero byte is
    // 7 characters long; as a C string it would end after 6 and be found as "reverb".
    const std::string_view misses[] = {
        "Reverb", // the label, capital R
        "REVERB",
        "echo throw", // blank instead of the underscore
        "Echo throw",
        "",
        " reverb",
        "reverb ",
        "reverb\n",
        "rever",
        "reverbs",
        "reverb\0"sv, // an embedded zero byte is part of the text
        "roaring_20's",
        "Roaring 20's",
        "hard-tune",
        "Tin Can",
        "tape stop",
    };

    // The quotes in the message make leading and trailing blanks visible.
    for (const auto text : misses)
        EXPECT_FALSE (findEffectKind (text).has_value()) << "'" << std::string (text) << "'";

    // Comparing an optional with a value is false when it is empty, so a failed lookup is reported
    // without being dereferenced.
    EXPECT_EQ (findEffectKind ("radio"), ZorpKind::radio);
    EXPECT_EQ (findEffectKind ("echo_throw"), ZorpKind::echo_throw);
    EXPECT_EQ (findEffectKind (std::string ("pump")), ZorpKind::pump);
}
