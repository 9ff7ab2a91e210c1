#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pk::drop
{

/** The 25 Zorp kinds, in the order of their saved ids. Stored in 8 bits. */
enum class ZorpKind : std::uint8_t
{
    polish = 0,
    pitch,
    riser,
    radio,
    crush,
    laser,
    doubler,
    stutter,
    tape_stop,
    reverse_swell,
    echo_throw,
    reverb,
    reverse,
    beef,
    vocoder,
    roaring_20s,
    rewind,
    scratch,
    filter_sweep,
    jet,
    hard_tune,
    megaphone,
    spin,
    ghost,
    pump
};

inline constexpr int numZorpKinds = 25;
inline constexpr int maxEffectParams = 12;

/** How a kind's output is used. */
enum class EditClass : std::uint8_t
{
    inPlace = 0,  // replaces the signal; the caller mixes dry and processed by the amount
    timeEdit = 1, // the offline renderer rearranges the audio itself; no block effect exists
    tail = 2      // adds a wet signal that may ring on after the block ends
};

/** The macro knobs in their fixed order; `none` means the amount follows no macro. */
enum MacroIndex : std::uint8_t
{
    macroRiser = 0,
    macroLaser = 1,
    macroCrush = 2,
    macroSpace = 3,
    macroThrow = 4,
    macroNone = 255
};

inline constexpr int numMacros = 5;

struct EffectParamSpec
{
    const char* id = nullptr; // saved as the property "p_" + id
    const char* label = nullptr;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
};

struct EffectKindSpec
{
    std::int32_t kind = 0;
    const char* id = nullptr;
    const char* label = nullptr;
    std::uint8_t stage = 0;     // 0..4, processed lowest first
    std::uint8_t editClass = 0; // an EditClass value
    std::uint8_t macroIndex = macroNone;
    std::int32_t paramCount = 0; // 1..11
    std::array<EffectParamSpec, maxEffectParams> params {};
};

/** The fixed table, indexed by ZorpKind. */
extern const std::array<EffectKindSpec, numZorpKinds> EffectCatalogue;

/** Row min(kind, 24): every lookup by kind goes through this rule. */
const EffectKindSpec& catalogueEntry (ZorpKind kind) noexcept;
const EffectKindSpec& catalogueEntry (int kind) noexcept;

/** The row whose id equals the text exactly (case-sensitive), or nothing. */
std::optional<ZorpKind> findEffectKind (std::string_view id) noexcept;

/** The saved id of a kind; a value beyond the last kind gives "pump". */
const char* zorpKindId (ZorpKind kind) noexcept;

} // namespace pk::drop
