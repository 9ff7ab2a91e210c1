// The close-up row's texts: knob value texts rule by rule, knob titles, signed numbers, Blort
// names and lengths, and the header texts for each kind of selection.

#include "CloseUpFixture.h"

#include <limits>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::StretchMode;
using pk::drop::ZorpKind;
using Plonkwerk::UI::CloseUpRow;
using Plonkwerk::UI::Selection;

// Compares display strings with tables of expected texts, first from functions called on their own
// and then from a row with a selected block. The first group needs no processor: a spec or a Blort
// is built, passed in and its text compared. The second group loads a vocal or a Treatment,
// selects a block and reads title, subtitle and info, which also depend on the trim, on the sample
// file and on the Blort a Zorp sits on. Such state must be in place before the selection or
// refresh that makes the row read it.
pk::drop::EffectParamSpec specOf (const char* id, float minimum = 0.0f, float maximum = 1.0f)
{
    // The label is empty and the default equals the minimum, as the value texts are checked on id,
    // range and value alone.
    return { id, "", minimum, maximum, minimum };
}

// Gives the tests that need a row a suite of their own; googletest does not allow TEST and TEST_F
// in the same suite.
struct CloseUpTexts : CloseUpFixture
{
};
} // namespace

TEST (CloseUpValueText, EachRuleWithItsExamples)
{
    struct Case
    {
        pk::drop::EffectParamSpec spec;
        double value;
        const char* expected;
    };
    // Names round, then clamp: 1.4 reads as entry 1 and 9 as entry 3. Beats accept a small error,
    // so 0.2505 is 1/4, but 0.3 matches no fraction and falls back to two decimals. Notes clamp to
    // MIDI 0 to 127 whatever the spec's range, so 200 reads G9. A pan of 0.004 rounds to 0 and
    // reads C. The percentage is (value - minimum) / (maximum - minimum), clamped, and a range of
    // no width reads 0% instead of dividing by zero.
    const Case cases[] {
        // pattern and stretch: names, clamped
        { specOf ("pattern", 0, 3), 3, "BUILD-UP" },
        { specOf ("pattern", 0, 3), 0, "RANDOM" },
        { specOf ("pattern", 0, 3), 1.4, "STRAIGHT 1/8" },
        { specOf ("pattern", 0, 3), 9, "BUILD-UP" },
        { specOf ("stretch", 0, 2), 1, "KEEP PITCH" },
        { specOf ("stretch", 0, 2), -1, "TAPE" },
        { specOf ("stretch", 0, 2), 2, "CUT" },
        // seed and bits: whole numbers
        { specOf ("seed", 0, 99), 41.6, "42" },
        { specOf ("bits", 2, 16), 8, "8" },
        // beats
        { specOf ("beats", 0.125f, 2), 0.125, "1/8 beat" },
        { specOf ("beats", 0.125f, 2), 0.2505, "1/4 beat" },
        { specOf ("sync_beats", 0, 2), 0.5, "1/2 beat" },
        { specOf ("beats", 0.25f, 4), 1.0009, "1 beat" },
        { specOf ("beats", 0.25f, 4), 2, "2 beats" },
        { specOf ("beats", 0.25f, 4), 0.3, "0.30" },
        { specOf ("sync_beats", 0, 2), 0, "0.00" },
        // frequencies
        { specOf ("hp_hz", 20, 500), 80, "80 Hz" },
        { specOf ("lp_hz", 1000, 20000), 20000, "20 kHz" },
        { specOf ("rate_hz", 0, 10), 0.3, "0 Hz" },
        { specOf ("filter_hz", 200, 20000), 1500, "1.5 kHz" },
        { specOf ("filter_hz", 200, 20000), 999.4, "999 Hz" },
        { specOf ("filter_hz", 200, 20000), 9999, "10.0 kHz" },
        // levels, times
        { specOf ("presence_db", -6, 6), 2.5, "+2.5 dB" },
        { specOf ("level_db", -24, 12), 0, "0.0 dB" },
        { specOf ("level_db", -24, 12), -6.04, "-6.0 dB" },
        { specOf ("delay_ms", 1, 100), 18, "18 ms" },
        { specOf ("time_s", 0, 4), 0.25, "0.25 s" },
        { specOf ("decay_s", 0, 10), 1.5, "1.5 s" },
        { specOf ("seconds", 0, 4), 2, "2.0 s" },
        // notes, semitones, cents
        { specOf ("carrier_note", 28, 64), 45, "A2" },
        { specOf ("carrier_note", 28, 64), 60, "C4" },
        { specOf ("carrier_note", 28, 64), 61, "C#4" },
        { specOf ("carrier_note", 0, 200), 200, "G9" },
        { specOf ("carrier_note", -10, 64), -10, "C-1" },
        { specOf ("detune_cents", 0, 50), 12, "+12 ct" },
        { specOf ("cents", -50, 50), -7.4, "-7 ct" },
        { specOf ("depth_st", -12, 12), -3, "-3 st" },
        { specOf ("semitones", 0, 12), 7.02, "+7 st" },
        { specOf ("pitch_st", -12, 12), 2.5, "+2.5 st" },
        // pan and width
        { specOf ("pan", -1, 1), -0.5, "L 50" },
        { specOf ("pan_end", -1, 1), 0.25, "R 25" },
        { specOf ("pan", -1, 1), 0.004, "C" },
        { specOf ("stereo_width", 0, 2), 1, "100%" },
        // everything else: the position in the range
        { specOf ("mode", 0, 2), 1, "50%" },
        { specOf ("amount", 0, 1), 1, "100%" },
        { specOf ("amount", 0, 1), 1.7, "100%" },
        { specOf ("macro", 0, 1), 0.3, "30%" },
        { specOf ("flat", 1, 1), 1, "0%" },
        // exact, case-sensitive ids
        { specOf ("Pattern", 0, 3), 3, "100%" },
        { specOf ("gain_DB", 0, 1), 0.5, "50%" },
    };

    // Expected texts go through utf8() because a plain const char* is not read as UTF-8 by
    // juce::String.
    for (const auto& c : cases)
        EXPECT_EQ (CloseUpRow::knobValueText (c.spec, c.value), utf8 (c.expected)) << c.spec.id << " at " << c.value;
}

