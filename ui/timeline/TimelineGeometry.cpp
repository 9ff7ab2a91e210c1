/*
 * Computes the layout of the timeline and the drop strip: which times are in view, how tall lanes
 * and rows are, which row a block takes, where a dragged block lands and how a waveform shrinks to
 * columns. The functions keep no state and work on plain values. A view runs from an extent
 * through fitToWidth to the time and x conversions; a drag collects candidates with snapTimes and
 * passes them to dragSpanWithSnap. Times that are not finite are mostly replaced or skipped, so
 * one bad block does not spoil the rest.
 */
#include "ui/timeline/TimelineGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace Plonkwerk::UI
{

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double timelineLimit = pk::drop::maxTimeSeconds; // every time lies within -3600 .. 3600
// A block may reach from one limit to the other, 7200 s in all.
constexpr double longestDragSpan = 2.0 * timelineLimit;
constexpr double shortestSpan = pk::drop::minBlockSeconds;

double clampedOr (double value, double lo, double hi, double fallback) noexcept
{
    // std::clamp would let a NaN through, and an infinity would turn into a limit; both take the
    // fallback instead.
    return std::isfinite (value) ? std::clamp (value, lo, hi) : fallback;
}

double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

TimeSpan zorpSpan (const pk::drop::EffectBlock& zorp, double phraseLength) noexcept
{
    // The flag overrides the stored ends, so such a Zorp follows the phrase when its length
    // changes.
    return zorp.spansVocal ? TimeSpan { 0.0, phraseLength } : TimeSpan { zorp.start, zorp.end };
}

/** The distance from t to its nearest candidate within the tolerance, or infinity. */
double nearestDistance (double t, const std::vector<double>& candidates, double tolerance) noexcept
{
    // A miss returns t itself, just as a hit at distance 0 does. Looking the result up among the
    // candidates tells the two apart.
    const double snapped = snapToNearestTime (t, candidates, tolerance);
    for (const double c : candidates)
        if (c == snapped && std::isfinite (c) && std::abs (c - t) <= tolerance)
            return std::abs (c - t);
    return infinity;
}

// Lane shares of spare height: BLORTS, VOCAL, ZORP, UNDER.
constexpr std::array<float, 4> laneShares { 0.2f, 0.22f, 0.38f, 0.2f };
} // namespace

//==============================================================================
float TimelineView::timeToX (double t) const noexcept
{
    // With viewStart -0.25, 100 px per second and the lanes starting at x 50, time 1 lands at 1.25
    // * 100 + 50 = 175.
    return (float) ((t - viewStart) * pixelsPerSecond + (double) laneAreaLeft);
}

// Undoes timeToX apart from its rounding to float; pixelsPerSecond must not be 0.
double TimelineView::xToTime (double x) const noexcept
{
    return (x - (double) laneAreaLeft) / pixelsPerSecond + viewStart;
}

void extendTimeRange (TimeSpan& range, double a, double b) noexcept
{
    for (const double t : { a, b })
    {
        // Each end is judged by itself, so a block with one bad end still counts with the other.
        // The ends may come in either order.
        if (! std::isfinite (t))
            continue;
        range.start = std::min (range.start, t);
        range.end = std::max (range.end, t);
    }
}

TimeSpan dropExtent (const pk::drop::Treatment& treatment, double phraseLength, double extraOffset,
                     double extraLength) noexcept
{
    // The range starts out finite and contains 0, which gives extendTimeRange a sound base even
    // without blocks.
    const double length = finiteOr (phraseLength, 0.0);
    TimeSpan range { std::min (0.0, length), std::max (0.0, length) };

    for (const auto& zorp : treatment.effects)
    {
        const auto span = zorpSpan (zorp, length);
        extendTimeRange (range, span.start, span.end);
    }

    for (const auto& blort : treatment.sounds)
        extendTimeRange (range, blort.start, blort.end);

    // The extra material starts extraOffset before time 0: offset 0.5 and length 3 cover -0.5 to
    // 2.5.
    if (extraLength > 0.0 && std::isfinite (extraLength) && std::isfinite (extraOffset))
        extendTimeRange (range, -extraOffset, extraLength - extraOffset);

    return range;
}

