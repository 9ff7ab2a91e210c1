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

inline constexpr int maxZorps = 8;
inline constexpr int maxBlorts = 8;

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

    /** True while this is still exactly the recipe of its preset (see PresetTable.h). */
    bool isUnchangedRecipe() const;
};

struct DropDocument
{
    std::string vocalPath;
    double trimStart = 0.0;
    double trimEnd = 0.0;
    Treatment treatment;

    bool operator== (const DropDocument& other) const noexcept;
    bool operator!= (const DropDocument& other) const noexcept { return ! (*this == other); }
};

/** The Zorp that presets and new blocks start from: catalogue defaults, then the given values. */
EffectBlock makeEffectBlock (ZorpKind kind, std::initializer_list<float> values = {});

/** The Blorts of the presets: a value-initialised block with this kind, span and level, cut stretch. */
SoundBlock makeSoundBlock (BlortKind kind, double start, double end, float levelDb);

} // namespace pk::drop