TEST (CloseUpValueText, TitlesAndSignedNumbers)
{
    // The cut is made at a space followed by a bracket, so "Stretch(tape)" stays whole.
    const std::pair<const char*, const char*> titles[] {
        { "Pattern (0 random, 1 straight 1/8, 2 roll 1/16, 3 build-up)", "PATTERN" },
        { "Fade in", "FADE IN" },
        { "Sweep time (0 = fit block)", "SWEEP TIME" },
        { "  Pan start  ", "PAN START" },
        { "Stretch(tape)", "STRETCH(TAPE)" },
        { "", "" },
    };
    for (const auto& [label, expected] : titles)
        EXPECT_EQ (CloseUpRow::knobTitle (label), expected) << label;

    struct Signed
    {
        double value;
        int decimals;
        const char* expected;
    };
    // The sign is chosen after rounding: -0.04 at one decimal becomes "0.0", not "-0.0". Halves
    // round away from zero, so 0.25 gives +0.3 and -2.5 gives -3. NaN and infinity read as zero.
    const Signed numbers[] {
        { 2.5, 1, "+2.5" },
        { 0.0, 1, "0.0" },
        { -3.0, 0, "-3" },
        { -0.04, 1, "0.0" },
        { -0.05, 1, "-0.1" },
        { 0.25, 1, "+0.3" },
        { 12.0, 0, "+12" },
        { -2.5, 0, "-3" },
        { std::numeric_limits<double>::quiet_NaN(), 1, "0.0" },
        { std::numeric_limits<double>::infinity(), 0, "0" },
    };
    for (const auto& n : numbers)
        EXPECT_EQ (Plonkwerk::UI::formatSigned (n.value, n.decimals), n.expected) << n.value << ", " << n.decimals;
}

