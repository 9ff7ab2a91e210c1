#pragma once

#include "document/DropRecords.h"

#include <array>
#include <cstddef>
#include <vector>

namespace pk::drop
{

/** A span on a timeline, in seconds. */
struct TimeSpan
{
    double start = 0.0;
    double end = 0.0;

    double length() const noexcept { return end - start; }
    bool operator== (const TimeSpan&) const noexcept = default;
};

/** Brings a block's span within -3600..3600 and at least 0.01 s long. A non-finite start becomes 0,
    a non-finite end start + 1 (at most 3600); a reversed pair is swapped; a span shorter than 0.01 s is lengthened
    at its end (which may then lie just above 3600). */
void clampTimeRange (double& start, double& end) noexcept;

/** Brings every field of a Treatment within its limits: at most 8 Zorps and 8 Blorts, every kind,
    target, lane and stretch within its enumeration, every parameter and Blort value within its range
    (a non-finite one takes its default), the macros within 0..1, the fixed length within 0.01..45,
    and finally `Treatment::syncBlortZorps`. `recipe` and `autoLength` are left alone. Never fails. */
void sanitiseTreatment (Treatment& treatment);

/** The kept span of a vocal of `vocalSeconds`: the trim clamped to the vocal when both ends are
    finite and the clamped start lies below the clamped end, otherwise the whole vocal (0 to its
    length; 0 to 0 when the length is not finite or not positive). */
TimeSpan vocalSpan (double trimStart, double trimEnd, double vocalSeconds) noexcept;

/** The indices of the Treatment's Zorps sorted stably by the catalogue stage of their kind. */
std::vector<std::size_t> zorpProcessingOrder (const Treatment& treatment);

/** The amount a Zorp is rendered with: its parameter 0, offset by how far its kind's macro knob
    stands from the base value (current - base), kept within 0..1; NaN becomes 0. A kind without a
    macro keeps its amount unchanged. */
float macroAdjustedAmount (const EffectBlock& block,
                           const std::array<float, numMacros>& currentMacros,
                           const std::array<float, numMacros>& baseMacros) noexcept;

} // namespace pk::drop
