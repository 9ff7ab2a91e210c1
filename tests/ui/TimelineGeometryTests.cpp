// The timeline's stateless arithmetic: views, extents, lane heights, rows, snapping, span drags
// and the waveform's columns.

#include "ui/timeline/TimelineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace Plonkwerk::UI;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr float notANumberF = std::numeric_limits<float>::quiet_NaN();

// The kind is the same for each block because these tests look at times. With spans set, start and
// end are stored but the geometry is expected to use the vocal's whole length instead.
pk::drop::EffectBlock zorp (double start, double end, bool spans)
{
    auto z = pk::drop::makeEffectBlock (pk::drop::ZorpKind::radio);
    z.start = start;
    z.end = end;
    z.spansVocal = spans;
    return z;
}

pk::drop::SoundBlock blort (double start, double end, bool enabled = true)
{
    auto b = pk::drop::makeSoundBlock (pk::drop::BlortKind::impact, start, end, 0.0f);
    b.enabled = enabled;
    return b;
}

// The tolerance takes up the rounding of computed margins, such as 0.3 * 4.
void expectSpan (TimeSpan span, double start, double end)
{
    EXPECT_NEAR (span.start, start, 1e-12);
    EXPECT_NEAR (span.end, end, 1e-12);
}

// The sizes are compared first with a fatal check, so the loop can't read past the end of the
// expected list. A fatal failure leaves this helper but not the test that called it.
void expectEdges (const std::vector<float>& edges, std::vector<float> expected)
{
    ASSERT_EQ (edges.size(), expected.size());
    for (size_t i = 0; i < edges.size(); ++i)
        EXPECT_NEAR (edges[i], expected[i], 1e-4f) << "edge " << i;
}
} // namespace

TEST (TimelineGeometry, TimesAndPixels)
{
    // Time runs from x = 96 at the view's start: 1.5 s at 100 px per second gives 96 + 150 = 246.
    EXPECT_EQ (defaultView, (TimelineView { 0.0, 100.0 }));
    EXPECT_FLOAT_EQ (defaultView.timeToX (0.0), 96.0f);
    EXPECT_FLOAT_EQ (defaultView.timeToX (1.5), 246.0f);
    const TimelineView view { -2.0, 40.0 };
    EXPECT_FLOAT_EQ (view.timeToX (-2.0), 96.0f);
    EXPECT_DOUBLE_EQ (view.xToTime (96.0), -2.0);
    for (double t : { -3.5, 0.0, 0.25, 17.0 })
        EXPECT_NEAR (view.xToTime (view.timeToX (t)), t, 1e-5);

    // The range is 6.4 s long and 25 px stay free on both sides: (690 - 50) / 6.4 = 100 px per
    // second. Those 25 px are 0.25 s, which moves the start from -1.2 to -1.45.
    const auto fitted = fitToWidth ({ -1.2, 5.2 }, 690.0, stripMinimumPixelsPerSecond);
    EXPECT_NEAR (fitted.viewStart, -1.45, 1e-12);
    EXPECT_NEAR (fitted.pixelsPerSecond, 100.0, 1e-9);
    // 450 px for 100 s would be 4.5 px per second, below the minimum of 20.
    EXPECT_DOUBLE_EQ (fitToWidth ({ 0.0, 100.0 }, 500.0, 20.0).pixelsPerSecond, 20.0) << "raised to the minimum";
    EXPECT_NEAR (fitToWidth ({ 0.0, -10.0 }, 5.0, 1.0).pixelsPerSecond, 5000.0, 1e-6) << "an empty range counts 0.001 s";
    // A width that is not a number falls back to the minimum scale instead of spreading into the
    // view.
    EXPECT_DOUBLE_EQ (fitToWidth ({ 0.0, 1.0 }, notANumber, 20.0).pixelsPerSecond, 20.0);
}

