#pragma once

// The first steps of an offline render: which Blorts play and for how long, which of them get
// a track of their own, and the render's pre-roll, content end and track length.

#include "render/RenderTracks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pk::drop
{

/** A span of the drop timeline in seconds. */
struct RenderSpan
{
    double start = 0.0;
    double end = 0.0;
};

/** What the render knows before it allocates its tracks. The scheduled Blorts point into the
    Treatment the plan was made from and into the plan's own `blortTracks`, so a plan moves but
    never copies. */
struct RenderPlan
{
    RenderPlan() = default;
    RenderPlan (RenderPlan&&) = default;
    RenderPlan& operator= (RenderPlan&&) = default;
    RenderPlan (const RenderPlan&) = delete;
    RenderPlan& operator= (const RenderPlan&) = delete;

    double sampleRate = 48000.0;
    int vocalSamples = 0;      // n
    double vocalSeconds = 0.0; // V
    std::vector<ScheduledBlort> blorts;
    std::vector<BlortTrack> blortTracks;     // empty vectors until the render sizes them
    std::optional<RenderSpan> blortsSpan;    // none when no Blort is scheduled
    double lastEnd = 0.0;                    // seconds: the latest end of a Blort or a Zorp
    double earliest = 0.0;                   // seconds: the earliest Blort start, at most 0
    double contentEnd = 0.0;                 // seconds
    std::int64_t preRoll = 0;                // P
    std::int64_t contentSamples = 0;         // C = llround(contentEnd·sr) + P
    std::int64_t trackSamples = 0;           // L = C + llround(0.25·sr)
    std::vector<std::string> missingSamples; // first-seen order, no duplicates
};

/** Plans the render of a sanitised Treatment. Asks the input's sample provider for every
    enabled sample Blort within reach. The sample rate must already be valid. */
RenderPlan planRender (const RenderInput& input, const Treatment& treatment);

} // namespace pk::drop