TimeSpan viewExtent (const pk::drop::Treatment& treatment, double phraseLength) noexcept
{
    const double length = std::isfinite (phraseLength) && phraseLength > 0.0 ? phraseLength : 0.0;
    const auto extent = dropExtent (treatment, length, 0.0, 0.0);
    // A 10 s phrase gets 3 s on each side, so at least -3 to 13 is in view; without a phrase it is
    // -1 to 1.
    const double pad = std::max (0.3 * length, 1.0);
    return { std::min (-pad, extent.start), std::max (length + pad, extent.end) };
}

TimelineView fitToWidth (TimeSpan range, double width, double minimumPixelsPerSecond) noexcept
{
    const double minimum = finiteOr (minimumPixelsPerSecond, stripMinimumPixelsPerSecond);
    TimelineView view;
    view.viewStart = finiteOr (range.start, 0.0) - 0.25;
    // Leaves a quarter second free at both ends: a range of 0 to 4 in 900 px shows 4.5 s at 200 px
    // per second. When the minimum scale is larger than that, the range no longer fits the width.
    const double shown = std::max (range.end - range.start + 0.5, 0.001);
    const double scale = width / shown;
    // A NaN in the range or the width ends up in scale, and the minimum replaces it.
    view.pixelsPerSecond = std::isfinite (scale) ? std::max (scale, minimum) : minimum;
    return view;
}

//==============================================================================
float laneRowsHeight (LaneHighlight highlight, StripLane lane, int rows, float rowPixels) noexcept
{
    float units = (float) std::max (rows, 0);
    // One enlarged row takes 2.5 units instead of 1, the same figure rowEdges uses; the two have
    // to change together. A lane with a single row gains nothing.
    if (highlight.active && highlight.lane == lane && rows > 1)
        units += 1.5f;
    const float height = units * rowPixels;
    return std::isfinite (height) ? std::max (height, minimumLanePixels) : minimumLanePixels;
}

// Starts from each lane's natural height and then fits the sum to the available height. Spare
// height is shared out; when there is too little, the vocal lane gives way first, then the two
// Blort-sized lanes, and last the visible part of the ZORP lane, whose content keeps its full
// height.
StripLaneHeights stripLaneHeights (int blortRows, int zorpRows, int underRows, float available,
                                   float vocalMinimum, LaneHighlight highlight) noexcept
{
    StripLaneHeights h;
    h.blorts = laneRowsHeight (highlight, StripLane::blorts, blortRows, blortRowPixels);
    h.zorpContent = laneRowsHeight (highlight, StripLane::zorp, zorpRows, zorpRowPixels);
    h.under = laneRowsHeight (highlight, StripLane::under, underRows, blortRowPixels);
    h.vocal = std::isfinite (vocalMinimum) ? std::max (vocalMinimum, vocalLanePixels) : vocalLanePixels;
    h.zorpVisible = h.zorpContent;

    auto shares = laneShares;
    // The lane's value serves as an index, so StripLane has to follow the order of laneShares.
    const auto highlighted = (std::size_t) highlight.lane;
    if (highlight.active && highlighted < shares.size())
    {
        const float own = laneShares[highlighted];
        // The other three split the remaining 0.2 in their old proportions, so the shares still
        // add up to 1. With ZORP highlighted, BLORTS gets 0.2 * 0.2 / 0.62, about 0.065.
        for (std::size_t i = 0; i < shares.size(); ++i)
            shares[i] = i == highlighted ? 0.8f : laneShares[i] * 0.2f / (1.0f - own);
    }

    if (! std::isfinite (available) || ! (available > 0.0f))
        return h;

    // Reads h afresh on every call, so it reflects the shrunken vocal lane below.
    const auto total = [&h] { return h.blorts + h.vocal + h.zorpContent + h.under; };

    // Only the height above vocalLanePixels can be taken away, and no more than is lacking.
    if (h.vocal > vocalLanePixels && total() > available)
        h.vocal = std::max (vocalLanePixels, h.vocal - (total() - available));

    const float spare = available - total();
    if (spare >= 0.0f)
    {
        h.blorts += spare * shares[0];
        h.vocal += spare * shares[1];
        h.zorpContent += spare * shares[2];
        h.under += spare * shares[3];
        h.zorpVisible = h.zorpContent;
        return h;
    }

    // What BLORTS and UNDER may use once the vocal and a minimum of the ZORP lane are set aside.
    // With room 60 and heights 50 and 70, both are halved to 25 and 35. If nothing is left, they
    // keep their heights and the ZORP lane shrinks instead.
    const float room = available - h.vocal - std::min (h.zorpContent, zorpKeptPixels);
    const float sides = h.blorts + h.under;
    if (sides > room && room > 0.0f)
    {
        h.blorts *= room / sides;
        h.under *= room / sides;
    }
    h.zorpVisible = std::clamp (available - h.blorts - h.vocal - h.under, 0.0f, h.zorpContent);
    return h;
}

