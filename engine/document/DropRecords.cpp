/*
 * Gives the drop's enum values their text ids and reads them back, compares drop records field by
 * field, and makes new Zorp (EffectBlock) and Blort (SoundBlock) records. Writing an id is lenient
 * and falls back to the last one, while parsing is strict and returns nothing for unknown text. A
 * document's comparison runs down through its treatment to the single blocks. Zorps have two
 * notions of equality: on their own only the parameters their kind uses count, within a treatment
 * every slot does.
 */
#include "document/DropRecords.h"

#include <algorithm>
#include <cstddef>

namespace pk::drop
{

namespace
{
// Indexed by the enumerator's value, so the order must follow BlortKind. A missing entry would
// still compile and leave a null pointer at the end. Parsing accepts exactly these spellings, so
// renaming one makes text with the old id unreadable.
constexpr std::array<const char*, numBlortKinds> blortKindIds {
    "whoosh", "reese", "laser_shot", "explosion", "impact", "riser_sweep", "downlifter", "sample"
};

// Same order as blortKindIds: impact, at index 4, gets 1.0 s. The kinds reese and sample have 0.0.
constexpr std::array<double, numBlortKinds> blortKindSeconds {
    1.2, 0.0, 0.4, 1.5, 1.0, 2.0, 1.5, 0.0
};

constexpr std::array<const char*, numStretchModes> stretchModeIds { "tape", "keep_pitch", "cut" };
constexpr std::array<const char*, numBlortLanes> blortLaneIds { "over", "under" };
constexpr std::array<const char*, numZorpTargets> zorpTargetIds { "vocal", "blorts", "blort" };

/** Index of an enumerator's value, a value beyond the last taken as the last. */
template <typename Enum, std::size_t N>
std::size_t lastClampedIndex (Enum value, const std::array<const char*, N>&) noexcept
{
    // A StretchMode holding 200 gives min(200, 2) = 2, so its id is "cut". The array parameter is
    // there only to supply N.
    return std::min ((std::size_t) static_cast<std::uint8_t> (value), N - 1);
}

template <typename Enum, std::size_t N>
std::optional<Enum> parseExact (std::string_view text, const std::array<const char*, N>& ids) noexcept
{
    // The position of the match becomes the enum value. Case and spaces count: "Tape" or " tape"
    // gives nullopt, as does empty text.
    for (std::size_t i = 0; i < N; ++i)
        if (text == std::string_view (ids[i]))
            return static_cast<Enum> (i);

    return std::nullopt;
}

/** The number of used parameters of a kind: row min(kind, 24). */
std::size_t usedParamCount (ZorpKind kind) noexcept
{
    const auto count = catalogueEntry (kind).paramCount;
    // Callers index a block's params up to this count without another check, so the clamp also
    // covers a negative or too large catalogue count.
    return (std::size_t) std::clamp (count, 0, maxEffectParams);
}
} // namespace

//==============================================================================
const char* blortKindId (BlortKind kind) noexcept { return blortKindIds[lastClampedIndex (kind, blortKindIds)]; }
const char* stretchModeId (StretchMode mode) noexcept { return stretchModeIds[lastClampedIndex (mode, stretchModeIds)]; }
const char* blortLaneId (BlortLane lane) noexcept { return blortLaneIds[lastClampedIndex (lane, blortLaneIds)]; }
const char* zorpTargetId (ZorpTarget target) noexcept { return zorpTargetIds[lastClampedIndex (target, zorpTargetIds)]; }

std::optional<BlortKind> parseBlortKind (std::string_view text) noexcept { return parseExact<BlortKind> (text, blortKindIds); }
std::optional<StretchMode> parseStretchMode (std::string_view text) noexcept { return parseExact<StretchMode> (text, stretchModeIds); }
std::optional<BlortLane> parseBlortLane (std::string_view text) noexcept { return parseExact<BlortLane> (text, blortLaneIds); }
std::optional<ZorpTarget> parseZorpTarget (std::string_view text) noexcept { return parseExact<ZorpTarget> (text, zorpTargetIds); }

double defaultBlortSeconds (BlortKind kind) noexcept
{
    const auto index = (std::size_t) static_cast<std::uint8_t> (kind);
    // Unlike the ids, a value past the table is not taken as the last kind but gives 0.0.
    return index < blortKindSeconds.size() ? blortKindSeconds[index] : 0.0;
}

//==============================================================================
bool EffectBlock::operator== (const EffectBlock& other) const noexcept
{
    if (kind != other.kind || start != other.start || end != other.end
        || spansVocal != other.spansVocal || enabled != other.enabled
        || target != other.target || sound != other.sound)
        return false;

    // The kinds are equal by now, so one count serves both blocks. Slots past it are ignored: if a
    // kind uses 3 parameters, a difference in slot 5 still compares equal.
    const auto count = usedParamCount (kind);
    for (std::size_t i = 0; i < count; ++i)
        if (params[i] != other.params[i])
            return false;

    return true;
}

bool SoundBlock::operator== (const SoundBlock& other) const noexcept
{
    // Numbers are compared exactly, with no tolerance. A new field of SoundBlock has to be added
    // here, or treatments differing only in it would compare equal.
    return kind == other.kind
        && samplePath == other.samplePath
        && start == other.start
        && end == other.end
        && enabled == other.enabled
        && levelDb == other.levelDb
        && pan == other.pan
        && width == other.width
        && filterHz == other.filterHz
        && reverbSend == other.reverbSend
        && echoSend == other.echoSend
        && pitchSemitones == other.pitchSemitones
        && fadeInSeconds == other.fadeInSeconds
        && fadeOutSeconds == other.fadeOutSeconds
        && stretch == other.stretch
        && naturalSeconds == other.naturalSeconds
        && lane == other.lane
        && panEnd == other.panEnd;
}

namespace
{
/** Full Zorp comparison of `Treatment::operator==`: all twelve slots. */
bool sameZorpAllSlots (const EffectBlock& a, const EffectBlock& b) noexcept
{
    if (a.kind != b.kind || a.start != b.start || a.end != b.end
        || a.spansVocal != b.spansVocal || a.enabled != b.enabled)
        return false;

    // Here leftovers in unused slots count, so two Zorps can be equal by their own operator and
    // still make their treatments differ.
    for (std::size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i] != b.params[i])
            return false;