TEST (CloseUpBlortTexts, KindTitlesAndLengths)
{
    // The order must follow the kind numbers, since the loop uses the index as the kind.
    const char* const titles[] { "WHOOSH", "REESE", "LASER SHOT", "EXPLOSION", "IMPACT", "RISER SWEEP", "DOWNLIFTER", "SAMPLE" };
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ (Plonkwerk::UI::blortKindTitle (kind), titles[kind]);
    // One past the last kind and one below the first both get the fallback, so a bad number never
    // indexes the table.
    EXPECT_EQ (Plonkwerk::UI::blortKindTitle (8), "SOUND");
    EXPECT_EQ (Plonkwerk::UI::blortKindTitle (-1), "SOUND");

    struct Case
    {
        BlortKind kind;
        StretchMode stretch;
        // A natural length of 0 means there is none to compare with, so no shift can come from
        // stretching.
        double start, end, natural;
        float pitch;
        const char* expected;
    };
    // On tape a sample shifts by 12 * log2(natural / length): 1.0 s squeezed into 0.5 s gives +12
    // st, and 1.2 s into 1.0 s gives +3.2 st. The Blort's own pitch is added, so -12 cancels that
    // +12 and the shift is left out. A reese, keep_pitch and cut count only the own pitch. An end
    // before the start gives 0.00 s, and 0.999 keeps the two decimals used below one second. The
    // minus is U+2212, split from the digits because a hex escape would swallow them.
    const Case cases[] {
        { BlortKind::whoosh, StretchMode::tape, 0.0, 1.5, 0.0, 0.0f, "1.5 s" },
        { BlortKind::sample, StretchMode::tape, 0.0, 0.5, 1.0, 0.0f, "0.50 s \xc2\xb7 +12 st" },
        { BlortKind::sample, StretchMode::tape, 0.0, 2.0, 1.0, 0.0f, "2.0 s \xc2\xb7 \xe2\x88\x92"
                                                                     "12 st" },
        { BlortKind::sample, StretchMode::tape, 0.0, 1.0, 1.2, 0.0f, "1.0 s \xc2\xb7 +3.2 st" },
        { BlortKind::reese, StretchMode::tape, 0.0, 0.5, 1.0, 0.0f, "0.50 s" },
        { BlortKind::reese, StretchMode::tape, 0.0, 0.5, 1.0, -2.0f, "0.50 s \xc2\xb7 \xe2\x88\x92"
                                                                     "2 st" },
        { BlortKind::sample, StretchMode::keep_pitch, 0.0, 0.5, 1.0, 3.0f, "0.50 s \xc2\xb7 +3 st" },
        { BlortKind::sample, StretchMode::cut, 0.0, 0.5, 1.0, 0.0f, "0.50 s" },
        { BlortKind::sample, StretchMode::tape, 0.0, 0.5, 1.0, -12.0f, "0.50 s" },
        { BlortKind::whoosh, StretchMode::cut, 1.0, 0.5, 0.0, 0.04f, "0.00 s" },
        { BlortKind::whoosh, StretchMode::cut, 0.0, 0.999, 0.0, 0.0f, "1.00 s" },
    };
    for (const auto& c : cases)
    {
        auto b = blortAt (c.kind, c.start, c.end);
        b.stretch = c.stretch;
        b.naturalSeconds = c.natural;
        b.pitchSemitones = c.pitch;
        EXPECT_EQ (Plonkwerk::UI::blortLengthText (b), utf8 (c.expected)) << c.expected;
    }
}

