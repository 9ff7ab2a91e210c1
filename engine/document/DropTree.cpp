#include "document/DropTree.h"

#include "document/PresetTable.h"
#include "document/TreatmentOps.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <string>

namespace pk::drop
{

namespace
{
struct TreeIds
{
    // "Drop"
    const juce::Identifier drop { "Drop" };
    const juce::Identifier version { "version" };
    const juce::Identifier vocalPath { "vocalPath" };
    const juce::Identifier trimStart { "trimStart" };
    const juce::Identifier trimEnd { "trimEnd" };

    // "Treatment"
    const juce::Identifier treatment { "Treatment" };
    const juce::Identifier recipe { "recipe" };
    const juce::Identifier autoLength { "autoLength" };
    const juce::Identifier lengthSeconds { "lengthSeconds" };
    const std::array<juce::Identifier, numMacros> macros { juce::Identifier ("macroRiser"),
                                                           juce::Identifier ("macroLaser"),
                                                           juce::Identifier ("macroCrush"),
                                                           juce::Identifier ("macroSpace"),
                                                           juce::Identifier ("macroThrow") };
    const juce::Identifier slot { "slot" };

    // "Effect" and "Sound"
    const juce::Identifier effect { "Effect" };
    const juce::Identifier sound { "Sound" };
    const juce::Identifier kind { "kind" };
    const juce::Identifier start { "start" };
    const juce::Identifier end { "end" };
    const juce::Identifier spansVocal { "spansVocal" };
    const juce::Identifier enabled { "enabled" };
    const juce::Identifier target { "target" };
    const juce::Identifier soundIndex { "sound" };
    const juce::Identifier samplePath { "samplePath" };
    const juce::Identifier levelDb { "levelDb" };
    const juce::Identifier pan { "pan" };
    const juce::Identifier width { "width" };
    const juce::Identifier filterHz { "filterHz" };
    const juce::Identifier reverbSend { "reverbSend" };
    const juce::Identifier echoSend { "echoSend" };
    const juce::Identifier fadeInSeconds { "fadeInSeconds" };
    const juce::Identifier fadeOutSeconds { "fadeOutSeconds" };
    const juce::Identifier stretch { "stretch" };
    const juce::Identifier naturalSeconds { "naturalSeconds" };
    const juce::Identifier lane { "lane" };
    const juce::Identifier panEnd { "panEnd" };
    const juce::Identifier pitchSemitones { "pitchSemitones" };
};

const TreeIds& ids()
{
    static const TreeIds instance;
    return instance;
}

constexpr int treeVersion = 2;
constexpr double anyDoubleMin = std::numeric_limits<double>::lowest();
constexpr double anyDoubleMax = std::numeric_limits<double>::max();
constexpr double anyFloatMin = (double) std::numeric_limits<float>::lowest();
constexpr double anyFloatMax = (double) std::numeric_limits<float>::max();

// Longer number texts are refused: nothing we write comes near, and JUCE's parser counts
// every digit into an int.
constexpr int maxNumberTextLength = 64;

// Blocks that end this close to 0, or start this close to the vocal's end, lie outside it.
constexpr double laneTolerance = 0.001;

//==============================================================================
/** Never hands a non-finite double to a tree: JUCE's number formatting is undefined for it. */
double finiteOrZero (double value) noexcept
{
    return std::isfinite (value) ? value : 0.0;
}

/** A number as the shortest text that reads back as exactly the same double (a non-finite one
    as 0). JUCE's own text form of a double var keeps at most 16 significant digits, so a saved
    document would not read back equal to itself. The text holds only characters of the number
    rule ("0123456789+-.eE"). */
juce::var exactNumber (double value)
{
    char text[32];
    const auto written = std::to_chars (text, text + sizeof (text), finiteOrZero (value));
    return juce::String (text, (size_t) (written.ptr - text));
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** A value as text; a non-finite double (which JUCE cannot format) reads as empty. */
juce::String textOf (const juce::var& value)
{
    if (value.isDouble() && ! std::isfinite (static_cast<double> (value)))
        return {};

    return value.toString();
}

std::string utf8TextOf (const juce::var& value)
{
    return textOf (value).toStdString();
}

bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

/** The number text as JUCE's parser will read it, with an exponent of more than five significant
    digits replaced by 99999. JUCE accumulates the exponent in an int, which such a text would
    overflow; any exponent that long already means infinity (or zero when negative), and so
    does 99999. The text holds only the characters of the number rule. */
juce::String withBoundedExponent (const juce::String& text)
{
    auto p = text.getCharPointer();

    if (*p == '-' || *p == '+')
        ++p;

    for (bool pointSeen = false; isDigit (*p) || (*p == '.' && ! pointSeen); ++p)
        pointSeen = pointSeen || *p == '.';

    if (*p != 'e' && *p != 'E')
        return text;

    ++p;
    if (*p == '-' || *p == '+')
        ++p;

    const auto digitsStart = p;

    while (*p == '0')
        ++p;

    int significantDigits = 0;
    for (; isDigit (*p); ++p)
        ++significantDigits;

    if (significantDigits <= 5)
        return text;

    return juce::String (text.getCharPointer(), digitsStart) + "99999";
}

/** The value of a number text (made only of the number rule's characters). A plain decimal
    number is read exactly, to the nearest double, also below 1e-308 where JUCE's reader gives 0,
    so that every number the writer stores reads back as itself. Anything else is read as JUCE's
    parser reads it, from its leading numeric part. */
double numberFromText (const juce::String& text)
{
    const auto* first = text.toRawUTF8();
    const auto* last = first + text.getNumBytesAsUTF8();

    // from_chars takes no leading plus; a plus before a digit or a point means the same number.
    const auto* digits = first;
    if (*digits == '+' && (isDigit ((juce::juce_wchar) digits[1]) || digits[1] == '.'))
        ++digits;

    double number = 0.0;
    const auto [end, error] = std::from_chars (digits, last, number);
    if (error == std::errc() && end == last)
        return number;

    return withBoundedExponent (text).getDoubleValue();
}

double numberFrom (const juce::var& value, double defaultValue, double minValue, double maxValue)
{
    double number = defaultValue;

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        number = static_cast<double> (value);
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text.isEmpty() || text.length() > maxNumberTextLength || ! text.containsOnly ("0123456789+-.eE"))
            return defaultValue;

        number = numberFromText (text);
    }
    else
    {
        return defaultValue; // void, bool, object, array, binary data
    }

