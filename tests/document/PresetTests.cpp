// The preset table, the recipes, treatmentFromRecipe and isUnchangedRecipe.

#include "document/PresetTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace pk::drop;

namespace
{
// Rows pair with PresetTable by position alone, so row i here must describe preset i. The
// initialisers are positional too: moving a field means reordering the values in each row.
struct ExpectedTexts
{
    const char* name;
    const char* shortName;
    const char* description;
    // Compared exactly, without a tolerance. A value such as two thirds therefore needs enough
    // digits to land on the same float, which 0.6666667f does.
    std::array<float, numMacros> macros;
};

// The presets' texts and macro values.
const ExpectedTexts expectedTexts[numPresets] = {
    { "Name Drop Classic", "CLASSIC", "Light compression, plate reverb, tight EQ", { 0.0f, 0.0f, 0.0f, 0.3f, 0.08f } },
    { "Hype Booster", "HYPE", "Doubling, slapback delay, bright EQ boost", { 0.0f, 0.0f, 0.08f, 0.14f, 0.3f } },
    { "Riser Drop", "RISER", "Exponential pitch ramp to +7 semitones, noise sweep, filter climb", { 0.7f, 0.0f, 0.0f, 0.25f, 0.0f } },
    { "Laser Alien", "LASER", "Ring modulation at 800 Hz and +220 Hz frequency shift (PRD: \"+1200 cents\")", { 0.0f, 0.5f, 0.0f, 0.18f, 0.15f } },
    { "Tape Stop Brake", "TAPE STOP", "Playback rate decays to 60% over 2 seconds", { 0.0f, 0.0f, 0.0f, 0.1f, 0.0f } },
    { "Reverse Swell", "REVERSE", "Reverse, FDN reverb, reverse again: a swell into the word (reversed echoes on live audio)", { 0.0f, 0.0f, 0.0f, 0.6f, 0.0f } },
    { "Stutter Chopper", "STUTTER", "Beat repeat at 1/8 notes with a randomised gate", { 0.0f, 0.0f, 0.0f, 0.05f, 0.12f } },
    { "Impact Boom", "IMPACT", "Sub sine thump, transient click, long tail", { 0.0f, 0.0f, 0.05f, 0.7f, 0.0f } },
    { "Telephone Lo-Fi", "LO-FI", "Band-pass 300-3400 Hz, 8-bit crush, heavy compression", { 0.0f, 0.0f, 0.6666667f, 0.05f, 0.0f } },
    { "Radio Announcer", "RADIO", "Wide stereo, de-essing, compression, tone that sits over a music bed", { 0.0f, 0.0f, 0.0f, 0.05f, 0.0f } },
};

// Holds one setting for all the presets. The pointer to member lets a single loop read any float
// field of PresetRow. A bool field does not fit that pointer type, which is why gatedReverb has
// its own array.
struct ExpectedColumn
{
    // Used only in the failure message, as a pointer to member cannot print its own name.
    const char* name;
    float PresetRow::*field;
    // Indexed by preset number. An initialiser list that is too short still compiles and fills the
    // rest with 0.0f, so a new preset needs a value added in each column.
    std::array<float, numPresets> values;
};

// The live-voice settings, one row of the settings table per column (gatedReverb apart).
const ExpectedColumn expectedColumns[] = {
    { "lowCutHz", &PresetRow::lowCutHz, { 100.0f, 120.0f, 60.0f, 90.0f, 70.0f, 80.0f, 90.0f, 70.0f, 300.0f, 70.0f } },
    { "highCutHz", &PresetRow::highCutHz, { 14000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 3400.0f, 20000.0f } },
    { "lowShelfHz", &PresetRow::lowShelfHz, { 150.0f, 150.0f, 150.0f, 150.0f, 150.0f, 150.0f, 150.0f, 150.0f, 150.0f, 160.0f } },
    { "lowShelfDb", &PresetRow::lowShelfDb, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f } },
    { "midHz", &PresetRow::midHz, { 400.0f, 400.0f, 400.0f, 400.0f, 400.0f, 400.0f, 400.0f, 400.0f, 400.0f, 420.0f } },
    { "midDb", &PresetRow::midDb, { -1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -2.5f } },
    { "presenceHz", &PresetRow::presenceHz, { 3000.0f, 3000.0f, 3000.0f, 3000.0f, 3000.0f, 3000.0f, 3000.0f, 3000.0f, 3000.0f, 4500.0f } },
    { "presenceDb", &PresetRow::presenceDb, { 2.5f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 3.0f, 2.5f } },
    { "airDb", &PresetRow::airDb, { 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f } },
    { "compThresholdDb", &PresetRow::compThresholdDb, { -20.0f, -22.0f, -18.0f, -18.0f, -18.0f, -18.0f, -18.0f, -20.0f, -30.0f, -24.0f } },
    { "compRatio", &PresetRow::compRatio, { 3.0f, 4.0f, 2.5f, 3.0f, 2.5f, 2.5f, 3.0f, 4.0f, 8.0f, 4.0f } },
    { "compAttackMs", &PresetRow::compAttackMs, { 10.0f, 6.0f, 8.0f, 8.0f, 8.0f, 8.0f, 3.0f, 12.0f, 3.0f, 8.0f } },
    { "compReleaseMs", &PresetRow::compReleaseMs, { 120.0f, 120.0f, 120.0f, 120.0f, 120.0f, 120.0f, 120.0f, 120.0f, 80.0f, 120.0f } },
    { "compMakeupDb", &PresetRow::compMakeupDb, { 4.0f, 5.0f, 3.0f, 3.0f, 3.0f, 3.0f, 4.0f, 5.0f, 12.0f, 7.0f } },
    { "deEss", &PresetRow::deEss, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } },
    { "microDelayWidth", &PresetRow::microDelayWidth, { 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "slapEchoMs", &PresetRow::slapEchoMs, { 0.0f, 120.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "slapLevel", &PresetRow::slapLevel, { 0.0f, 0.28f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "reverbAmount", &PresetRow::reverbAmount, { 0.55f, 0.5f, 0.55f, 0.5f, 0.5f, 0.75f, 0.5f, 0.55f, 0.5f, 0.5f } },
    { "reverbDamping", &PresetRow::reverbDamping, { 0.3f, 0.45f, 0.45f, 0.45f, 0.45f, 0.35f, 0.45f, 0.55f, 0.45f, 0.45f } },
    { "preDelayMs", &PresetRow::preDelayMs, { 18.0f, 12.0f, 12.0f, 12.0f, 12.0f, 5.0f, 12.0f, 12.0f, 12.0f, 12.0f } },
    { "tapeStopEndSpeed", &PresetRow::tapeStopEndSpeed, { 1.0f, 1.0f, 1.0f, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
    { "tapeStopBrakeSeconds", &PresetRow::tapeStopBrakeSeconds, { 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f } },
    { "stutterAmount", &PresetRow::stutterAmount, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "stutterSliceBeats", &PresetRow::stutterSliceBeats, { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } },
    { "boomLevel", &PresetRow::boomLevel, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f, 0.0f } },
    { "clickLevel", &PresetRow::clickLevel, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.45f, 0.0f, 0.0f } },
    { "reverseGrainMix", &PresetRow::reverseGrainMix, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "riserNoise", &PresetRow::riserNoise, { 0.7f, 0.7f, 1.8f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f } },
    { "stereoWidth", &PresetRow::stereoWidth, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.8f } },
    { "outputDb", &PresetRow::outputDb, { -0.5f, -1.2f, 0.3f, 3.2f, 0.4f, 0.5f, 0.7f, -2.1f, 0.8f, -1.6f } },
};

// Preset 6 is the one gated preset, and its recipe is likewise the only one below with a
// gate_hold_s other than zero (0.51).
const bool expectedGatedReverb[numPresets] = { false, false, false, false, false, false, true, false, false, false };

// Parameters are named by id and not by slot, so the values may be listed in any order. slotOf
// turns each id into its position in the block's params.
struct RecipeZorp
{
    // Must be text that findEffectKind accepts, otherwise expectRecipeBlocks stops at its
    // has_value check.
    const char* kind;
    std::vector<std::pair<const char*, float>> values; // catalogue parameter id, value
};

// Carries just the fields that differ between recipes. The other fields of a sound block have one
// expected value for all recipes, checked directly in expectRecipeBlocks.
struct RecipeBlort
{
    const char* kind;
    double start;
    // An end position, not a length: the comparison is with block.end.
    double end;
    float levelDb;
};

// Both members exist in each block, but only the one picked by isZorp holds data. The other is
// value-initialised, so its kind is a null pointer and must not be read as text.
struct RecipeBlock
{
    bool isZorp;
    RecipeZorp zorp;
    RecipeBlort blort;
};

// Takes the list by value and moves it into the block, so the vector built from the braces at the
// call is not copied a second time here.
RecipeBlock Z (const char* kind, std::vector<std::pair<const char*, float>> values)
{
    return { true, { kind, std::move (values) }, {} };
}

// The argument order matters: start and end are both doubles, so swapping them compiles and shows
// up only as a failed comparison.
RecipeBlock B (const char* kind, double start, double end, float levelDb)
{
    return { false, {}, { kind, start, end, levelDb } };
}

// The list is read in two ways: by this index, which goes to buildRecipe, and by position, as in
// expectedRecipes()[9]. Entry i must therefore carry index i.
struct ExpectedRecipe
{
    int index;
    std::vector<RecipeBlock> blocks; // in recipe order
};

// The recipes, each Zorp's values named by their catalogue ids.
const std::vector<ExpectedRecipe>& expectedRecipes()
{
    // Built on the first call and shared by the later ones. Many numbers here agree with the
    // settings columns above: hp_hz equals lowCutHz, lp_hz equals highCutHz and predelay_ms equals
    // preDelayMs. Apart from recipe 8, the polish comp equals (-12 - compThresholdDb) / 12, so -20
    // dB gives 8 / 12 = 0.6666667. Apart from recipe 5, the reverb amount equals the fourth macro
    // times reverbAmount, so preset 7 gives 0.7 * 0.55 = 0.385. A change to the table may
    // therefore need one here too.
    static const std::vector<ExpectedRecipe> recipes = {
        { 0, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 100.0f }, { "presence_db", 2.5f }, { "comp", 0.6666667f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 14000.0f }, { "low_db", 0.0f }, { "mid_db", -1.5f }, { "air_db", 0.0f }, { "gain_db", -0.5f } }),
                 Z ("echo_throw", { { "amount", 0.044f }, { "time_s", 0.25f }, { "slap_ms", 0.0f }, { "feedback", 0.2246f }, { "tail_s", 1.032f }, { "sync_beats", 0.5f } }),
                 Z ("reverb", { { "amount", 0.165f }, { "decay_s", 0.925f }, { "damping", 0.273f }, { "predelay_ms", 18.0f }, { "gate_hold_s", 0.0f } }),
             } },
        { 1, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 120.0f }, { "presence_db", 3.5f }, { "comp", 0.8333333f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 20000.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 5.0f }, { "gain_db", -2.3f } }),
                 Z ("doubler", { { "amount", 0.6f }, { "detune_cents", 5.4f }, { "delay_ms", 19.0f }, { "spread", 1.0f } }),
                 Z ("crush", { { "amount", 0.28f }, { "bits", 15.04f }, { "rate_hz", 35830.0f }, { "drive_db", 1.44f } }),
                 Z ("echo_throw", { { "amount", 0.37f }, { "time_s", 0.25f }, { "slap_ms", 120.12f }, { "feedback", 0.321f }, { "tail_s", 2.22f }, { "sync_beats", 0.0f } }),
                 Z ("reverb", { { "amount", 0.07f }, { "decay_s", 0.397f }, { "damping", 0.431f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.0f } }),
             } },
        { 2, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 60.0f }, { "presence_db", 0.0f }, { "comp", 0.5f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 20000.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 0.0f }, { "gain_db", 0.3f } }),
                 Z ("riser", { { "amount", 0.7f }, { "semitones", 10.0f }, { "sweep_s", 0.0f }, { "noise", 0.0f }, { "filter_hz", 2170.0f } }),
                 Z ("reverb", { { "amount", 0.1375f }, { "decay_s", 0.719f }, { "damping", 0.416f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.0f } }),
                 B ("riser_sweep", 0.0, 1.89, -13.0f),
             } },
        { 3, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 90.0f }, { "presence_db", 0.0f }, { "comp", 0.5f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 20000.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 0.0f }, { "gain_db", 4.5f } }),
                 Z ("laser", { { "amount", 1.0f }, { "ring_hz", 800.0f }, { "shift_hz", 220.0f }, { "comb", 0.5f }, { "ring_mix", 0.7f }, { "shift_mix", 0.8f } }),
                 Z ("echo_throw", { { "amount", 0.0825f }, { "time_s", 0.25f }, { "slap_ms", 0.0f }, { "feedback", 0.238f }, { "tail_s", 1.41f }, { "sync_beats", 0.5f } }),
                 Z ("reverb", { { "amount", 0.09f }, { "decay_s", 0.493f }, { "damping", 0.426f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.0f } }),
             } },
        { 4, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 70.0f }, { "presence_db", 0.0f }, { "comp", 0.5f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 20000.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 0.0f }, { "gain_db", 0.4f } }),
                 Z ("tape_stop", { { "amount", 1.0f }, { "end_rate", 0.6f }, { "seconds", 2.0f } }),
                 Z ("reverb", { { "amount", 0.05f }, { "decay_s", 0.325f }, { "damping", 0.4365f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.0f } }),
             } },
        { 5, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 80.0f }, { "presence_db", 0.0f }, { "comp", 0.5f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 20000.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 0.0f }, { "gain_db", 0.0f } }),
                 Z ("reverb", { { "amount", 0.09f }, { "decay_s", 2.95f }, { "damping", 0.287f }, { "predelay_ms", 5.0f }, { "gate_hold_s", 0.0f } }),
                 Z ("reverse_swell", { { "amount", 0.6f }, { "grain_ms", 2520.0f }, { "mix", 0.7f }, { "damping", 0.35f } }),
             } },
        { 6, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 90.0f }, { "presence_db", 0.0f }, { "comp", 0.5f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 20000.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 0.0f }, { "gain_db", 0.7f } }),
                 Z ("stutter", { { "amount", 1.0f }, { "beats", 0.5f }, { "gate", 0.75f }, { "pattern", 0.0f }, { "seed", 0.0f } }),
                 Z ("echo_throw", { { "amount", 0.066f }, { "time_s", 0.25f }, { "slap_ms", 0.0f }, { "feedback", 0.187f }, { "tail_s", 1.248f }, { "sync_beats", 0.5f } }),
                 Z ("reverb", { { "amount", 0.025f }, { "decay_s", 0.269f }, { "damping", 0.443f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.51f } }),
             } },
        { 7, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 70.0f }, { "presence_db", 2.0f }, { "comp", 0.6666667f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 20000.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 0.0f }, { "gain_db", -0.7f } }),
                 Z ("crush", { { "amount", 0.175f }, { "bits", 15.4f }, { "rate_hz", 38860.0f }, { "drive_db", 0.9f } }),
                 Z ("reverb", { { "amount", 0.385f }, { "decay_s", 3.925f }, { "damping", 0.4345f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.0f } }),
                 B ("impact", 0.0, 2.0, -1.5f),
                 B ("explosion", 0.0, 0.01, -6.0f),
             } },
        { 8, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 300.0f }, { "presence_db", 3.0f }, { "comp", 0.0f }, { "deess", 0.0f }, { "width", 0.0f }, { "lp_hz", 3400.0f }, { "low_db", 0.0f }, { "mid_db", 0.0f }, { "air_db", 0.0f }, { "gain_db", 0.8f } }),
                 Z ("crush", { { "amount", 1.0f }, { "bits", 8.0f }, { "rate_hz", 7973.0f }, { "drive_db", 12.0f } }),
                 Z ("radio", { { "amount", 1.0f }, { "low_hz", 60.0f }, { "high_hz", 16000.0f }, { "presence_db", 0.0f }, { "comp", 1.0f } }),
                 Z ("reverb", { { "amount", 0.025f }, { "decay_s", 0.269f }, { "damping", 0.443f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.0f } }),
             } },
        { 9, {
                 Z ("polish", { { "amount", 1.0f }, { "hp_hz", 70.0f }, { "presence_db", 2.5f }, { "comp", 1.0f }, { "deess", 1.0f }, { "width", 0.8f }, { "lp_hz", 20000.0f }, { "low_db", 3.0f }, { "mid_db", -2.5f }, { "air_db", 2.0f }, { "gain_db", -1.0f } }),
                 Z ("reverb", { { "amount", 0.025f }, { "decay_s", 0.269f }, { "damping", 0.443f }, { "predelay_ms", 12.0f }, { "gate_hold_s", 0.0f } }),
             } },
    };
    return recipes;
}

