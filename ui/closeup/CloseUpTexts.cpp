/*
 * Supplies the fixed knob rows for Blorts and macros, and turns stored numbers into the short
 * texts the close-up row shows. A row's slot leads to a SoundBlock field through blortSlotValue,
 * while its spec id picks the text format in knobValueText. The functions share no changing state
 * and need no order of calls. Values that are not finite are replaced before they are rounded or
 * turned into text.
 */
#include "ui/closeup/CloseUpTexts.h"

#include "ui/closeup/CloseUpRow.h"
#include "ui/timeline/PlacementText.h"

#include <cmath>

namespace Plonkwerk::UI
{

// Row order is display order and differs from slot order: "fade_in_s" stands second but has slot
// 6. Slots must agree with blortSlotValue and with BlortSlot in the edit operations. Renaming an
// id can change how its value is written, since knobValueText matches ids and suffixes.
const std::array<BlortKnobRow, 11> BlortKnobTable { {
    { { "level_db", "Level", -24.0f, 12.0f, 0.0f }, 0 },
    { { "fade_in_s", "Fade in", 0.0f, 10.0f, 0.0f }, 6 },
    { { "fade_out_s", "Fade out", 0.0f, 10.0f, 0.0f }, 7 },
    { { "pan", "Pan start", -1.0f, 1.0f, 0.0f }, 1 },
    { { "pan_end", "Pan end", -1.0f, 1.0f, 0.0f }, 9 },
    { { "stereo_width", "Width", 0.0f, 2.0f, 1.0f }, 2 },
    { { "filter_hz", "Filter", 200.0f, 20000.0f, 20000.0f }, 3 },
    { { "reverb_send", "Reverb", 0.0f, 1.0f, 0.0f }, 4 },
    { { "echo_send", "Echo", 0.0f, 1.0f, 0.0f }, 5 },
    { { "stretch", "Stretch (tape, keep pitch, cut)", 0.0f, 2.0f, 0.0f }, blortStretchSlot },
    { { "pitch_st", "Pitch (semitones, same length)", -12.0f, 12.0f, 0.0f }, 10 },
} };

const std::array<MacroRow, pk::drop::numMacros> MacroTable { {
    { "riser", "RISER", "Upward tension: pitch sweep, filter climb and noise sweep" },
    { "laser", "LASER", "Alien colour: ring modulation, frequency shift and metallic resonance" },
    { "crush", "CRUSH", "Grit: fewer bits, lower sample rate, more distortion" },
    { "space", "SPACE", "Atmosphere: reverb size and decay, gate hold, delay feedback" },
    { "throw", "THROW", "The ending: delay timing, number of echoes and how long they fade" },
} };

// The id "macro" matches none of the formats in knobValueText, so macros use the closing
// percentage: 0.25 shows as "25%".
const pk::drop::EffectParamSpec macroKnobSpec { "macro", "", 0.0f, 1.0f, 0.0f };

int blortKnobCount (pk::drop::BlortKind kind) noexcept
{
    // The count does not tell which row to leave out: stretch is the tenth of eleven, so taking
    // the first ten rows would drop pitch instead.
    return kind == pk::drop::BlortKind::reese ? (int) BlortKnobTable.size() - 1 : (int) BlortKnobTable.size();
}

float blortSlotValue (const pk::drop::SoundBlock& blort, int slot) noexcept
{
    switch (slot)
    {
        case 0: return blort.levelDb;
        case 1: return blort.pan;
        case 2: return blort.width;
        case 3: return blort.filterHz;
        case 4: return blort.reverbSend;
        case 5: return blort.echoSend;
        case 6: return blort.fadeInSeconds;
        case 7: return blort.fadeOutSeconds;
        case 8: return (float) blort.stretch;
        case 9: return blort.panEnd;
        case 10: return blort.pitchSemitones;
        default: return 0.0f;
    }
}

namespace
{
/** x rounded to p decimals, halves away from zero (on x × 10^p). */
double roundedTo (double x, int p)
{
    const double scale = std::pow (10.0, p);
    return std::round (x * scale) / scale;
}

/** The nearest whole number as JUCE rounds it (juce::roundToInt), kept within the range of an
    int; 0 for NaN. */
int nearestInt (double v)
{
    // NaN is the one value unequal to itself; the clamp below would let it through.
    if (! (v == v))
        return 0;
    // The limits lie inside the range of a 32-bit int, so the conversion cannot overflow.
    return juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, v));
}

juce::String fromUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

bool endsWith (const juce::String& id, const char* suffix)
{
    return id.endsWith (suffix);
}
} // namespace

juce::String formatSigned (double value, int decimals)
{
    decimals = juce::jlimit (0, 12, decimals);
    // Rounding comes before the sign test, so -0.04 at one decimal reads "0.0" and not "-0.0".
    const double a = std::isfinite (value) ? roundedTo (value, decimals) : 0.0;

    if (a > 0.0)
        return "+" + fixedDecimals (a, decimals);
    if (a < 0.0)
        return "-" + fixedDecimals (-a, decimals);
    return fixedDecimals (0.0, decimals);
}

juce::String CloseUpRow::knobTitle (const juce::String& label)
{
    // "Stretch (tape, keep pitch, cut)" becomes "STRETCH"; a bracket without a space before it
    // stays.
    const int bracket = label.indexOf (" (");
    return (bracket >= 0 ? label.substring (0, bracket) : label).trim().toUpperCase();
}