    return std::isfinite (number) && minValue <= number && number <= maxValue ? number : defaultValue;
}

/** Whether the leading integer of a text, read as C's atoi reads it, is not zero. */
bool leadingIntegerIsNonZero (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    if (*p == '+' || *p == '-')
        ++p;

    for (; isDigit (*p); ++p)
        if (*p != '0')
            return true;

    return false;
}

float readFloat (const juce::ValueTree& tree, const juce::Identifier& property, float defaultValue)
{
    return (float) readDouble (tree, property, (double) defaultValue, anyFloatMin, anyFloatMax);
}

double readAnyDouble (const juce::ValueTree& tree, const juce::Identifier& property, double defaultValue)
{
    return readDouble (tree, property, defaultValue, anyDoubleMin, anyDoubleMax);
}

/** The "sound" index as a var converts it to int, except that a value the cast would mangle
    (NaN, infinity, or beyond the int range) reads as -1, an index that names no Blort. */
std::int32_t readSoundIndex (const juce::ValueTree& tree)
{
    constexpr std::int64_t intMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t intMax = std::numeric_limits<std::int32_t>::max();

    const auto value = tree.getProperty (ids().soundIndex, -1);

    if (value.isDouble())
    {
        const auto number = std::trunc (static_cast<double> (value));
        return std::isfinite (number) && number >= (double) intMin && number <= (double) intMax
            ? (std::int32_t) number
            : -1;
    }

    if (value.isInt64())
    {
        const auto number = static_cast<juce::int64> (value);
        return number >= intMin && number <= intMax ? (std::int32_t) number : -1;
    }

    if (value.isString())
    {
        // As String::getIntValue reads it: blanks, an optional minus, then digits.
        const auto text = value.toString();
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        std::int64_t number = 0;
        for (; isDigit (*p); ++p)
        {
            number = number * 10 + (std::int64_t) (*p - '0');

            if (number > intMax)
                return -1;
        }

        return (std::int32_t) (negative ? -number : number);
    }

    return static_cast<int> (value);
}

//==============================================================================
std::optional<EffectBlock> readEffect (const juce::ValueTree& node)
{
    const auto& id = ids();
    const auto kind = findEffectKind (utf8TextOf (node.getProperty (id.kind)));

    if (! kind.has_value())
        return std::nullopt;

    EffectBlock block;
    block.kind = *kind;
    block.start = readAnyDouble (node, id.start, 0.0);
    block.end = readAnyDouble (node, id.end, 1.0);

    const auto& row = catalogueEntry (block.kind);
    for (int i = 0; i < maxEffectParams; ++i)
        block.params[(std::size_t) i] = i < row.paramCount ? row.params[(std::size_t) i].defaultValue : 0.0f;

    block.spansVocal = readBool (node, id.spansVocal, false);
    block.enabled = readBool (node, id.enabled, true);
    block.target = parseZorpTarget (utf8TextOf (node.getProperty (id.target))).value_or (ZorpTarget::vocal);
    block.sound = block.target == ZorpTarget::blort ? readSoundIndex (node) : -1;

    for (int i = 0; i < row.paramCount; ++i)
    {
        const auto& spec = row.params[(std::size_t) i];
        block.params[(std::size_t) i] = readFloat (node, paramIdentifier (spec.id), spec.defaultValue);
    }

    return block;
}

std::optional<SoundBlock> readSound (const juce::ValueTree& node, double keptVocalLength)
{
    const auto& id = ids();
    const auto kind = parseBlortKind (utf8TextOf (node.getProperty (id.kind)));

    if (! kind.has_value())
        return std::nullopt;

    SoundBlock block;
    block.kind = *kind;
    block.samplePath = utf8TextOf (node.getProperty (id.samplePath));
    block.start = readAnyDouble (node, id.start, 0.0);
    block.end = readAnyDouble (node, id.end, 1.0);
    block.enabled = readBool (node, id.enabled, true);
    block.levelDb = readFloat (node, id.levelDb, 0.0f);
    block.pan = readFloat (node, id.pan, 0.0f);
    block.width = readFloat (node, id.width, 1.0f);
    block.filterHz = readFloat (node, id.filterHz, 20000.0f);
    block.reverbSend = readFloat (node, id.reverbSend, 0.0f);
    block.echoSend = readFloat (node, id.echoSend, 0.0f);
    block.fadeInSeconds = readFloat (node, id.fadeInSeconds, 0.0f);
    block.fadeOutSeconds = readFloat (node, id.fadeOutSeconds, 0.0f);
    block.stretch = parseStretchMode (utf8TextOf (node.getProperty (id.stretch))).value_or (StretchMode::cut);
    block.naturalSeconds = readAnyDouble (node, id.naturalSeconds, 0.0);

    if (const auto lane = parseBlortLane (utf8TextOf (node.getProperty (id.lane))))
    {
        block.lane = *lane;
    }
    else
    {
        // No usable lane: under the vocal when the Blort overlaps it, else over it.
        const bool overlapsVocal = block.end > laneTolerance
            && (keptVocalLength == 0.0 || block.start < keptVocalLength - laneTolerance);
        block.lane = overlapsVocal ? BlortLane::under : BlortLane::over;
    }

    block.panEnd = readFloat (node, id.panEnd, block.pan);
    block.pitchSemitones = readFloat (node, id.pitchSemitones, 0.0f);
    return block;
}

Treatment readTreatment (const juce::ValueTree& node, double keptVocalLength)
{
    const auto& id = ids();
    Treatment treatment;

    treatment.recipe = (std::int32_t) std::trunc (readDouble (node, id.recipe, 0.0, -1.0, 9.0));
    treatment.autoLength = readBool (node, id.autoLength, true);
    treatment.lengthSeconds = readAnyDouble (node, id.lengthSeconds, defaultLengthSeconds);

    for (std::size_t i = 0; i < treatment.macros.size(); ++i)
        treatment.macros[i] = readFloat (node, id.macros[i], 0.0f);

    // Sanitising keeps only the first 8 of each, so reading stops there.
    for (const auto& child : node)
    {
        const bool zorpsFull = treatment.effects.size() >= (std::size_t) maxZorps;
        const bool blortsFull = treatment.sounds.size() >= (std::size_t) maxBlorts;

        if (zorpsFull && blortsFull)
            break;

        if (child.hasType (id.effect))
        {
            if (! zorpsFull)
                if (auto block = readEffect (child))
                    treatment.effects.push_back (std::move (*block));
        }
        else if (child.hasType (id.sound))
        {
            if (! blortsFull)
                if (auto block = readSound (child, keptVocalLength))
                    treatment.sounds.push_back (std::move (*block));
        }
    }

    sanitiseTreatment (treatment);
    return treatment;
}

DropDocument readDropUnguarded (const juce::ValueTree& tree, int slot)
{
    const auto& id = ids();
    DropDocument document;

    if (! tree.isValid() || ! tree.hasType (id.drop))
        return document;

    document.vocalPath = utf8TextOf (tree.getProperty (id.vocalPath));
    document.trimStart = readAnyDouble (tree, id.trimStart, 0.0);
    document.trimEnd = readAnyDouble (tree, id.trimEnd, 0.0);

    juce::ValueTree chosen, fallback;
    int index = 0;

    for (const auto& child : tree)
    {
        if (! child.hasType (id.treatment))
            continue;

        if (! fallback.isValid())
            fallback = child;

        const auto childSlot = std::trunc (readDouble (child, id.slot, (double) index, 0.0, 1.0));

        if (childSlot == (double) slot)
        {
            chosen = child;
            break;
        }

        ++index;
    }

    if (! chosen.isValid())
        chosen = fallback;

    if (! chosen.isValid())
        return document;

    const auto kept = document.trimEnd - document.trimStart;
    document.treatment = readTreatment (chosen, kept > 0.0 ? kept : 0.0);
    return document;
}
} // namespace