TEST (TimelineGeometry, ExtentsHoldEveryBlockAndTheVocal)
{
    pk::drop::Treatment t;
    t.effects.push_back (zorp (-7.0, 9.0, true)); // counts as 0 to L
    t.effects.push_back (zorp (5.0, 6.0, false));
    t.sounds.push_back (blort (-2.0, -1.0, false)); // disabled Blorts count too

    // The vocal and the spanning Zorp both give 0 to 4, the second Zorp raises the end to 6 and
    // the disabled Blort lowers the start to -2. The stored -7 and 9 must not show up.
    auto extent = dropExtent (t, 4.0, 0.0, 0.0);
    EXPECT_EQ (extent, (TimeSpan { -2.0, 6.0 }));
    // With 1 s trimmed from the start of a 10 s file, the file begins at -1 and ends at 9. The
    // Blort at -2 still sets the start.
    extent = dropExtent (t, 4.0, 1.0, 10.0);
    EXPECT_EQ (extent, (TimeSpan { -2.0, 9.0 })) << "the untrimmed vocal file from -1 to 9";
    // A negative length is not clamped here: the range stretches back from 0 to -3. viewExtent
    // below treats such a length as 0.
    EXPECT_EQ (dropExtent ({}, -3.0, 0.0, 0.0), (TimeSpan { -3.0, 0.0 }));

    TimeSpan range { 0.0, 1.0 };
    extendTimeRange (range, notANumber, -infinity);
    EXPECT_EQ (range, (TimeSpan { 0.0, 1.0 })) << "values that are not finite are left out";
    // The two times may come in either order, since each one can widen the range at both ends.
    extendTimeRange (range, 3.0, -0.5);
    EXPECT_EQ (range, (TimeSpan { -0.5, 3.0 }));

    // The margin is 0.3 of the vocal's length on both sides: 1.2 s for 4 s and 3 s for 10 s. For 2
    // s it would be 0.6 s, so the 1 s minimum applies.
    expectSpan (viewExtent ({}, 4.0), -1.2, 5.2);
    expectSpan (viewExtent ({}, 10.0), -3.0, 13.0);
    expectSpan (viewExtent ({}, 2.0), -1.0, 3.0); // at least 1 s of margin
    // A length that is not a number, or is negative, counts as 0 and leaves just the 1 s margins.
    expectSpan (viewExtent ({}, notANumber), -1.0, 1.0);
    expectSpan (viewExtent ({}, -5.0), -1.0, 1.0);
    t.sounds.push_back (blort (20.0, 25.0));
    // The margin belongs to the vocal alone. The blocks widen the view to exactly -2 and 25, with
    // nothing added around them.
    expectSpan (viewExtent (t, 4.0), -2.0, 25.0);
}