TEST_F (CloseUpTexts, HeaderTextsForEachKindOfSelection)
{
    loadVocalOf (3.2);
    auto t = emptyTreatment();
    // Half a second for a sample of 1.0 s, which is where the +12 st in its info text comes from.
    auto kick = blortAt (BlortKind::sample, 0.5, 1.0);
    kick.samplePath = scratch.file ("kick.wav").getFullPathName().toStdString(); // missing
    kick.naturalSeconds = 1.0;
    t.sounds.push_back (kick);                                  // 0
    t.sounds.push_back (blortAt (BlortKind::whoosh, 0.0, 1.0)); // 1
    // The same lengths as the kick, but a reese is not shifted by its length, so its info is the
    // plain 0.50 s.
    auto reese = blortAt (BlortKind::reese, 0.2, 0.7);
    reese.naturalSeconds = 1.0;
    t.sounds.push_back (reese); // 2
    auto present = blortAt (BlortKind::sample, 1.0, 2.0);
    // This file is really written, so the subtitle gives its name without "missing:".
    present.samplePath = writeVoice (scratch.file ("snare.wav"), 1.0).getFullPathName().toStdString();
    t.sounds.push_back (present);                                   // 3
    // The second argument is an index into t.sounds. The subtitle names a sample by its file,
    // KICK, and another Blort by its kind, WHOOSH.
    t.effects.push_back (zorpOnBlort (ZorpKind::radio, 0));         // 0
    t.effects.push_back (zorpOnBlort (ZorpKind::crush, 1));         // 1
    // The last argument makes the Zorp cover the whole vocal, so the 0.0 to 0.0 span does not
    // appear in the text.
    t.effects.push_back (zorpAt (ZorpKind::radio, 0.0, 0.0, true)); // 2

    // Blort times count from the start of this phrase. Blort 3 runs from 1.0 to 2.0 but the phrase
    // ends at 1.5, hence "last 0.5 sec", while its info still gives the full 1.0 s.
    processor.setTrimRange ({ 0.5, 2.0 }); // a phrase of 1.5 s
    auto& r = rowOn (t);

    struct Case
    {
        Selection selection;
        const char* title;
        const char* subtitle;
        const char* info;
    };
    // Only Blorts have an info text; the other selections must leave it empty, even straight after
    // a Blort.
    const Case cases[] {
        { Selection::none(), "THE DROP", "click a block to tweak it", "" },
        { Selection::vocal(), "VOCAL", "trimmed to 0.5\xe2\x80\x93"
                                       "2.0 s of 3.2 s",
          "" },
        { Selection::zorp (0), "TIN CAN", "on the KICK Blort, moves with it", "" },
        { Selection::zorp (1), "CRUSH", "on the WHOOSH Blort, moves with it", "" },
        { Selection::zorp (2), "TIN CAN", "whole vocal", "" },
        { Selection::blort (0), "SAMPLE", "missing: kick.wav", "0.50 s \xc2\xb7 +12 st" },
        { Selection::blort (1), "WHOOSH", "first 1 sec of the vocal", "1.0 s" },
        { Selection::blort (2), "REESE", "0.2\xe2\x80\x93"
                                         "0.7 s",
          "0.50 s" },
        { Selection::blort (3), "SAMPLE", "snare.wav, last 0.5 sec of the vocal", "1.0 s" },
    };
    for (const auto& c : cases)
    {
        select (c.selection);
        SCOPED_TRACE (c.title);
        EXPECT_EQ (r.getTitleText(), utf8 (c.title));
        EXPECT_EQ (r.getSubtitleText(), utf8 (c.subtitle));
        EXPECT_EQ (r.getInfoText(), utf8 (c.info));
    }
    EXPECT_EQ (edit().getWorking().effects[1].kind, ZorpKind::crush);
}

TEST_F (CloseUpTexts, TheVocalsTrimTakesTheVocalsLengthWhenItsEndIsNotAfterItsStart)
{
    auto& r = rowOn (emptyTreatment());
    select (Selection::vocal());
    EXPECT_EQ (r.getSubtitleText(), utf8 ("trimmed to 0.0\xe2\x80\x93"
                                          "0.0 s of 0.0 s"))
        << "no vocal loaded";

    loadVocalOf (3.2); // trims 0, 0: the whole vocal
    // The row is refreshed by hand so that it takes up the new vocal. The trim end of 0 is not
    // after its start of 0, so the vocal's length, 3.2 s, stands in for it.
    r.refresh();
    EXPECT_EQ (r.getSubtitleText(), utf8 ("trimmed to 0.0\xe2\x80\x93"
                                          "3.2 s of 3.2 s"));
}

TEST_F (CloseUpTexts, ASelectionWhoseBlockIsGoneReadsAsTheDrop)
{
    auto& r = rowOn (treatmentWithBlorts ({ BlortKind::whoosh }));
    select (Selection::blort (0));
    // Shows that the row did read the Blort first; otherwise the texts below could pass without
    // anything having changed.
    ASSERT_EQ (r.getTitleText(), "WHOOSH");

    processor.setTreatment (emptyTreatment(), false); // from elsewhere
    // The edit controller takes over the empty Treatment here, and the row must follow with no
    // select() or refresh() from the test.
    edit().syncFromProcessor();
    EXPECT_EQ (r.getTitleText(), "THE DROP");
    EXPECT_EQ (r.getSubtitleText(), "click a block to tweak it");
    // The knobs must go with the block, or they would still edit index 0 of a list that is now
    // empty.
    EXPECT_TRUE (r.getKnobs().empty());
}