// Searches the catalogue row of the kind and returns the parameter's slot, or -1 if the kind has
// no such id. Check for -1 before using the result as an index, because cast to size_t it becomes
// a huge number.
int slotOf (ZorpKind kind, const char* paramId)
{
    const auto& row = catalogueEntry (kind);
    // The limit is the number of parameters this kind uses, not the size of the array, so entries
    // past the count are not compared.
    for (int i = 0; i < row.paramCount; ++i)
        if (std::strcmp (row.params[(size_t) i].id, paramId) == 0)
            return i;
    return -1;
}

// Splits the mixed recipe list into Zorps and Blorts, then compares each group with the matching
// list in the Treatment. The ASSERT macros need a void function and leave only this one on
// failure: the calling test goes on with its next recipe.
void expectRecipeBlocks (const Treatment& t, const ExpectedRecipe& recipe)
{
    // These are pointers into recipe.blocks, not copies, so they are valid only while the recipe
    // lives. The split keeps the order within each group. How Zorps and Blorts are interleaved in
    // the recipe is not compared, since the Treatment stores them in separate lists.
    std::vector<const RecipeZorp*> zorps;
    std::vector<const RecipeBlort*> blorts;
    for (const auto& b : recipe.blocks)
    {
        if (b.isZorp)
            zorps.push_back (&b.zorp);
        else
            blorts.push_back (&b.blort);
    }

    // Fatal on purpose: the loops below index t.effects and t.sounds by the expected counts, and a
    // shorter list would be read past its end.
    ASSERT_EQ (t.effects.size(), zorps.size());
    ASSERT_EQ (t.sounds.size(), blorts.size());

    for (size_t z = 0; z < zorps.size(); ++z)
    {
        // Counts from 1 in the message, so "Zorp 1" is effects[0].
        SCOPED_TRACE ("Zorp " + std::to_string (z + 1) + " " + zorps[z]->kind);
        const auto& block = t.effects[z];
        const auto kind = findEffectKind (zorps[z]->kind);
        // Has to come before *kind, because dereferencing an empty optional is undefined.
        ASSERT_TRUE (kind.has_value());
        EXPECT_EQ (block.kind, *kind);
        // Position and routing are the same for each Zorp in all ten recipes, so they are written
        // here and not in the recipe data.
        EXPECT_EQ (block.start, 0.0);
        EXPECT_EQ (block.end, 2.0);
        EXPECT_TRUE (block.spansVocal);
        EXPECT_TRUE (block.enabled);
        EXPECT_EQ (block.target, ZorpTarget::vocal);
        EXPECT_EQ (block.sound, -1);

        // The recipe gives every used parameter, and nothing sits beyond them.
        const auto& row = catalogueEntry (*kind);
        // Together with the id lookups below, the count makes a parameter newly added to the
        // catalogue fail here until the recipes list a value for it.
        EXPECT_EQ ((int) zorps[z]->values.size(), row.paramCount);
        for (const auto& [id, value] : zorps[z]->values)
        {
            const int slot = slotOf (*kind, id);
            // Stops before the cast in the next line, which would turn -1 into an index far
            // outside the array.
            ASSERT_GE (slot, 0) << id;
            // An exact float comparison. The computed value must be the very float the literal
            // stands for, so even a harmless reordering of the arithmetic behind a recipe can fail
            // here.
            EXPECT_EQ (block.params[(size_t) slot], value) << id;
        }
        // Slots past the count have to be zero and not merely ignored. isUnchangedRecipe skips
        // them, but comparing two Treatments with == does not.
        for (int i = row.paramCount; i < maxEffectParams; ++i)
            EXPECT_EQ (block.params[(size_t) i], 0.0f) << "slot " << i;
    }

    for (size_t s = 0; s < blorts.size(); ++s)
    {
        SCOPED_TRACE ("Blort " + std::to_string (s + 1) + " " + blorts[s]->kind);
        const auto& block = t.sounds[s];
        const auto kind = parseBlortKind (blorts[s]->kind);
        // As with the Zorps, an unknown kind has to stop the check before the optional is
        // dereferenced.
        ASSERT_TRUE (kind.has_value());
        EXPECT_EQ (block.kind, *kind);
        EXPECT_EQ (block.start, blorts[s]->start);
        EXPECT_EQ (block.end, blorts[s]->end);
        EXPECT_EQ (block.levelDb, blorts[s]->levelDb);
        EXPECT_TRUE (block.enabled);
        // From here down the expected values are the same for all recipe Blorts. A recipe that
        // needs another value for one of these fields needs that field added to RecipeBlort and to
        // B as well.
        EXPECT_EQ (block.lane, BlortLane::under);
        EXPECT_EQ (block.stretch, StretchMode::cut);
        EXPECT_EQ (block.pan, 0.0f);
        EXPECT_EQ (block.panEnd, 0.0f);
        EXPECT_EQ (block.width, 1.0f);
        EXPECT_EQ (block.filterHz, 20000.0f);
        EXPECT_EQ (block.reverbSend, 0.0f);
        EXPECT_EQ (block.echoSend, 0.0f);
        EXPECT_EQ (block.fadeInSeconds, 0.0f);
        EXPECT_EQ (block.fadeOutSeconds, 0.0f);
        EXPECT_EQ (block.pitchSemitones, 0.0f);
        EXPECT_EQ (block.naturalSeconds, 0.0);
        EXPECT_TRUE (block.samplePath.empty());
    }
}
} // namespace