TEST (TimelineGeometry, LaneHeights)
{
    const LaneHighlight none;
    {
        SCOPED_TRACE ("no rows in 300 px: the spare 128 px shared out");
        // The smallest lanes take 36 + 64 + 36 + 36 = 172 px, so 128 px are spare. The four shares
        // 0.2, 0.22, 0.38 and 0.2 add up to 1, and the lanes therefore fill the height.
        const auto h = stripLaneHeights (0, 0, 0, 300.0f, 0.0f, none);
        EXPECT_FLOAT_EQ (h.blorts, 36.0f + 0.2f * 128.0f);
        EXPECT_FLOAT_EQ (h.vocal, 64.0f + 0.22f * 128.0f);
        EXPECT_FLOAT_EQ (h.zorpContent, 36.0f + 0.38f * 128.0f);
        EXPECT_FLOAT_EQ (h.under, 36.0f + 0.2f * 128.0f);
        EXPECT_FLOAT_EQ (h.zorpVisible, h.zorpContent);
    }
    {
        SCOPED_TRACE ("too little room: ZORP keeps 52 px, BLORTS and UNDER shrink");
        // Four ZORP rows of 26 px make 104 px of content, of which 52 px stay visible. After the
        // vocal's 64 px, 200 - 64 - 52 = 84 px remain, so BLORTS and UNDER get 42 px each instead
        // of the 90 px their three rows ask for.
        const auto h = stripLaneHeights (3, 4, 3, 200.0f, 0.0f, none);
        EXPECT_FLOAT_EQ (h.zorpContent, 104.0f);
        EXPECT_FLOAT_EQ (h.blorts, 42.0f);
        EXPECT_FLOAT_EQ (h.under, 42.0f);
        EXPECT_FLOAT_EQ (h.vocal, 64.0f);
        EXPECT_FLOAT_EQ (h.zorpVisible, 52.0f);
    }
    {
        SCOPED_TRACE ("a ZORP lane shorter than 52 px keeps all of it");
        // One row needs 26 px, but a lane is at least 36 px high. That is below 52, so it is shown
        // whole, and the other two lanes share the remaining 50 px.
        const auto h = stripLaneHeights (3, 1, 3, 150.0f, 0.0f, none);
        EXPECT_FLOAT_EQ (h.zorpContent, 36.0f);
        EXPECT_FLOAT_EQ (h.blorts + h.under, 150.0f - 64.0f - 36.0f);
        EXPECT_FLOAT_EQ (h.zorpVisible, 36.0f);
    }
    for (const float available : { 50.0f, 1.0f, 0.001f })
    {
        SCOPED_TRACE (available);
        // The vocal's 64 px alone exceed these heights, so there is nothing left to scale BLORTS
        // and UNDER into. They keep 3 * 30 = 90 px, and the visible ZORP part must still not turn
        // negative.
        const auto h = stripLaneHeights (3, 4, 3, available, 0.0f, none);
        EXPECT_GE (h.zorpVisible, 0.0f);
        EXPECT_LE (h.zorpVisible, h.zorpContent);
        EXPECT_FLOAT_EQ (h.blorts, 90.0f) << "no room to share: nothing is scaled";
    }
    {
        SCOPED_TRACE ("the open vocal chapter gives up its height first, down to 64 px");
        // The other three lanes need 3 * 36 = 108 px, which leaves the vocal 92 of the 200 px.
        auto h = stripLaneHeights (0, 0, 0, 200.0f, openVocalLanePixels, none);
        EXPECT_FLOAT_EQ (h.vocal, 92.0f);
        EXPECT_FLOAT_EQ (h.blorts + h.vocal + h.zorpContent + h.under, 200.0f);
        // Here 42 px would be left for the vocal, so it stops at 64. Then BLORTS and UNDER shrink
        // to (150 - 64 - 36) / 2 = 25 px each.
        h = stripLaneHeights (0, 0, 0, 150.0f, openVocalLanePixels, none);
        EXPECT_FLOAT_EQ (h.vocal, 64.0f);
        EXPECT_FLOAT_EQ (h.blorts, 25.0f);
        EXPECT_FLOAT_EQ (h.zorpVisible, 36.0f);
        // With room enough, the open lane starts from 170 px. The minimum total is then 170 + 108
        // = 278 px, and the vocal takes its usual 0.22 of the rest.
        h = stripLaneHeights (0, 0, 0, 600.0f, openVocalLanePixels, none);
        EXPECT_FLOAT_EQ (h.vocal, 170.0f + 0.22f * (600.0f - 278.0f));
    }
    {
        SCOPED_TRACE ("a highlighted ZORP row: the lane grows by 1.5 rows and takes 0.8 of the spare");
        const LaneHighlight zorpRow { StripLane::zorp, true };
        // The three rows count as 4.5, or 117 px, so the spare is 600 - 253 = 347 px. ZORP takes
        // 0.8 of it, and the other lanes split the remaining 0.2 by their usual shares 0.2, 0.22
        // and 0.2, whose sum is 0.62. BLORTS thus gets about 22.4 px more.
        const auto h = stripLaneHeights (1, 3, 1, 600.0f, 0.0f, zorpRow);
        const float spare = 600.0f - (36.0f + 64.0f + 4.5f * 26.0f + 36.0f);
        EXPECT_FLOAT_EQ (h.zorpContent, 4.5f * 26.0f + 0.8f * spare);
        EXPECT_NEAR (h.blorts, 36.0f + spare * 0.2f * 0.2f / 0.62f, 1e-3f);
        EXPECT_NEAR (h.blorts + h.vocal + h.zorpContent + h.under, 600.0f, 1e-3f);
    }
    {
        SCOPED_TRACE ("no spare height to share: nothing beyond the rows");
        // A height that is not a number counts as no spare, so two rows give 2 * 30 and 2 * 26 px.
        // A vocal minimum that is not a number falls back to 64.
        const auto h = stripLaneHeights (2, 2, 2, notANumber, 0.0f, none);
        EXPECT_FLOAT_EQ (h.blorts, 60.0f);
        EXPECT_FLOAT_EQ (h.zorpContent, 52.0f);
        EXPECT_FLOAT_EQ (h.zorpVisible, 52.0f);
        EXPECT_FLOAT_EQ (stripLaneHeights (0, 0, 0, -10.0f, notANumberF, none).vocal, 64.0f);
    }

    // A lane grows by 1.5 rows if the highlight names that lane, its flag is set and there are at
    // least two rows: 3.5 * 30 = 105 for two. A single row stays at the 36 px minimum, and a
    // negative row count works like 0.
    const struct
    {
        LaneHighlight highlight;
        StripLane lane;
        int rows;
        float height;
    } rowCases[] = {
        { none, StripLane::blorts, 0, 36.0f },
        { none, StripLane::blorts, -4, 36.0f },
        { none, StripLane::blorts, 3, 90.0f },
        { { StripLane::blorts, true }, StripLane::blorts, 1, 36.0f },
        { { StripLane::blorts, true }, StripLane::blorts, 2, 105.0f },
        { { StripLane::under, true }, StripLane::blorts, 2, 60.0f },
        { { StripLane::blorts, false }, StripLane::blorts, 2, 60.0f },
    };
    for (const auto& k : rowCases)
        EXPECT_FLOAT_EQ (laneRowsHeight (k.highlight, k.lane, k.rows, blortRowPixels), k.height) << k.rows;
}

