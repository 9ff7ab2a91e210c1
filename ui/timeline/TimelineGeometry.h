#pragma once

// The stateless arithmetic under the drop strip and the close-up row's header: seconds to pixels
// and back, the time ranges a view has to show, the heights of the four strip lanes, packing
// overlapping blocks into rows, snapping and dragging a span, and the vocal's waveform columns.
// Nothing here keeps state, touches the processor or allocates more than its result; every
// function takes non-finite input without failing.

#include "document/DropRecords.h"
#include "document/TreatmentOps.h"

#include <cstdint>
#include <vector>

namespace Plonkwerk::UI
{

/** Start and end in seconds on the drop's timeline (0 is the start of the kept vocal). */
using TimeSpan = pk::drop::TimeSpan;

//==============================================================================
// Time and pixels

/** Where the strip's lanes begin: the label column is this wide. */
inline constexpr float laneAreaLeft = 96.0f;

/** The strip's view: the time at the lane area's left edge and the scale. */
struct TimelineView
{
    double viewStart = 0.0;
    double pixelsPerSecond = 100.0;

    /** (t - viewStart) * pixelsPerSecond + 96, worked in double. */
    float timeToX (double t) const noexcept;
    /** (x - 96) / pixelsPerSecond + viewStart. */
    double xToTime (double x) const noexcept;

    bool operator== (const TimelineView&) const noexcept = default;
};

/** View start 0, 100 px/s. */
inline constexpr TimelineView defaultView {};

/** The least scale the strip fits a drop to. */
inline constexpr double stripMinimumPixelsPerSecond = 20.0;

/** Widens the range to hold a and b; a value that is not finite is left out. */
void extendTimeRange (TimeSpan& range, double a, double b) noexcept;

/** [min(0, L), max(0, L)] extended by every Zorp's times (0 and L for one spanning the vocal) and
    every Blort's; with extraLength > 0 also by -extraOffset and extraLength - extraOffset (the
    whole untrimmed vocal file, placed where it lies relative to the kept phrase). */
TimeSpan dropExtent (const pk::drop::Treatment& treatment, double phraseLength, double extraOffset,
                     double extraLength) noexcept;

/** The drop's extent with a margin of max(0.3 L, 1 s) around the phrase. */
TimeSpan viewExtent (const pk::drop::Treatment& treatment, double phraseLength) noexcept;

/** The view that shows the range in the width, with a quarter second before it; the scale is at
    least `minimumPixelsPerSecond`. */
TimelineView fitToWidth (TimeSpan range, double width, double minimumPixelsPerSecond) noexcept;

//==============================================================================
// Lanes and rows

/** The strip's lanes, top to bottom. */
enum class StripLane : std::uint8_t
{
    blorts = 0,
    vocal = 1,
    zorp = 2,
    under = 3
};

/** The lane whose selected row is drawn enlarged. */
struct LaneHighlight
{
    StripLane lane = StripLane::blorts;
    bool active = false;
};

/** Pixel heights of the lanes; `zorpVisible` is the part of the ZORP lane on screen. */
struct StripLaneHeights
{
    float blorts = 0.0f;
    float vocal = 0.0f;
    float zorpContent = 0.0f;
    float under = 0.0f;
    float zorpVisible = 0.0f;
};

inline constexpr float blortRowPixels = 30.0f;
inline constexpr float zorpRowPixels = 26.0f;
inline constexpr float minimumLanePixels = 36.0f;
inline constexpr float vocalLanePixels = 64.0f;
/** The vocal minimum the strip passes while the editor's vocal chapter is open. */
inline constexpr float openVocalLanePixels = 170.0f;
/** What the ZORP lane keeps (at most its content) before the other lanes shrink. */
inline constexpr float zorpKeptPixels = 52.0f;

/** The rows (negative counts as 0), plus 1.5 for an enlarged row of this lane when it has more
    than one, times the row height; at least 36 px. */
float laneRowsHeight (LaneHighlight highlight, StripLane lane, int rows, float rowPixels) noexcept;

/** The four lanes' heights for their row counts in the available height. */
StripLaneHeights stripLaneHeights (int blortRows, int zorpRows, int underRows, float available,
                                   float vocalMinimum, LaneHighlight highlight) noexcept;

/** The edges of `count` rows (at least one) over `height`: first 0, last exactly `height`; a
    highlighted row of at least two is 2.5 times as tall as the others. */
std::vector<float> rowEdges (int count, int highlightedRow, float height);

/** The row that holds y: the first whose lower edge lies below it, else the last row. */
int rowAt (const std::vector<float>& edges, float y) noexcept;

/** One row per span, in input order: spans taken by start (stable), each in the first row whose
    last span ends at or before its start; touching spans share a row. */
std::vector<int> packIntoRows (const std::vector<TimeSpan>& spans);

//==============================================================================
// Snapping and dragging

/** 0 and L; then every Zorp's times but `skipZorp`'s (0 and L for one spanning the vocal); then
    every Blort's but `skipBlort`'s. -1 skips nothing. */
std::vector<double> snapTimes (const pk::drop::Treatment& treatment, double phraseLength, int skipZorp,
                               int skipBlort);

/** The candidate nearest t within the tolerance (a tie goes to the later one), else t. */
double snapToNearestTime (double t, const std::vector<double>& candidates, double tolerance) noexcept;

/** Which part of a block a drag holds. */
enum class DragPart : std::uint8_t
{
    move = 0,
    startEdge = 1,
    endEdge = 2
};

/** The span after a drag by `delta` seconds from `initial`: a move keeps its length (0.01 to
    7200 s) and snaps the nearer end (the start on a tie); an edge snaps itself and stops 0.01 s
    short of the other; everything stays within -3600 .. 3600. */
TimeSpan dragSpanWithSnap (TimeSpan initial, DragPart part, double delta, const std::vector<double>& candidates,
                           double tolerance) noexcept;

//==============================================================================
// The enabled Blorts

struct BlortsSpan
{
    bool any = false;
    double start = 0.0;
    double end = 0.0;
};

/** Over the enabled Blorts: whether there is one, the earliest start and the latest end. */
BlortsSpan enabledBlortsSpan (const pk::drop::Treatment& treatment) noexcept;

//==============================================================================
// The waveform

struct WaveColumn
{
    float min = 0.0f;
    float max = 0.0f;
};

inline constexpr int maxWaveColumns = 2048;

/** min(N, 2048) columns over N samples of every channel; each covers at least one sample and
    holds 0 (min <= 0 <= max). Empty without channels or samples. */
std::vector<WaveColumn> waveformColumns (const float* const* channels, int channelCount, int sampleCount);

} // namespace Plonkwerk::UI