//==============================================================================
// The table

TEST (PresetTable, HasTenRowsAndTheAccessorReturnsIt)
{
    EXPECT_EQ (PresetTable.size(), 10u);
    // Comparing addresses shows that the accessor returns the table itself and not an equal copy.
    EXPECT_EQ (&presetTable(), &PresetTable);
}

TEST (PresetTable, TextsAndMacrosMatchThePart)
{
    for (int i = 0; i < numPresets; ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = PresetTable[(size_t) i];
        // EXPECT_STREQ compares the characters. EXPECT_EQ on two const char pointers would compare
        // addresses and could fail for equal texts.
        EXPECT_STREQ (row.name, expectedTexts[i].name);
        EXPECT_STREQ (row.shortName, expectedTexts[i].shortName);
        EXPECT_STREQ (row.description, expectedTexts[i].description);
        EXPECT_EQ (row.macros, expectedTexts[i].macros);
    }
}

TEST (PresetTable, LaserAlienDescriptionKeepsItsInnerQuotationMarks)
{
    // The expected text is put together with separate quote characters, so this check does not
    // rely on the same escape sequence as the table of expected texts.
    EXPECT_EQ (std::string (PresetTable[3].description),
               std::string ("Ring modulation at 800 Hz and +220 Hz frequency shift (PRD: ") + '"' + "+1200 cents" + '"' + ")");
    // A doubled escape in the source would leave a visible backslash in the text. npos means that
    // none was found.
    EXPECT_EQ (std::string (PresetTable[3].description).find ('\\'), std::string::npos);
}