//==============================================================================
juce::Identifier paramIdentifier (const char* parameterId)
{
    return juce::Identifier ("p_" + juce::String::fromUTF8 (parameterId != nullptr ? parameterId : ""));
}

double readDouble (const juce::ValueTree& tree, const juce::Identifier& property,
                   double defaultValue, double minValue, double maxValue)
{
    const auto* value = tree.getPropertyPointer (property);
    return value != nullptr ? numberFrom (*value, defaultValue, minValue, maxValue) : defaultValue;
}

bool readBool (const juce::ValueTree& tree, const juce::Identifier& property, bool defaultValue)
{
    const auto* value = tree.getPropertyPointer (property);

    if (value == nullptr || value->isVoid())
        return defaultValue;

    if (value->isString())
    {
        const auto text = value->toString();
        return leadingIntegerIsNonZero (text) || text.equalsIgnoreCase ("true");
    }

    return static_cast<bool> (*value);
}

//==============================================================================
juce::ValueTree writeEffect (const EffectBlock& block)
{
    const auto& id = ids();
    const auto& row = catalogueEntry (block.kind);
    juce::ValueTree node (id.effect);

    node.setProperty (id.kind, juce::String (row.id), nullptr);
    node.setProperty (id.start, exactNumber (block.start), nullptr);
    node.setProperty (id.end, exactNumber (block.end), nullptr);
    node.setProperty (id.spansVocal, block.spansVocal, nullptr);
    node.setProperty (id.enabled, block.enabled, nullptr);
    node.setProperty (id.target, juce::String (zorpTargetId (block.target)), nullptr);

    // Every target id from "blort" on reads back as a Blort target, and needs its index.
    if (block.target >= ZorpTarget::blort)
        node.setProperty (id.soundIndex, (int) block.sound, nullptr);

    for (int i = 0; i < row.paramCount; ++i)
        node.setProperty (paramIdentifier (row.params[(std::size_t) i].id),
                          exactNumber ((double) block.params[(std::size_t) i]), nullptr);

    return node;
}

