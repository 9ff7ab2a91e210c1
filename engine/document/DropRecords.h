#pragma once

#include "document/EffectCatalogue.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk::drop
{

enum class BlortKind : std::uint8_t
{
    whoosh = 0,
    reese,
    laser_shot,
    explosion,
    impact,
    riser_sweep,
    downlifter,
    sample
};

enum class StretchMode : std::uint8_t
{
    tape = 0,
    keep_pitch,
    cut
};

enum class BlortLane : std::uint8_t
{
    over = 0,
    under
};

enum class ZorpTarget : std::uint8_t
{
    vocal = 0,
    blorts,
    blort
};

inline constexpr int numBlortKinds = 8;
inline constexpr int numStretchModes = 3;
inline constexpr int numBlortLanes = 2;
inline constexpr int numZorpTargets = 3;

inline constexpr int maxZorps = 8;
inline constexpr int maxBlorts = 8;

// Limits of a sanitised Treatment.
inline constexpr double maxTimeSeconds = 3600.0; // every time lies within -3600..3600
inline constexpr double minBlockSeconds = 0.01;  // every block is at least this long
inline constexpr double minLengthSeconds = 0.01; // range of Treatment::lengthSeconds
inline constexpr double maxLengthSeconds = 45.0;
inline constexpr double defaultLengthSeconds = 4.0;

// Text ids under which the enumerations are saved. A value beyond the last
// enumerator gives the last id.
const char* blortKindId (BlortKind) noexcept;
const char* stretchModeId (StretchMode) noexcept;
const char* blortLaneId (BlortLane) noexcept;
const char* zorpTargetId (ZorpTarget) noexcept;

// Exact, case-sensitive parses; nothing when no id matches.
std::optional<BlortKind> parseBlortKind (std::string_view) noexcept;
std::optional<StretchMode> parseStretchMode (std::string_view) noexcept;
std::optional<BlortLane> parseBlortLane (std::string_view) noexcept;
std::optional<ZorpTarget> parseZorpTarget (std::string_view) noexcept;

/** The natural length of a newly added synthesised Blort; 0 when the kind has none. */
double defaultBlortSeconds (BlortKind) noexcept;

/** One Zorp. Value-initialised, it is an enabled reverb Zorp on the vocal with all parameters 0. */
struct EffectBlock
{
    ZorpKind kind = ZorpKind::reverb;
    double start = 0.0;
    double end = 0.0;
    bool spansVocal = false;
    bool enabled = true;
    std::array<float, maxEffectParams> params {};
    ZorpTarget target = ZorpTarget::vocal;
    std::int32_t sound = -1;

    /** Recipe equality: the parameters beyond the kind's catalogue count are not compared. */
    bool operator== (const EffectBlock& other) const noexcept;
    bool operator!= (const EffectBlock& other) const noexcept { return ! (*this == other); }
};

/** One Blort. */
struct SoundBlock
{
    BlortKind kind = BlortKind::whoosh;
    std::string samplePath;
    double start = 0.0;
    double end = 0.0;
    bool enabled = true;
    float levelDb = 0.0f;
    float pan = 0.0f;
    float width = 1.0f;
    float filterHz = 20000.0f;
    float reverbSend = 0.0f;
    float echoSend = 0.0f;
    float fadeInSeconds = 0.0f;
    float fadeOutSeconds = 0.0f;
    StretchMode stretch = StretchMode::tape;
    double naturalSeconds = 0.0;
    BlortLane lane = BlortLane::under;
    float panEnd = 0.0f;
    float pitchSemitones = 0.0f;

    bool operator== (const SoundBlock& other) const noexcept;
    bool operator!= (const SoundBlock& other) const noexcept { return ! (*this == other); }
};

/** The arrangement of a drop. */
struct Treatment
{
    std::int32_t recipe = 0;
    std::vector<EffectBlock> effects;
    std::vector<SoundBlock> sounds;
    std::array<float, numMacros> macros {};
    bool autoLength = true;
    double lengthSeconds = 4.0;

    /** Full equality: every parameter slot of every Zorp is compared. */
    bool operator== (const Treatment& other) const noexcept;
    bool operator!= (const Treatment& other) const noexcept { return ! (*this == other); }

    /** True while this is still exactly the recipe of its own `recipe` (defined in PresetTable.cpp).
        The macros are not compared; a `recipe` outside 0..9 is never a recipe. */
    bool isUnchangedRecipe() const;

    // Arrangement edits, defined in TreatmentOps.cpp.
    /** Drops Zorps whose Blort is gone and copies each Blort's span onto the Zorps that work on it. */
    void syncBlortZorps();
    /** Appends a copy unless 8 Zorps are already there; true when it appended. */
    bool addZorp (const EffectBlock& block);
    /** Appends a copy unless 8 Blorts are already there; true when it appended. */
    bool addBlort (const SoundBlock& block);
    /** Erases Blort `index` (ignored when out of range), its Zorps, and renumbers the rest. */
    void removeBlort (int index);
    /** Moves the blocks when the vocal's trim changes: shift of its start, old and new kept length. */
    void shiftWithTrim (double shift, double oldKeptLength, double newKeptLength);
    /** Whether a macro change from `oldMacros` to `newMacros` needs a new live Zorp chain. */
    bool macrosNeedLiveRebuild (double keptVocalLength,
                                const std::array<float, numMacros>& oldMacros,
                                const std::array<float, numMacros>& newMacros) const;
};

struct DropDocument
{
    std::string vocalPath;
    double trimStart = 0.0;
    double trimEnd = 0.0;
    Treatment treatment;

    /** Path byte for byte, trims with ==, Treatments by `Treatment::operator==`. */
    bool operator== (const DropDocument& other) const noexcept;
    bool operator!= (const DropDocument& other) const noexcept { return ! (*this == other); }
};

/** The Zorp that presets and new blocks start from: start 0, end 2, spanning the vocal, enabled,
    on the vocal, catalogue defaults (row min(kind, 24)) below the kind's count and 0 beyond,
    then the given values (at most 12; extra values are ignored) over parameters 0, 1, 2 ... */
EffectBlock makeEffectBlock (ZorpKind kind, std::initializer_list<float> values = {});

/** The Blorts of the presets: a value-initialised block with this kind, span and level, cut stretch. */
SoundBlock makeSoundBlock (BlortKind kind, double start, double end, float levelDb);

} // namespace pk::drop