std::vector<float> rowEdges (int count, int highlightedRow, float height)
{
    const int n = std::max (count, 1);
    const bool highlighted = highlightedRow >= 0 && highlightedRow < n && count >= 2;
    // Three rows with the middle one highlighted in 90 px make a unit of 90 / 4.5 = 20 and edges
    // at 0, 20, 70 and 90.
    const float unit = highlighted ? height / ((float) n + 1.5f) : height / (float) n;

    std::vector<float> edges ((std::size_t) n + 1, 0.0f);
    for (int i = 0; i < n; ++i)
        edges[(std::size_t) i + 1] = edges[(std::size_t) i] + (highlighted && i == highlightedRow ? 2.5f : 1.0f) * unit;
    // Summing floats can miss the height slightly; the last edge has to match it exactly.
    edges.back() = height;
    return edges;
}

int rowAt (const std::vector<float>& edges, float y) noexcept
{
    // Anything past the last edge, and a NaN, falls to the last row; a y above the lane gives row
    // 0, as does an empty list. A y right on an inner edge belongs to the row below it.
    const int lastRow = std::max ((int) edges.size() - 1, 1) - 1;
    for (int i = 0; i < lastRow; ++i)
        if (y < edges[(std::size_t) i + 1])
            return i;
    return lastRow;
}

std::vector<int> packIntoRows (const std::vector<TimeSpan>& spans)
{
    // A start that is not a number sorts first, so the order stays a strict weak one.
    const auto key = [&spans] (std::size_t i) {
        return std::isnan (spans[i].start) ? -infinity : spans[i].start;
    };

    std::vector<std::size_t> order (spans.size());
    std::iota (order.begin(), order.end(), std::size_t { 0 });
    // Spans with equal starts keep their input order, so rows do not swap between calls.
    std::stable_sort (order.begin(), order.end(), [&key] (std::size_t a, std::size_t b) { return key (a) < key (b); });

    std::vector<int> rows (spans.size(), 0);
    std::vector<double> rowEnds;
    for (const auto i : order)
    {
        const auto& span = spans[i];
        std::size_t row = 0;
        // First free row wins, and touching spans may share one: 0–2, 1–3 and 2–4 get rows 0, 1
        // and 0. Written as a negation so that a NaN start or end counts as an overlap and leads
        // to another row.
        while (row < rowEnds.size() && ! (rowEnds[row] <= span.start))
            ++row;
        if (row == rowEnds.size())
            rowEnds.push_back (span.end);
        else
            rowEnds[row] = span.end;
        // Stored under the input index, not the sorted one.
        rows[i] = (int) row;
    }
    return rows;
}

//==============================================================================
std::vector<double> snapTimes (const pk::drop::Treatment& treatment, double phraseLength, int skipZorp,
                               int skipBlort)
{
    std::vector<double> times { 0.0, phraseLength };
    times.reserve (2 + 2 * (treatment.effects.size() + treatment.sounds.size()));

    for (std::size_t i = 0; i < treatment.effects.size(); ++i)
    {
        // The dragged block is left out, or it would keep snapping back to its own old ends. An
        // index of -1 skips nothing.
        if ((int) i == skipZorp)
            continue;
        const auto span = zorpSpan (treatment.effects[i], phraseLength);
        times.push_back (span.start);
        times.push_back (span.end);
    }

    for (std::size_t i = 0; i < treatment.sounds.size(); ++i)
    {
        if ((int) i == skipBlort)
            continue;
        times.push_back (treatment.sounds[i].start);
        times.push_back (treatment.sounds[i].end);
    }
    return times;
}

double snapToNearestTime (double t, const std::vector<double>& candidates, double tolerance) noexcept
{
    double result = t;
    for (const double c : candidates)
    {
        if (! std::isfinite (c))
            continue;
        const double distance = std::abs (c - t);
        if (distance <= tolerance)
        {
            result = c;
            // Shrinking the tolerance leaves only candidates at least as near; at equal distance
            // the later one wins. For t 1.0 and tolerance 0.3, 0.8 is taken first and then
            // replaced by 1.1.
            tolerance = distance;
        }
    }
    return result;
}