TEST (TimelineGeometry, RowEdgesAndRowAt)
{
    // The highlighted row weighs 2.5 and the others 1, so 90 px are split into 4.5 parts of 20 px:
    // 20, 50 and 20. This matches the 1.5 extra rows in the lane's height. An index outside the
    // rows, such as -1 or 3, gives equal rows.
    expectEdges (rowEdges (3, 1, 90.0f), { 0.0f, 20.0f, 70.0f, 90.0f });
    expectEdges (rowEdges (3, -1, 90.0f), { 0.0f, 30.0f, 60.0f, 90.0f });
    expectEdges (rowEdges (3, 3, 90.0f), { 0.0f, 30.0f, 60.0f, 90.0f });
    expectEdges (rowEdges (1, 0, 60.0f), { 0.0f, 60.0f }); // one row: no highlight
    // Zero or fewer rows still give one row over the full height, so there are two edges to work
    // with.
    expectEdges (rowEdges (0, 0, 40.0f), { 0.0f, 40.0f });
    expectEdges (rowEdges (-2, 0, 40.0f), { 0.0f, 40.0f });
    // Compared exactly, because adding up seven rounded row heights could miss 100 by a little and
    // leave a gap at the bottom of the lane.
    const auto seven = rowEdges (7, 6, 100.0f);
    EXPECT_EQ (seven.back(), 100.0f) << "exactly the height";

    const auto edges = rowEdges (3, 1, 90.0f);
    const struct
    {
        float y;
        int row;
    } cases[] = { { -5.0f, 0 }, { 0.0f, 0 }, { 19.9f, 0 }, { 20.0f, 1 }, { 69.0f, 1 }, { 70.0f, 2 }, { 90.0f, 2 }, { 500.0f, 2 } };
    // An edge belongs to the row below it, so 20 is in row 1 while 19.9 is in row 0. Positions
    // above or below the lane go to the first or last row.
    for (const auto& k : cases)
        EXPECT_EQ (rowAt (edges, k.y), k.row) << k.y;
    // A position that is not a number lands in the last row, and too few edges to form a row give
    // 0.
    EXPECT_EQ (rowAt (edges, notANumberF), 2);
    EXPECT_EQ (rowAt ({}, 10.0f), 0);
    EXPECT_EQ (rowAt ({ 0.0f }, 10.0f), 0);
}

TEST (TimelineGeometry, PackingIntoRows)
{
    // Spans are placed as if taken by start time, each in the lowest row that is free by then, and
    // the rows come back in input order. In the third case 0 to 1 takes row 0, 0.5 to 2 takes row
    // 1, and 1 to 3 returns to row 0, which ended at 1. A start that is not a number must not
    // upset the other spans.
    const struct
    {
        const char* what;
        std::vector<TimeSpan> spans;
        std::vector<int> rows;
    } cases[] = {
        { "touching spans share a row", { { 0, 1 }, { 1, 2 } }, { 0, 0 } },
        { "overlaps take new rows, a later span goes back", { { 0, 1 }, { 0.5, 2 }, { 1, 3 } }, { 0, 1, 0 } },
        { "rows in input order", { { 1, 3 }, { 0, 1 }, { 0.5, 2 } }, { 0, 0, 1 } },
        { "equal starts keep their order", { { 0, 2 }, { 0, 1 } }, { 0, 1 } },
        { "three deep", { { 0, 5 }, { 1, 5 }, { 2, 5 }, { 5, 6 } }, { 0, 1, 2, 0 } },
        { "nothing", {}, {} },
        { "a span that is not a number", { { notANumber, 1 }, { 0, 1 } }, { 0, 1 } },
    };
    for (const auto& k : cases)
        EXPECT_EQ (packIntoRows (k.spans), k.rows) << k.what;
}