TEST (PresetTable, NamesAreThePluginsPresetChoices)
{
    // The order counts as much as the spelling, because a name's position is its preset number.
    const char* names[] = { "Name Drop Classic", "Hype Booster", "Riser Drop", "Laser Alien", "Tape Stop Brake",
                            "Reverse Swell", "Stutter Chopper", "Impact Boom", "Telephone Lo-Fi", "Radio Announcer" };
    for (int i = 0; i < numPresets; ++i)
        EXPECT_STREQ (presetTable()[(size_t) i].name, names[i]);
}

TEST (PresetTable, LiveVoiceSettingsMatchThePart)
{
    // Guards the list itself: dropping a column would otherwise just check less and still pass. A
    // float setting added to PresetRow needs a column here and a higher count, as the compiler
    // does not ask for either.
    ASSERT_EQ (std::size (expectedColumns), 31u); // 32 settings, gatedReverb checked apart

    // The member access in column.field binds tighter than the .* operator, so the field pointer
    // is fetched first and then applied to the preset's row.
    for (const auto& column : expectedColumns)
        for (int i = 0; i < numPresets; ++i)
            EXPECT_EQ (PresetTable[(size_t) i].*column.field, column.values[(size_t) i])
                << column.name << " of preset " << i;

    for (int i = 0; i < numPresets; ++i)
        EXPECT_EQ (PresetTable[(size_t) i].gatedReverb, expectedGatedReverb[i]) << "preset " << i;
}