TimeSpan dragSpanWithSnap (TimeSpan initial, DragPart part, double delta, const std::vector<double>& candidates,
                           double tolerance) noexcept
{
    if (! std::isfinite (delta))
        delta = 0.0;

    const double start0 = clampedOr (initial.start, -timelineLimit, timelineLimit, 0.0);
    const double end0 = clampedOr (initial.end, -timelineLimit, timelineLimit, start0 + shortestSpan);

    switch (part)
    {
        case DragPart::startEdge:
        {
            const double t = snapToNearestTime (start0 + delta, candidates, tolerance);
            // The limits come after the snap, so snapping cannot make the block shorter than
            // shortestSpan. The edge that is not dragged goes back exactly as given.
            const double start = std::clamp (std::min (t, end0 - shortestSpan), -timelineLimit, timelineLimit);
            return { start, initial.end };
        }
        case DragPart::endEdge:
        {
            const double t = snapToNearestTime (end0 + delta, candidates, tolerance);
            const double end = std::clamp (std::max (t, start0 + shortestSpan), -timelineLimit, timelineLimit);
            return { initial.start, end };
        }
        case DragPart::move:
        default:
            break;
    }

    const double length = clampedOr (end0 - start0, shortestSpan, longestDragSpan, shortestSpan);
    double s = start0 + delta;
    const double dS = nearestDistance (s, candidates, tolerance);
    const double dE = nearestDistance (s + length, candidates, tolerance);

    // Only the nearer end snaps, and the start wins a tie; the length stays. A 1 s block moved to
    // 1.1 with a candidate at 2.15 and tolerance 0.1 snaps by its end and starts at 1.15.
    if ((dE < dS || std::isinf (dS)) && std::isfinite (dE))
        s = snapToNearestTime (s + length, candidates, tolerance) - length;
    else if (std::isfinite (dS))
        s = snapToNearestTime (s, candidates, tolerance);

    // The time limits override a snap. They shift the whole block instead of cutting it, which
    // works because length is at most 7200.
    s = std::max (-timelineLimit, std::min (s, timelineLimit - length));
    return { s, s + length };
}

//==============================================================================
BlortsSpan enabledBlortsSpan (const pk::drop::Treatment& treatment) noexcept
{
    BlortsSpan span;
    for (const auto& blort : treatment.sounds)
    {
        if (! blort.enabled)
            continue;
        // The first enabled Blort sets both ends, so the initial values never widen the span.
        // Without one, any keeps its initial value.
        if (! span.any)
        {
            span = { true, blort.start, blort.end };
            continue;
        }
        span.start = std::min (span.start, blort.start);
        span.end = std::max (span.end, blort.end);
    }
    return span;
}

//==============================================================================
std::vector<WaveColumn> waveformColumns (const float* const* channels, int channelCount, int sampleCount)
{
    if (channels == nullptr || channelCount <= 0 || sampleCount <= 0)
        return {};

    // 64 bits are needed for the products below: 2048 columns times 2,000,000 samples already
    // exceeds a 32-bit int.
    const std::int64_t total = sampleCount;
    const std::int64_t n = std::max<std::int64_t> (std::min<std::int64_t> (total, maxWaveColumns), 1);

    std::vector<WaveColumn> columns ((std::size_t) n);
    for (std::int64_t i = 0; i < n; ++i)
    {
        // Each column begins where the previous one ends, so no sample is lost: 5000 samples in
        // 2048 columns give 0–2, 2–4, 4–7 and so on, the end excluded.
        const std::int64_t first = i * total / n;
        const std::int64_t end = std::min (std::max ((i + 1) * total / n, first + 1), total);

        WaveColumn column;
        for (int ch = 0; ch < channelCount; ++ch)
        {
            const float* data = channels[ch];
            if (data == nullptr)
                continue;
            for (std::int64_t k = first; k < end; ++k)
            {
                const float v = data[k];
                // The column only widens, across all channels together. A NaN sample fails both
                // comparisons and changes nothing.
                if (v < column.min)
                    column.min = v;
                if (v > column.max)
                    column.max = v;
            }
        }
        columns[(std::size_t) i] = column;
    }
    return columns;
}

} // namespace Plonkwerk::UI