TEST (TimelineGeometry, SnapCandidatesAndTheNearestOne)
{
    pk::drop::Treatment t;
    t.effects.push_back (zorp (0.0, 2.0, true));
    t.effects.push_back (zorp (1.0, 2.0, false));
    t.sounds.push_back (blort (0.5, 1.5));
    t.sounds.push_back (blort (6.0, 7.0));
    // The vocal's 0 and 4 come first, then the Zorps, then the Blorts. The spanning Zorp gives 0
    // and 4 rather than its stored 2, and duplicates stay in. The indices -1 leave nothing out.
    EXPECT_EQ (snapTimes (t, 4.0, -1, -1), (std::vector<double> { 0, 4, 0, 4, 1, 2, 0.5, 1.5, 6, 7 }));
    // Leaves out Zorp 1 and Blort 0, so that a dragged block does not snap to its own old edges.
    EXPECT_EQ (snapTimes (t, 4.0, 1, 0), (std::vector<double> { 0, 4, 0, 4, 6, 7 }));

    // 1.0 is 0.25 away from both 0.75 and 1.25, which makes the tie exact. The two candidates that
    // are not finite must not win or hide the others.
    const std::vector<double> candidates { 0.75, 1.25, 3.0, notANumber, infinity };
    EXPECT_DOUBLE_EQ (snapToNearestTime (1.0, candidates, 0.5), 1.25) << "a tie goes to the later";
    EXPECT_DOUBLE_EQ (snapToNearestTime (1.1, candidates, 0.5), 1.25);
    EXPECT_DOUBLE_EQ (snapToNearestTime (0.9, candidates, 0.5), 0.75);
    EXPECT_DOUBLE_EQ (snapToNearestTime (2.0, candidates, 0.5), 2.0) << "none within the tolerance";
    EXPECT_DOUBLE_EQ (snapToNearestTime (2.5, candidates, 0.5), 3.0) << "exactly at the tolerance";
    // A time that is not a number is handed back as it is, and a negative tolerance turns snapping
    // off.
    EXPECT_TRUE (std::isnan (snapToNearestTime (notANumber, candidates, 0.5)));
    EXPECT_DOUBLE_EQ (snapToNearestTime (1.0, candidates, -1.0), 1.0);
}

TEST (TimelineGeometry, DraggingSpans)
{
    // Moving 1 to 2 by 0.48 gives 1.48 to 2.48. The end is 0.02 from 2.5, so both ends shift by
    // 0.02 and the length stays 1 s. When both ends have a candidate in reach, the smaller
    // distance wins: 0.0625 at the end beats 0.125 at the start. An edge drag leaves the other
    // edge alone and keeps at least 0.01 s between them. Times stay within -3600 to 3600, and a
    // move stopped there keeps its length.
    const struct
    {
        const char* what;
        TimeSpan initial;
        DragPart part;
        double delta;
        std::vector<double> candidates;
        double tolerance;
        TimeSpan result;
    } cases[] = {
        { "a move snaps its end when only the end comes near", { 1, 2 }, DragPart::move, 0.48, { 0, 4, 2.5 }, 0.05, { 1.5, 2.5 } },
        { "a move snaps its start", { 1, 2 }, DragPart::move, 0.48, { 1.5 }, 0.05, { 1.5, 2.5 } },
        { "both ends equally near: the start snaps", { 1, 2 }, DragPart::move, 0.5, { 1.625, 2.375 }, 0.25, { 1.625, 2.625 } },
        { "the nearer end snaps", { 1, 2 }, DragPart::move, 0.5, { 1.625, 2.5625 }, 0.25, { 1.5625, 2.5625 } },
        { "nothing near", { 1, 2 }, DragPart::move, 0.5, { 10 }, 0.25, { 1.5, 2.5 } },
        { "a move stops at the timeline's end", { 3599, 3600 }, DragPart::move, 100, {}, 0.1, { 3599, 3600 } },
        { "and at its start", { -3600, -3590 }, DragPart::move, -5, {}, 0.1, { -3600, -3590 } },
        { "a reversed span moves 0.01 s long", { 2, 1 }, DragPart::move, 1, {}, 0.1, { 3, 3.01 } },
        { "a delta that is not finite counts as 0", { 1, 2 }, DragPart::move, notANumber, {}, 0.1, { 1, 2 } },
        { "an infinite delta too", { 1, 2 }, DragPart::startEdge, -infinity, {}, 0.1, { 1, 2 } },
        { "a start edge past the end stops 0.01 s before it", { 1, 2 }, DragPart::startEdge, 5, {}, 0.1, { 1.99, 2 } },
        { "a start edge snaps", { 1, 2 }, DragPart::startEdge, -0.45, { 0.5 }, 0.1, { 0.5, 2 } },
        { "an end edge past the start stops 0.01 s after it", { 1, 2 }, DragPart::endEdge, -5, {}, 0.1, { 1, 1.01 } },
        { "an end edge snaps", { 1, 2 }, DragPart::endEdge, 1.95, { 4 }, 0.1, { 1, 4 } },
        { "an end edge stops at 3600", { 1, 2 }, DragPart::endEdge, 1e9, {}, 0.1, { 1, 3600 } },
    };
    for (const auto& k : cases)
    {
        const auto r = dragSpanWithSnap (k.initial, k.part, k.delta, k.candidates, k.tolerance);
        EXPECT_NEAR (r.start, k.result.start, 1e-9) << k.what;
        EXPECT_NEAR (r.end, k.result.end, 1e-9) << k.what;
    }
}