juce::ValueTree writeSound (const SoundBlock& block)
{
    const auto& id = ids();
    juce::ValueTree node (id.sound);

    node.setProperty (id.kind, juce::String (blortKindId (block.kind)), nullptr);
    node.setProperty (id.samplePath, fromUtf8 (block.samplePath), nullptr);
    node.setProperty (id.start, exactNumber (block.start), nullptr);
    node.setProperty (id.end, exactNumber (block.end), nullptr);
    node.setProperty (id.enabled, block.enabled, nullptr);
    node.setProperty (id.levelDb, exactNumber (block.levelDb), nullptr);
    node.setProperty (id.pan, exactNumber (block.pan), nullptr);
    node.setProperty (id.width, exactNumber (block.width), nullptr);
    node.setProperty (id.filterHz, exactNumber (block.filterHz), nullptr);
    node.setProperty (id.reverbSend, exactNumber (block.reverbSend), nullptr);
    node.setProperty (id.echoSend, exactNumber (block.echoSend), nullptr);
    node.setProperty (id.fadeInSeconds, exactNumber (block.fadeInSeconds), nullptr);
    node.setProperty (id.fadeOutSeconds, exactNumber (block.fadeOutSeconds), nullptr);
    node.setProperty (id.stretch, juce::String (stretchModeId (block.stretch)), nullptr);
    node.setProperty (id.naturalSeconds, exactNumber (block.naturalSeconds), nullptr);
    node.setProperty (id.lane, juce::String (blortLaneId (block.lane)), nullptr);
    node.setProperty (id.panEnd, exactNumber (block.panEnd), nullptr);
    node.setProperty (id.pitchSemitones, exactNumber (block.pitchSemitones), nullptr);

    return node;
}