TEST (PresetTable, RowsAreWithinTheirRanges)
{
    for (const auto& row : PresetTable)
    {
        SCOPED_TRACE (row.name);
        for (float m : row.macros)
        {
            EXPECT_GE (m, 0.0f);
            EXPECT_LE (m, 1.0f);
        }
        // The comparison is strict because equal cut-offs would leave no band between them. The
        // narrowest band is preset 8, from 300 to 3400 Hz.
        EXPECT_LT (row.lowCutHz, row.highCutHz);
        // A ratio of exactly 1 would leave the level unchanged, so it is excluded.
        EXPECT_GT (row.compRatio, 1.0f);
    }
}

TEST (PresetTable, IndexClamps)
{
    // Covers both edges and the step beyond each: -1 gives 0, 9 stays 9 and 10 gives 9. INT_MIN
    // and INT_MAX would expose a clamp that does arithmetic on the index first and overflows.
    const std::pair<int, int> cases[] = { { INT_MIN, 0 }, { -3, 0 }, { -1, 0 }, { 0, 0 }, { 5, 5 }, { 9, 9 }, { 10, 9 }, { 12, 9 }, { INT_MAX, 9 } };
    for (const auto& [index, row] : cases)
    {
        EXPECT_EQ (clampPresetIndex (index), row) << index;
        // The same address means the row comes from the table and was chosen by the same clamped
        // index.
        EXPECT_EQ (&presetRow (index), &PresetTable[(size_t) row]) << index;
    }
}

//==============================================================================
// Recipes

TEST (PresetRecipes, EveryRecipeHasThePartsBlocks)
{
    ASSERT_EQ (expectedRecipes().size(), 10u);
    for (const auto& recipe : expectedRecipes())
    {
        SCOPED_TRACE ("recipe " + std::to_string (recipe.index));
        // Starts empty, since buildRecipe appends: reusing one Treatment would pile up the blocks
        // of earlier recipes and break the size checks.
        Treatment t;
        buildRecipe (recipe.index, t);
        expectRecipeBlocks (t, recipe);
    }
}

TEST (PresetRecipes, TreatmentFromRecipeSetsTheScalars)
{
    for (int i = 0; i < numPresets; ++i)
    {
        SCOPED_TRACE (i);
        const auto t = treatmentFromRecipe (i);
        EXPECT_EQ (t.recipe, i);
        // The macros come from the table row, while the blocks come from the recipe. buildRecipe
        // leaves the macros alone, so treatmentFromRecipe has to fill them in.
        EXPECT_EQ (t.macros, PresetTable[(size_t) i].macros);
        EXPECT_TRUE (t.autoLength);
        EXPECT_EQ (t.lengthSeconds, 4.0);
        // Looked up by position, which relies on the expected list being sorted by recipe number.
        expectRecipeBlocks (t, expectedRecipes()[(size_t) i]);
    }
}

// The clamped number must also be the one stored. With -3 kept in t.recipe the blocks would be
// right, yet isUnchangedRecipe would answer false for a fresh treatment.
TEST (PresetRecipes, TreatmentFromRecipeClampsTheIndex)
{
    const std::pair<int, int> cases[] = { { -3, 0 }, { -1, 0 }, { INT_MIN, 0 }, { 10, 9 }, { 12, 9 }, { INT_MAX, 9 } };
    for (const auto& [index, preset] : cases)
    {
        SCOPED_TRACE (index);
        const auto t = treatmentFromRecipe (index);
        EXPECT_EQ (t.recipe, preset);
        // Compares the whole Treatment, so anything that still depended on the index before
        // clamping would show.
        EXPECT_EQ (t, treatmentFromRecipe (preset));
    }
}