    return a.target == b.target && a.sound == b.sound;
}
} // namespace

bool Treatment::operator== (const Treatment& other) const noexcept
{
    if (recipe != other.recipe || autoLength != other.autoLength || lengthSeconds != other.lengthSeconds)
        return false;

    for (std::size_t i = 0; i < macros.size(); ++i)
        if (macros[i] != other.macros[i])
            return false;

    // The size check must come before the loop, which indexes both lists with the same i. Order
    // counts too: the same Zorps in another order make a different treatment.
    if (effects.size() != other.effects.size())
        return false;

    for (std::size_t i = 0; i < effects.size(); ++i)
        if (! sameZorpAllSlots (effects[i], other.effects[i]))
            return false;

    if (sounds.size() != other.sounds.size())
        return false;

    for (std::size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i] != other.sounds[i])
            return false;

    return true;
}

bool DropDocument::operator== (const DropDocument& other) const noexcept
{
    // The treatment comes last, so its longer comparison is skipped when a simpler field already
    // differs.
    return vocalPath == other.vocalPath
        && trimStart == other.trimStart
        && trimEnd == other.trimEnd
        && treatment == other.treatment;
}

//==============================================================================
EffectBlock makeEffectBlock (ZorpKind kind, std::initializer_list<float> values)
{
    EffectBlock block;
    block.kind = kind;
    block.start = 0.0;
    // The block spans the vocal, yet it gets a 2 s range too, so clearing spansVocal later does
    // not leave an empty one.
    block.end = 2.0;
    block.spansVocal = true;
    block.enabled = true;
    block.target = ZorpTarget::vocal;
    block.sound = -1;

    const auto& row = catalogueEntry (kind);
    const auto count = usedParamCount (kind);
    // Unused slots are set to 0 so that blocks made alike also match in the all-slots comparison.
    for (std::size_t i = 0; i < block.params.size(); ++i)
        block.params[i] = i < count ? row.params[i].defaultValue : 0.0f;

    // Given values replace the defaults by position, unchecked against any parameter range. For a
    // kind with 3 parameters, { 1, 2 } sets slots 0 and 1, leaves slot 2 at its default and the
    // rest at 0. Values beyond the last slot are dropped.
    std::size_t i = 0;
    for (const float value : values)
    {
        if (i >= block.params.size())
            break;
        block.params[i++] = value;
    }

    return block;
}

SoundBlock makeSoundBlock (BlortKind kind, double start, double end, float levelDb)
{
    // Fields not set below keep SoundBlock's own initial values. The times and level are stored as
    // given, so the caller answers for start and end being in order.
    SoundBlock block;
    block.kind = kind;
    block.start = start;
    block.end = end;
    block.levelDb = levelDb;
    block.stretch = StretchMode::cut;
    return block;
}

} // namespace pk::drop