juce::String CloseUpRow::knobValueText (const pk::drop::EffectParamSpec& spec, double value)
{
    // A value that is not finite (a knob that was handed one) shows as the parameter's default.
    const double v = std::isfinite (value) ? value : (double) spec.defaultValue;
    const int n = nearestInt (v);
    const juce::String id = spec.id != nullptr ? juce::String (spec.id) : juce::String();

    if (id == "pattern")
    {
        static const char* const names[] { "RANDOM", "STRAIGHT 1/8", "ROLL 1/16", "BUILD-UP" };
        // The clamp keeps the index inside the table: 7 shows as "BUILD-UP".
        return names[juce::jlimit (0, 3, n)];
    }
    if (id == "stretch")
    {
        static const char* const names[] { "TAPE", "KEEP PITCH", "CUT" };
        return names[juce::jlimit (0, 2, n)];
    }
    if (id == "seed" || id == "bits")
        return juce::String (n);
    if (id == "beats" || id == "sync_beats")
    {
        static const std::pair<double, const char*> beats[] { { 0.125, "1/8 beat" }, { 0.25, "1/4 beat" }, { 0.5, "1/2 beat" }, { 1.0, "1 beat" }, { 2.0, "2 beats" } };
        for (const auto& [beat, text] : beats)
            if (std::abs (v - beat) <= 0.001)
                return text;
        return fixedDecimals (v, 2);
    }
    if (endsWith (id, "_hz"))
    {
        // The unit is chosen before rounding: 999.6 shows as "1000 Hz", 1000 as "1.0 kHz" and
        // 12345 as "12 kHz".
        if (v >= 1000.0)
            return (v / 1000.0 < 10.0 ? fixedDecimals (v / 1000.0, 1) : juce::String (nearestInt (v / 1000.0))) + " kHz";
        return juce::String (n) + " Hz";
    }
    if (endsWith (id, "_db"))
        return formatSigned (v, 1) + " dB";
    if (endsWith (id, "_ms"))
        return juce::String (n) + " ms";
    if (endsWith (id, "_s") || id == "seconds")
        return fixedDecimals (v, v < 1.0 ? 2 : 1) + " s";
    if (id == "carrier_note")
    {
        static const char* const notes[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        // Clamping keeps the remainder from going negative. Note 60 gives index 0 and octave 60 /
        // 12 - 1, so "C4"; note 0 is "C-1".
        const int m = juce::jlimit (0, 127, n);
        return juce::String (notes[m % 12]) + juce::String (m / 12 - 1);
    }
    if (id == "semitones" || endsWith (id, "_st"))
        return formatSigned (v, std::abs (v - std::round (v)) <= 0.05 ? 0 : 1) + " st";
    if (endsWith (id, "cents"))
        return formatSigned (v, 0) + " ct";
    if (id == "pan" || id == "pan_end")
    {
        // The centre is tested after rounding, so 0.004 shows "C", while -0.5 shows "L 50".
        const int p = nearestInt (std::abs (v) * 100.0);
        if (p == 0)
            return "C";
        return (v < 0.0 ? "L " : "R ") + juce::String (p);
    }
    if (id == "stereo_width")
        return juce::String (nearestInt (v * 100.0)) + "%";

    // Other ids show their position within the range: 3 in a range of 2 to 6 is "25%". An empty
    // range gives 0% instead of a division by zero.
    const double range = (double) spec.maxValue - (double) spec.minValue;
    const double r = range > 0.0 ? juce::jlimit (0.0, 1.0, (v - (double) spec.minValue) / range) : 0.0;
    return juce::String (nearestInt (r * 100.0)) + "%";
}

juce::String blortKindTitle (int kind)
{
    static const char* const titles[] { "WHOOSH", "REESE", "LASER SHOT", "EXPLOSION", "IMPACT", "RISER SWEEP", "DOWNLIFTER", "SAMPLE" };
    // The check uses numBlortKinds, not the size of the table, so a new kind needs its title here
    // too, at its enum position.
    if (kind < 0 || kind >= pk::drop::numBlortKinds)
        return "SOUND";
    return titles[kind];
}

juce::String blortLengthText (const pk::drop::SoundBlock& blort)
{
    double len = blort.end - blort.start;
    len = std::isfinite (len) ? std::max (0.0, len) : 0.0;
    auto text = fixedDecimals (len, len < 1.0 ? 2 : 1) + " s";

    double tapeShift = 0.0;
    // Tape playback ties pitch to speed: 2 s of sound in a 1 s block gives 12 × log2(2) = +12
    // semitones, in a 4 s block -12. Both lengths must be positive for the division and the
    // logarithm.
    if (blort.kind != pk::drop::BlortKind::reese && blort.stretch == pk::drop::StretchMode::tape
        && blort.naturalSeconds > 0.0 && len > 0.0 && std::isfinite (blort.naturalSeconds))
        tapeShift = 12.0 * std::log2 (blort.naturalSeconds / len);

    // The pitch setting and the tape shift add up, so -12 and +12 cancel and no shift is written.
    double c = (double) blort.pitchSemitones + tapeShift;
    c = std::isfinite (c) ? roundedTo (c, 1) : 0.0;

    if (c != 0.0)
    {
        const double magnitude = std::abs (c);
        // After rounding to tenths, the nearest value that is not whole is 0.1 away, so 0.05 only
        // absorbs floating-point error.
        const bool whole = std::abs (magnitude - std::round (magnitude)) <= 0.05;
        text << fromUtf8 (" \xc2\xb7 ") << (c < 0.0 ? fromUtf8 ("\xe2\x88\x92") : juce::String ("+"))
             << (whole ? fixedDecimals (std::round (magnitude), 0) : fixedDecimals (magnitude, 1)) << " st";
    }
    return text;
}

juce::String fileNameWithoutExtension (const juce::String& fileName)
{
    // The last dot counts: "kick.01.wav" becomes "kick.01", and ".wav" stays as it is.
    const int dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

} // namespace Plonkwerk::UI