// buildRecipe does not clamp: any number outside 0 to 8 falls through to recipe 9, negative ones
// included. So buildRecipe(-3) gives recipe 9, whereas treatmentFromRecipe(-3) gives recipe 0. The
// latter must clamp before it builds.
TEST (PresetRecipes, BuildRecipeOutsideZeroToEightGivesRecipeNine)
{
    Treatment nine;
    buildRecipe (9, nine);

    for (int index : { -1, -3, INT_MIN, 10, 12, INT_MAX })
    {
        SCOPED_TRACE (index);
        Treatment t;
        buildRecipe (index, t);
        EXPECT_EQ (t, nine);
        expectRecipeBlocks (t, expectedRecipes()[9]);
    }
}

TEST (PresetRecipes, BuildRecipeAppendsAndTouchesNothingElse)
{
    Treatment t;
    // This and the next three values differ from what treatmentFromRecipe(7) would set, so any of
    // them being overwritten would be noticed.
    t.recipe = -1;
    t.autoLength = false;
    t.lengthSeconds = 12.0;
    t.macros = { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f };
    // Neither ghost nor reese occurs in recipe 7, so these two blocks cannot be mistaken for
    // blocks the recipe added.
    const auto firstZorp = makeEffectBlock (ZorpKind::ghost);
    const auto firstBlort = makeSoundBlock (BlortKind::reese, -2.0, -1.0, -9.0f);
    t.effects.push_back (firstZorp);
    t.sounds.push_back (firstBlort);
    // Taken after the two blocks are in place and before the build, so it records the exact state
    // that buildRecipe receives.
    const auto before = t;

    // Recipe 7 adds to both lists, three Zorps and two Blorts, so appending is tested for each.
    buildRecipe (7, t);

    EXPECT_EQ (t.recipe, before.recipe);
    EXPECT_EQ (t.autoLength, before.autoLength);
    EXPECT_EQ (t.lengthSeconds, before.lengthSeconds);
    EXPECT_EQ (t.macros, before.macros);

    Treatment seven;
    buildRecipe (7, seven);
    // One block was there already, so 1 + 3 = 4 effects are expected, and 1 + 2 = 3 sounds below.
    // Both sizes must hold before the ranges are compared, because std::equal is given no end for
    // its second range.
    ASSERT_EQ (t.effects.size(), 1 + seven.effects.size());
    ASSERT_EQ (t.sounds.size(), 1 + seven.sounds.size());
    EXPECT_EQ (t.effects.front(), firstZorp);
    EXPECT_EQ (t.sounds.front(), firstBlort);
    // The + 1 skips the block that was there first. What follows must be the recipe's blocks in
    // the order an empty Treatment gets them.
    EXPECT_TRUE (std::equal (seven.effects.begin(), seven.effects.end(), t.effects.begin() + 1));
    EXPECT_TRUE (std::equal (seven.sounds.begin(), seven.sounds.end(), t.sounds.begin() + 1));
}

TEST (PresetRecipes, BlocksComeInTheListedOrder)
{
    const auto five = treatmentFromRecipe (5);
    // Fatal, because the next lines index the list directly.
    ASSERT_EQ (five.effects.size(), 3u);
    EXPECT_EQ (five.effects[1].kind, ZorpKind::reverb);
    EXPECT_EQ (five.effects[2].kind, ZorpKind::reverse_swell);

    const auto seven = treatmentFromRecipe (7);
    ASSERT_EQ (seven.sounds.size(), 2u);
    EXPECT_EQ (seven.sounds[0].kind, BlortKind::impact);
    EXPECT_EQ (seven.sounds[1].kind, BlortKind::explosion);
    // An end of 0.01 with a start of 0 is exactly the shortest length that the limits test below
    // accepts.
    EXPECT_EQ (seven.sounds[1].end, 0.01);

    // Every recipe starts with its channel strip.
    for (int i = 0; i < numPresets; ++i)
        EXPECT_EQ (treatmentFromRecipe (i).effects.front().kind, ZorpKind::polish) << i;
}

TEST (PresetRecipes, RecipesAreAlreadyWithinTheSanitisedLimits)
{
    // Sanitising must leave a recipe unchanged, so its values lie within the limits.
    for (int i = 0; i < numPresets; ++i)
    {
        SCOPED_TRACE (i);
        const auto t = treatmentFromRecipe (i);
        EXPECT_LE (t.effects.size(), (size_t) maxZorps);
        EXPECT_LE (t.sounds.size(), (size_t) maxBlorts);
        for (const auto& z : t.effects)
        {
            const auto& row = catalogueEntry (z.kind);
            // Only used slots have a range to check. The bounds are inclusive, so a value sitting
            // on a limit passes.
            for (int p = 0; p < row.paramCount; ++p)
            {
                const auto& spec = row.params[(size_t) p];
                EXPECT_GE (z.params[(size_t) p], spec.minValue) << row.id << " " << spec.id;
                EXPECT_LE (z.params[(size_t) p], spec.maxValue) << row.id << " " << spec.id;
            }
        }
        for (const auto& s : t.sounds)
        {
            // The explosion in recipe 7 sits right on this limit: 0.01 - 0.0 is exactly 0.01. With
            // a start other than zero, rounding in the subtraction could put an equally short
            // block just below it.
            EXPECT_GE (s.end - s.start, 0.01);
            EXPECT_GE (s.levelDb, -60.0f);
            EXPECT_LE (s.levelDb, 12.0f);
        }
    }
}

//==============================================================================
// isUnchangedRecipe

TEST (PresetUnchangedRecipe, AFreshRecipeIsItsOwnUnchangedRecipe)
{
    // The other tests of this group build on this one. If a fresh recipe were not recognised,
    // their EXPECT_FALSE checks would pass for the wrong reason.
    for (int i = 0; i < numPresets; ++i)
        EXPECT_TRUE (treatmentFromRecipe (i).isUnchangedRecipe()) << i;
}