TEST (TimelineGeometry, TheEnabledBlortsSpan)
{
    // With no enabled Blort, any is false. The disabled one from 5 to 9 must not stretch the
    // result, although dropExtent does count such blocks.
    pk::drop::Treatment t;
    EXPECT_FALSE (enabledBlortsSpan (t).any);
    t.sounds.push_back (blort (5.0, 9.0, false));
    EXPECT_FALSE (enabledBlortsSpan (t).any);
    t.sounds.push_back (blort (1.0, 2.0));
    t.sounds.push_back (blort (-1.0, 1.5));
    // The result runs from the earliest start to the latest end, which here come from different
    // Blorts.
    const auto span = enabledBlortsSpan (t);
    EXPECT_TRUE (span.any);
    EXPECT_DOUBLE_EQ (span.start, -1.0);
    EXPECT_DOUBLE_EQ (span.end, 2.0);
}

TEST (TimelineGeometry, WaveformColumns)
{
    // The left channel rises while the right one falls, so a column that merges both takes its max
    // from the left and its min from the right: at sample 40 that is 0.4 and -0.2.
    std::vector<float> left (100), right (100);
    for (int i = 0; i < 100; ++i)
    {
        left[(size_t) i] = 0.01f * (float) i;
        right[(size_t) i] = -0.005f * (float) i;
    }
    const float* both[] = { left.data(), right.data() };
    auto columns = waveformColumns (both, 2, 100);
    ASSERT_EQ (columns.size(), 100u) << "one column per sample";
    EXPECT_FLOAT_EQ (columns[0].min, 0.0f);
    EXPECT_FLOAT_EQ (columns[0].max, 0.0f);
    EXPECT_FLOAT_EQ (columns[40].max, 0.4f);
    EXPECT_FLOAT_EQ (columns[40].min, -0.2f);

    // More samples than columns, so each column covers several. The marks on the first and last
    // samples must land in the outer columns and nowhere else, which shows that no sample at
    // either end is dropped.
    std::vector<float> silent (50000, 0.0f);
    silent[49999] = 0.75f;
    silent[0] = -0.5f;
    const float* one[] = { silent.data() };
    columns = waveformColumns (one, 1, 50000);
    ASSERT_EQ (columns.size(), (size_t) maxWaveColumns);
    EXPECT_FLOAT_EQ (columns.front().min, -0.5f);
    EXPECT_FLOAT_EQ (columns.back().max, 0.75f) << "the last sample is in the last column";
    for (size_t i = 1; i + 1 < columns.size(); ++i)
        ASSERT_TRUE (columns[i].min == 0.0f && columns[i].max == 0.0f) << i;

    // Each column starts from 0, so samples that are all positive still have a min of 0. The
    // second channel is a null pointer and is skipped, although the count says 2.
    std::vector<float> allPositive (3, 0.5f);
    allPositive[1] = std::numeric_limits<float>::quiet_NaN();
    const float* positive[] = { allPositive.data(), nullptr };
    columns = waveformColumns (positive, 2, 3);
    ASSERT_EQ (columns.size(), 3u);
    EXPECT_FLOAT_EQ (columns[0].min, 0.0f) << "min <= 0 <= max always";
    EXPECT_FLOAT_EQ (columns[0].max, 0.5f);
    EXPECT_FLOAT_EQ (columns[1].max, 0.0f) << "a NaN sample is left out";

    // No channel array, no channels or no samples: each gives an empty list rather than silent
    // columns.
    EXPECT_TRUE (waveformColumns (nullptr, 2, 100).empty());
    EXPECT_TRUE (waveformColumns (both, 0, 100).empty());
    EXPECT_TRUE (waveformColumns (both, 2, 0).empty());
}