juce::ValueTree writeDrop (const DropDocument& document)
{
    const auto& id = ids();
    const auto& treatment = document.treatment;

    juce::ValueTree root (id.drop);
    root.setProperty (id.version, treeVersion, nullptr);
    root.setProperty (id.vocalPath, fromUtf8 (document.vocalPath), nullptr);
    root.setProperty (id.trimStart, exactNumber (document.trimStart), nullptr);
    root.setProperty (id.trimEnd, exactNumber (document.trimEnd), nullptr);

    juce::ValueTree node (id.treatment);
    node.setProperty (id.recipe, (int) treatment.recipe, nullptr);
    node.setProperty (id.autoLength, treatment.autoLength, nullptr);
    node.setProperty (id.lengthSeconds, exactNumber (treatment.lengthSeconds), nullptr);

    for (std::size_t i = 0; i < treatment.macros.size(); ++i)
        node.setProperty (id.macros[i], exactNumber ((double) treatment.macros[i]), nullptr);

    for (const auto& zorp : treatment.effects)
        node.appendChild (writeEffect (zorp), nullptr);

    for (const auto& blort : treatment.sounds)
        node.appendChild (writeSound (blort), nullptr);

    root.appendChild (node, nullptr);
    return root;
}

DropDocument readDrop (const juce::ValueTree& tree, int slot) noexcept
{
    try
    {
        return readDropUnguarded (tree, slot);
    }
    catch (...)
    {
        // Only running out of memory can get here; a new document is always usable.
        return {};
    }
}

DropDocument dropFromRecipe (int presetIndex, const juce::String& vocalReference)
{
    DropDocument document;
    document.vocalPath = vocalReference.toStdString();
    document.treatment = treatmentFromRecipe (presetIndex);
    return document;
}

} // namespace pk::drop