TEST (PresetUnchangedRecipe, MacroChangesKeepItARecipe)
{
    // Includes values outside 0 to 1 as well as NaN. NaN is unequal even to itself, so any
    // comparison that included the macros would fail on it. Passing means they are left out
    // altogether.
    const float values[] = { 0.0f, 1.0f, 0.5f, -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity() };
    for (int i = 0; i < numPresets; ++i)
    {
        for (int m = 0; m < numMacros; ++m)
        {
            for (float v : values)
            {
                // A new treatment for each value, so one changed macro is tested at a time.
                auto t = treatmentFromRecipe (i);
                t.macros[(size_t) m] = v;
                EXPECT_TRUE (t.isUnchangedRecipe()) << "preset " << i << " macro " << m << " = " << v;
            }
        }

        // Another preset's macros, all at once.
        auto t = treatmentFromRecipe (i);
        // The modulo wraps the last preset round to the first: for preset 9, (9 + 1) % 10 is 0.
        // The recipe number stays i, so only the macros belong to the other preset.
        t.macros = PresetTable[(size_t) ((i + 1) % numPresets)].macros;
        EXPECT_TRUE (t.isUnchangedRecipe()) << i;
    }
}

TEST (PresetUnchangedRecipe, AnyUsedParameterChangeEndsIt)
{
    for (int i = 0; i < numPresets; ++i)
    {
        const auto fresh = treatmentFromRecipe (i);
        for (size_t z = 0; z < fresh.effects.size(); ++z)
        {
            const auto& row = catalogueEntry (fresh.effects[z].kind);
            // Runs over all slots, not just the used ones, so the same loop also shows where the
            // comparison has to stop.
            for (int p = 0; p < maxEffectParams; ++p)
            {
                auto t = fresh;
                // The step grows with the value so that it survives float rounding. Near the 38860
                // of a rate_hz, neighbouring floats are about 0.004 apart and adding 0.001 would
                // change nothing, while this adds about 38.9. For a value of 0 it still adds
                // 0.001.
                t.effects[z].params[(size_t) p] += 0.001f * (1.0f + std::abs (t.effects[z].params[(size_t) p]));
                const bool used = p < row.paramCount;
                // One check covers both directions: a changed used slot must end the recipe, and a
                // changed spare slot must not.
                EXPECT_EQ (t.isUnchangedRecipe(), ! used)
                    << "preset " << i << " Zorp " << z << " " << row.id << " slot " << p;
            }
        }
    }
}

TEST (PresetUnchangedRecipe, ZorpFieldChangesEndIt)
{
    // Each entry changes a single field to something no recipe Zorp holds there, so a failure
    // names the field that the comparison misses. The kind entry switches to spin if the block is
    // already a pump, so it cannot turn into a change that does nothing.
    const std::pair<const char*, std::function<void (EffectBlock&)>> changes[] = {
        { "kind", [] (EffectBlock& b) { b.kind = b.kind == ZorpKind::pump ? ZorpKind::spin : ZorpKind::pump; } },
        { "start", [] (EffectBlock& b) { b.start = 0.5; } },
        { "end", [] (EffectBlock& b) { b.end = 3.0; } },
        { "spansVocal", [] (EffectBlock& b) { b.spansVocal = false; } },
        { "enabled", [] (EffectBlock& b) { b.enabled = false; } },
        { "target", [] (EffectBlock& b) { b.target = ZorpTarget::blorts; } },
        { "sound", [] (EffectBlock& b) { b.sound = 0; } },
        { "NaN amount", [] (EffectBlock& b) { b.params[0] = std::numeric_limits<float>::quiet_NaN(); } },
    };

    for (int i = 0; i < numPresets; ++i)
        for (const auto& [what, change] : changes)
        {
            auto t = treatmentFromRecipe (i);
            // Changes the last Zorp, so a comparison that stopped after the first block would be
            // caught.
            change (t.effects.back());
            EXPECT_FALSE (t.isUnchangedRecipe()) << "preset " << i << " " << what;
        }
}

TEST (PresetUnchangedRecipe, LengthSettingsEndIt)
{
    for (int i = 0; i < numPresets; ++i)
    {
        auto t = treatmentFromRecipe (i);
        t.autoLength = false;
        EXPECT_FALSE (t.isUnchangedRecipe()) << i;

        t = treatmentFromRecipe (i);
        // Differs from the 4.0 of a fresh recipe while autoLength stays true, so the length counts
        // even when it is automatic.
        t.lengthSeconds = 4.5;
        EXPECT_FALSE (t.isUnchangedRecipe()) << i;

        t = treatmentFromRecipe (i);
        // A tolerance test written as "difference greater than x" is false for NaN and would
        // accept this length as unchanged. The comparison must treat NaN as different.
        t.lengthSeconds = std::numeric_limits<double>::quiet_NaN();
        EXPECT_FALSE (t.isUnchangedRecipe()) << i;
    }
}

TEST (PresetUnchangedRecipe, AnyBlortFieldChangeEndsIt)
{
    // Some entries set a value that no recipe Blort has, others shift the present one. The shifts
    // on start, end and levelDb change the field whatever the recipe put there.
    const std::pair<const char*, std::function<void (SoundBlock&)>> changes[] = {
        { "kind", [] (SoundBlock& b) { b.kind = BlortKind::whoosh; } },
        { "samplePath", [] (SoundBlock& b) { b.samplePath = "x.wav"; } },
        { "start", [] (SoundBlock& b) { b.start -= 0.5; } },
        { "end", [] (SoundBlock& b) { b.end += 0.5; } },
        { "enabled", [] (SoundBlock& b) { b.enabled = false; } },
        { "levelDb", [] (SoundBlock& b) { b.levelDb += 1.0f; } },
        { "pan", [] (SoundBlock& b) { b.pan = 0.5f; } },
        { "width", [] (SoundBlock& b) { b.width = 0.5f; } },
        { "filterHz", [] (SoundBlock& b) { b.filterHz = 5000.0f; } },
        { "reverbSend", [] (SoundBlock& b) { b.reverbSend = 0.5f; } },
        { "echoSend", [] (SoundBlock& b) { b.echoSend = 0.5f; } },
        { "fadeInSeconds", [] (SoundBlock& b) { b.fadeInSeconds = 0.5f; } },
        { "fadeOutSeconds", [] (SoundBlock& b) { b.fadeOutSeconds = 0.5f; } },
        { "stretch", [] (SoundBlock& b) { b.stretch = StretchMode::tape; } },
        { "naturalSeconds", [] (SoundBlock& b) { b.naturalSeconds = 1.5; } },
        { "lane", [] (SoundBlock& b) { b.lane = BlortLane::over; } },
        { "panEnd", [] (SoundBlock& b) { b.panEnd = -0.5f; } },
        { "pitchSemitones", [] (SoundBlock& b) { b.pitchSemitones = 3.0f; } },
    };

    // Recipes 2 and 7 are the ones with Blorts. A recipe that gains one has to be added here to be
    // covered.
    for (int i : { 2, 7 })
        for (size_t s = 0; s < treatmentFromRecipe (i).sounds.size(); ++s)
            for (const auto& [what, change] : changes)
            {
                // Rebuilt for each change, because leftovers of an earlier one would make the next
                // check pass by themselves.
                auto t = treatmentFromRecipe (i);
                change (t.sounds[s]);
                EXPECT_FALSE (t.isUnchangedRecipe()) << "preset " << i << " Blort " << s << " " << what;
            }
}

TEST (PresetUnchangedRecipe, AddingRemovingOrReorderingBlocksEndsIt)
{
    for (int i = 0; i < numPresets; ++i)
    {
        SCOPED_TRACE (i);
        auto t = treatmentFromRecipe (i);
        // The recipe's own blocks are all still there and in order, so comparing only those would
        // miss the extra one. The counts must match too.
        t.effects.push_back (makeEffectBlock (ZorpKind::pump));
        EXPECT_FALSE (t.isUnchangedRecipe());

        t = treatmentFromRecipe (i);
        // Each recipe has at least two Zorps, so this leaves a shorter list whose remaining blocks
        // all still match.
        t.effects.pop_back();
        EXPECT_FALSE (t.isUnchangedRecipe());

        t = treatmentFromRecipe (i);
        // The first and last Zorp differ in kind in each recipe, so the swap is a real change even
        // for recipe 9 with just two blocks.
        std::swap (t.effects.front(), t.effects.back());
        EXPECT_FALSE (t.isUnchangedRecipe());

        t = treatmentFromRecipe (i);
        // For the eight recipes without Blorts this turns an empty list into one with a single
        // entry, so an empty expected list must not count as nothing to check.
        t.sounds.push_back (makeSoundBlock (BlortKind::whoosh, 0.0, 1.0, 0.0f));
        EXPECT_FALSE (t.isUnchangedRecipe());
    }

    auto seven = treatmentFromRecipe (7);
    // The blocks and their number stay the same and only the order changes, so a comparison that
    // ignored order would fail here.
    std::swap (seven.sounds[0], seven.sounds[1]);
    EXPECT_FALSE (seven.isUnchangedRecipe());

    auto two = treatmentFromRecipe (2);
    // The opposite of adding a Blort: the Zorps still match completely, and the empty sound list
    // alone must decide.
    two.sounds.clear();
    EXPECT_FALSE (two.isUnchangedRecipe());
}

TEST (PresetUnchangedRecipe, OnlyItsOwnRecipeCounts)
{
    // Recipe 8's blocks under recipe number 0 are not recipe 0.
    auto t = treatmentFromRecipe (8);
    // Only the number changes. The blocks are still a genuine recipe, so the comparison has to be
    // with the recipe the number names and not with just any of the ten.
    t.recipe = 0;
    EXPECT_FALSE (t.isUnchangedRecipe());

    // A recipe number outside 0..9 (a cleared drop is -1) is never a recipe, whatever the blocks.
    for (int recipe : { -1, -2, 10, 100, INT_MIN, INT_MAX })
    {
        // Not even the blocks of the recipe the number would clamp to.
        for (int blocksOf : { 0, 9 })
        {
            // 0 and 9 are the two ends of the clamp. If isUnchangedRecipe rebuilt its reference
            // through treatmentFromRecipe without checking the range first, -1 with the blocks of
            // recipe 0 would match.
            auto cleared = treatmentFromRecipe (blocksOf);
            cleared.recipe = recipe;
            EXPECT_FALSE (cleared.isUnchangedRecipe()) << recipe << " with recipe " << blocksOf << "'s blocks";
        }

        // With no blocks at all there is nothing to find different, so the answer must come from
        // the recipe number.
        Treatment empty;
        empty.recipe = recipe;
        EXPECT_FALSE (empty.isUnchangedRecipe()) << recipe;
    }
}

TEST (PresetUnchangedRecipe, SlotsBeyondTheCountAreNotCompared)
{
    for (int i = 0; i < numPresets; ++i)
    {
        auto t = treatmentFromRecipe (i);
        // Spare slots exist in each recipe: reverb uses 5 parameters and is in all ten, while
        // polish uses 11, so a block has room for at least 11.
        for (auto& z : t.effects)
            for (int p = catalogueEntry (z.kind).paramCount; p < maxEffectParams; ++p)
                z.params[(size_t) p] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_TRUE (t.isUnchangedRecipe()) << i;
        // Shows that the slots really were changed, and that == on a Treatment is stricter than
        // isUnchangedRecipe: it covers the spare slots, where NaN is never equal. The two cannot
        // stand in for each other.
        EXPECT_NE (t, treatmentFromRecipe (i)) << i;
    }
}
