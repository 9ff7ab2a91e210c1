// The drop strip's geometry, view, zoom, wheel, layout and playhead timer.

#include "StripFixture.h"

#include <cmath>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::ZorpKind;

struct StripView : StripFixture
{
    /** The time under the middle of the lane area. */
    double middleTime() { return strip->xToTime (96.0 + strip->laneWidth() / 2.0); }

    // Calls the handler directly, so its effect is there on return without a message loop. A
    // failed ASSERT leaves this helper but not the calling test, and needs a void return type.
    void click (const juce::String& buttonId)
    {
        auto* button = dynamic_cast<juce::Button*> (strip->findChildWithID (buttonId));
        ASSERT_NE (button, nullptr) << buttonId;
        ASSERT_TRUE (button->onClick != nullptr);
        button->onClick();
    }
};

// All Zorps get the same range, so they overlap and cannot share a row; the count thus sets how
// full the lane becomes.
pk::drop::Treatment withZorps (int count, double start = 0.5, double end = 2.0)
{
    auto t = emptyTreatment();
    for (int i = 0; i < count; ++i)
        t.effects.push_back (zorpAt (ZorpKind::crush, start, end));
    return t;
}
} // namespace

//==============================================================================
// Geometry and members

TEST_F (StripView, TheZoomButtonsSitAtTheRightOfTheTitleRowAndTakeNoFocus)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    struct ButtonCase
    {
        const char* id;
        const char* text;
        const char* title;
        const char* tooltip;
        juce::Rectangle<int> bounds;
    };
    // The row is anchored at the right: 1564 + 64 = 1628 leaves 12 px of the 1640, and the gaps
    // between the buttons are 6 px, for example 1512 + 46 = 1558 up to 1564.
    const ButtonCase cases[] = {
        { "zoomOut", "-", "Zoom out", "Zoom out", { 1460, 3, 46, 34 } },
        { "zoomIn", "+", "Zoom in", "Zoom in", { 1512, 3, 46, 34 } },
        { "zoomFit", "FIT", "Zoom to the phrase", "Fit the phrase with room before and after", { 1564, 3, 64, 34 } },
    };
    for (const auto& c : cases)
    {
        auto* button = dynamic_cast<Plonkwerk::UI::InkButton*> (s.findChildWithID (c.id));
        ASSERT_NE (button, nullptr) << c.id;
        EXPECT_EQ (button->getButtonText(), c.text);
        EXPECT_EQ (button->getTitle(), c.title);
        EXPECT_EQ (button->getTooltip(), c.tooltip);
        EXPECT_EQ (button->getBounds(), c.bounds);
        EXPECT_EQ (button->getStyle(), 0);
        EXPECT_FLOAT_EQ (button->getTextHeight(), 22.0f);
        EXPECT_FALSE (button->getWantsKeyboardFocus());
        EXPECT_TRUE (button->isVisible());
    }
    EXPECT_TRUE (s.isOpaque());
    EXPECT_FALSE (s.getHoverCaption().isVisible());
    // Both start as true so that a false can only come from the call. A caption that took the
    // mouse would draw events away from the strip beneath it.
    bool clicks = true, childClicks = true;
    s.getHoverCaption().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (s.isTimerRunning());
    // In milliseconds, about 30 ticks a second.
    EXPECT_EQ (s.getTimerInterval(), 33);
}

TEST_F (StripView, LanesStackUnderTheRulerAndANarrowStripKeepsALaneWidthOfOne)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    // The label column takes 96 px and the right margin 12 px: 1640 - 108 = 1532. The lower margin
    // is 14 px: 372 - 14 = 358.
    EXPECT_FLOAT_EQ (s.laneWidth(), 1532.0f);
    EXPECT_FLOAT_EQ (s.laneBottom(), 358.0f);

    // 0 rows everywhere, 296 px: spare 124 shared 0.2, 0.22, 0.38, 0.2.
    const auto h = s.getLaneHeights();
    // Each lane gets its least height and a share of the spare room: 36 + 24.8 = 60.8 px for the
    // Blorts, 64 + 27.28 = 91.28 px for the vocal.
    EXPECT_FLOAT_EQ (h.blorts, 36.0f + 0.2f * 124.0f);
    EXPECT_FLOAT_EQ (h.vocal, 64.0f + 0.22f * 124.0f);
    EXPECT_FLOAT_EQ (s.vocalLaneY(), 62.0f + h.blorts);
    EXPECT_FLOAT_EQ (s.zorpLaneY(), 62.0f + h.blorts + h.vocal);
    EXPECT_FLOAT_EQ (s.underLaneY(), s.zorpLaneY() + h.zorpVisible);
    // A height outside the lanes goes to the nearest one, so laneAt has an answer for any y tested
    // here. A shared edge belongs to the lower lane.
    EXPECT_EQ (s.laneAt (0.0f), StripLane::blorts);
    EXPECT_EQ (s.laneAt (s.vocalLaneY()), StripLane::vocal);
    EXPECT_EQ (s.laneAt (s.zorpLaneY() - 0.01f), StripLane::vocal);
    EXPECT_EQ (s.laneAt (s.zorpLaneY()), StripLane::zorp);
    EXPECT_EQ (s.laneAt (s.underLaneY()), StripLane::under);
    EXPECT_EQ (s.laneAt (5000.0f), StripLane::under);
    // The left and top edges are inside and the bottom edge is outside. The area starts at y = 58,
    // 4 px above the first lane at 62.
    EXPECT_TRUE (s.isInsideLanes ({ 96.0f, 58.0f }));
    EXPECT_FALSE (s.isInsideLanes ({ 95.9f, 100.0f }));
    EXPECT_FALSE (s.isInsideLanes ({ 500.0f, 358.0f }));

    // 108 px leaves exactly nothing for the lanes and the others less than nothing. The least
    // width of 1 keeps scales and positions finite where a width of 0 or below would upset the
    // divisions.
    for (const int width : { 107, 108, 50, 0 })
    {
        SCOPED_TRACE (width);
        auto& narrow = stripOn (withZorps (2), width, 372);
        EXPECT_FLOAT_EQ (narrow.laneWidth(), 1.0f);
        EXPECT_TRUE (std::isfinite (narrow.getPixelsPerSecond()));
        EXPECT_DOUBLE_EQ (narrow.getPixelsPerSecond(), 20.0) << "the fit's least scale";
        EXPECT_TRUE (std::isfinite (narrow.getViewStart()));
        for (const auto& block : narrow.getPlacedBlocks())
            EXPECT_TRUE (std::isfinite (block.bounds.getX()) && std::isfinite (block.bounds.getWidth()));
        paintStrip();
    }
}

TEST_F (StripView, TheVocalChapterGivesTheVocalLaneItsRoomAndTheHighlight)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    EXPECT_FALSE (s.getLaneHighlight().active);
    s.setVocalChapterOpen (true);
    EXPECT_TRUE (s.isVocalChapterOpen());
    EXPECT_TRUE (s.getLaneHighlight().active);
    EXPECT_EQ (s.getLaneHighlight().lane, StripLane::vocal);
    // Closed, the lane is about 91 px high at this size, so 170 px clearly comes from the open
    // chapter.
    EXPECT_GE (s.getLaneHeights().vocal, 170.0f);
    s.setVocalChapterOpen (false);
    EXPECT_FALSE (s.getLaneHighlight().active);
    EXPECT_LT (s.getLaneHeights().vocal, 170.0f);
}

TEST_F (StripView, TheLayoutPlacesZorpsFirstAndAZeroLengthZorpTenPixelsWide)
{
    auto t = withZorps (1, 1.0, 1.0); // kept 0.01 s long by the sanitiser
    // Its own range is empty, but the flag for spanning the vocal wins, so it is laid out from 0
    // to 3 s and not at the least width.
    t.effects.push_back (zorpAt (ZorpKind::pitch, 0.0, 0.0, true));
    t.sounds.push_back (blortAt (BlortKind::whoosh, 0.0, 1.0));
    t.sounds.back().lane = BlortLane::over;
    // Overlaps the whoosh from 0.5 to 1.0 s in the same lane, which forces a second row.
    t.sounds.push_back (blortAt (BlortKind::impact, 0.5, 1.5));
    t.sounds.back().lane = BlortLane::over;
    auto& s = stripOn (t);

    // The list holds Zorps before Blorts, each in the order of their index. Rows are a separate
    // matter: the Zorp at index 1 lies above the one at index 0.
    const auto& placed = s.getPlacedBlocks();
    ASSERT_EQ (placed.size(), 4u);
    EXPECT_EQ (placed[0].selection, Selection::zorp (0));
    EXPECT_EQ (placed[1].selection, Selection::zorp (1));
    EXPECT_EQ (placed[2].selection, Selection::blort (0));
    EXPECT_EQ (placed[3].selection, Selection::blort (1));

    EXPECT_FLOAT_EQ (placed[0].bounds.getWidth(), 10.0f) << "0.01 s at 100 px/s is 1 px, laid out 10 px";
    EXPECT_FLOAT_EQ (placed[1].bounds.getX(), s.timeToX (0.0)) << "a Zorp spanning the vocal lies over [0, L]";
    EXPECT_FLOAT_EQ (placed[1].bounds.getRight(), s.timeToX (3.0));
    EXPECT_LT (placed[1].bounds.getY(), placed[0].bounds.getY()) << "the pitch Zorp is processed first: row 0";
    EXPECT_EQ (placed[0].lane, StripLane::zorp);

    // Overlapping Blorts of one lane take two rows.
    EXPECT_EQ (placed[2].lane, StripLane::blorts);
    EXPECT_LT (placed[2].bounds.getY(), placed[3].bounds.getY());
    // The inset is 14 % of the row height, held between 2 and 5 px: a row of 30 px gives 4.2 px.
    const float inset = juce::jlimit (2.0f, 5.0f, 0.14f * placed[2].rowHeight);
    EXPECT_FLOAT_EQ (placed[2].bounds.getY(), placed[2].rowBounds.getY() + inset);
    EXPECT_FLOAT_EQ (placed[2].rowBounds.getX(), placed[2].bounds.getX());

    // Eight times 100 px/s is just the highest scale, so even there the short Zorp stays below 10
    // px and needs the least width.
    s.zoomAround (8.0, 96.0f);
    EXPECT_FLOAT_EQ (s.getPlacedBlocks()[0].bounds.getWidth(), 10.0f) << "8 px at 800 px/s, still 10";
}

TEST_F (StripView, AnOverfullZorpLaneKeepsItsShareAndItsScrollStaysWithinTheOverflow)
{
    auto& s = stripOn (withZorps (8), 658, 240);
    const auto h = s.getLaneHeights();
    // The visible part may shrink to 52 px but no further, unless the rows themselves need less.
    EXPECT_GE (h.zorpVisible, std::min (h.zorpContent, 52.0f));
    EXPECT_GT (s.zorpScrollRange(), 0.0f);
    EXPECT_FLOAT_EQ (s.zorpScrollRange(), h.zorpContent - h.zorpVisible);

    // One notch down scrolls 48 px; many notches stop at the overflow; back up stops at 0.
    const juce::Point<float> overZorps { 300.0f, s.zorpLaneY() + 5.0f };
    wheel (overZorps, 0.0f, -notch);
    EXPECT_FLOAT_EQ (s.getZorpScroll(), std::min (48.0f, s.zorpScrollRange()));
    // Far more than the overflow, so the limit is what gets tested and not the step.
    wheel (overZorps, 0.0f, -50.0f * notch);
    EXPECT_FLOAT_EQ (s.getZorpScroll(), s.zorpScrollRange());
    wheel (overZorps, 0.0f, 50.0f * notch);
    EXPECT_FLOAT_EQ (s.getZorpScroll(), 0.0f);

    // The rows move with the scroll.
    const float top = s.getPlacedBlocks()[0].rowBounds.getY();
    // Half a notch is 24 px, half of the 48 px step; scrolling down moves the rows up by as much.
    wheel (overZorps, 0.0f, -notch * 0.5f);
    EXPECT_FLOAT_EQ (s.getPlacedBlocks()[0].rowBounds.getY(), top - 24.0f);

    // When the Zorps go, the scroll is clamped at the next layout.
    edit().clearEffects();
    EXPECT_FLOAT_EQ (s.getZorpScroll(), 0.0f);
}

//==============================================================================
// Zoom

TEST_F (StripView, FiveZoomsInStopAtEightHundredAndTheMiddleStays)
{
    auto& s = stripOn (emptyTreatment());
    ASSERT_DOUBLE_EQ (s.getPixelsPerSecond(), 100.0);
    // Taken before the first click and compared after each one, so small drifts cannot add up
    // unnoticed.
    const double middle = middleTime();

    // A click multiplies by 1.5625, which is 1.25 squared or two wheel notches. The fifth would
    // give about 931 px/s and is cut to 800; the middle stays even then, so the view must be
    // placed with the scale after the cut.
    const double expected[] = { 156.25, 244.140625, 381.4697265625, 596.0464477539062, 800.0 };
    for (const double scale : expected)
    {
        click ("zoomIn");
        EXPECT_NEAR (s.getPixelsPerSecond(), scale, 1e-9);
        EXPECT_NEAR (middleTime(), middle, 1e-9);
    }
    click ("zoomIn");
    EXPECT_DOUBLE_EQ (s.getPixelsPerSecond(), 800.0);
    EXPECT_FALSE (s.isAutoFit());
    EXPECT_TRUE (s.isManualZoom());
}

TEST_F (StripView, ZoomsOutStopAtTwentyAndTheMiddleStays)
{
    auto t = emptyTreatment();
    // The late Blort stretches the content, so the zoomed-out view still lies inside it.
    t.sounds.push_back (blortAt (BlortKind::reese, 40.0, 60.0));
    auto& s = stripOn (t);
    ASSERT_DOUBLE_EQ (s.getPixelsPerSecond(), 20.0) << "62 s do not fit 550 px above 20 px/s";

    // 100 px/s with 23.75 s kept under x = 596.
    s.zoomAround (5.0, 596.0f);
    ASSERT_DOUBLE_EQ (s.getPixelsPerSecond(), 100.0);
    ASSERT_NEAR (s.xToTime (596.0), 23.75, 1e-9);
    // The middle is 21.5 s. At 20 px/s the view reaches 13.75 s to either side, from 7.75 to 35.25
    // s, so the content's ends do not push it away.
    const double middle = middleTime();

    // Each click divides by 1.5625. The fourth would give about 16.8 px/s and is held at 20, and
    // the fifth changes nothing.
    const double expected[] = { 64.0, 40.96, 26.2144, 20.0, 20.0 };
    for (const double scale : expected)
    {
        click ("zoomOut");
        EXPECT_NEAR (s.getPixelsPerSecond(), scale, 1e-9);
        EXPECT_NEAR (middleTime(), middle, 1e-9);
    }
}

TEST_F (StripView, CtrlWheelZoomsOnePointTwoFiveANotchAndAtMostFourNotchesAtOnce)
{
    auto& s = stripOn (emptyTreatment());
    const juce::Point<float> at { 400.0f, 150.0f };
    const double timeAt = s.xToTime (at.x);

    wheel (at, 0.0f, notch, ctrlKey);
    EXPECT_NEAR (s.getPixelsPerSecond(), 125.0, 1e-9) << "one notch of this platform's wheel";
    EXPECT_NEAR (s.xToTime (at.x), timeAt, 1e-9) << "the time under the pointer stays";

    wheel (at, 0.0f, -notch, ctrlKey);
    EXPECT_NEAR (s.getPixelsPerSecond(), 100.0, 1e-9);

    // Four notches give 1.25^4, about 2.44, so the scale ends near 244 px/s. The limit holds in
    // both directions, which is why ten notches back land on 100 again.
    wheel (at, 0.0f, 10.0f * notch, ctrlKey);
    EXPECT_NEAR (s.getPixelsPerSecond(), 100.0 * std::pow (1.25, 4.0), 1e-9) << "ten steps at once zoom by 1.25^4 only";
    wheel (at, 0.0f, -10.0f * notch, ctrlKey);
    EXPECT_NEAR (s.getPixelsPerSecond(), 100.0, 1e-9);

    // The exponent is the fraction of a notch, so wheels with fine steps zoom smoothly: 1.25^0.5
    // is about 1.118.
    wheel (at, 0.0f, 0.5f * notch, ctrlKey);
    EXPECT_NEAR (s.getPixelsPerSecond(), 100.0 * std::sqrt (1.25), 1e-9) << "half a notch zooms half as far";
    const double before = s.getPixelsPerSecond();
    wheel (at, 3.0f * notch, 0.0f, ctrlKey);
    EXPECT_DOUBLE_EQ (s.getPixelsPerSecond(), before) << "a sideways wheel with Ctrl zooms nothing";
}

TEST_F (StripView, AWheelWithoutZorpsToScrollMovesTheViewSideways)
{
    auto& s = stripOn (emptyTreatment());
    // Zooms around the lane's middle, 96 + 275 = 371, to 400 px/s. The view then shows 1.375 s and
    // has room to move either way.
    s.zoomAround (4.0, 371.0f);
    const double scale = s.getPixelsPerSecond();
    const double start = s.getViewStart();
    // That is about 128.9 px, or 0.32 s at 400 px/s. The step is fixed in pixels, so it covers
    // less time the closer the zoom.
    const double stepSeconds = 550.0 * 0.5 * 0.46875 / scale; // one notch: the Windows share of the lane

    wheel ({ 300.0f, 100.0f }, 0.0f, -notch);
    EXPECT_NEAR (s.getViewStart(), start + stepSeconds, 1e-9);
    wheel ({ 300.0f, 100.0f }, notch, 0.0f);
    EXPECT_NEAR (s.getViewStart(), start, 1e-9) << "a sideways wheel moves the other way round";
    wheel ({ 300.0f, 100.0f }, 0.0f, -notch, shiftKey);
    EXPECT_NEAR (s.getViewStart(), start + stepSeconds, 1e-9);
    EXPECT_FALSE (s.isAutoFit());

    // The last start allowed is the content's end less the time the 550 px show.
    wheel ({ 300.0f, 100.0f }, 0.0f, -1000.0f * notch);
    const auto content = s.contentRange();
    EXPECT_NEAR (s.getViewStart(), content.end - 550.0 / scale, 1e-9) << "the view stops at the content's end";
    EXPECT_FALSE (s.getHoverCaption().isVisible());

    // With Zorps to scroll, the plain wheel scrolls them and Shift still moves the view.
    auto& z = stripOn (withZorps (8));
    // The same zoom as above gives the view room to move, so an unchanged start means that the
    // wheel went to the Zorps.
    z.zoomAround (4.0, 371.0f);
    const double zStart = z.getViewStart();
    wheel ({ 300.0f, 100.0f }, 0.0f, -notch);
    EXPECT_DOUBLE_EQ (z.getViewStart(), zStart);
    EXPECT_FLOAT_EQ (z.getZorpScroll(), 48.0f);
    wheel ({ 300.0f, 100.0f }, 0.0f, -notch, shiftKey);
    EXPECT_GT (z.getViewStart(), zStart);
}

TEST_F (StripView, ANewVocalKeepsAManualZoomAndAfterFitTheViewRefits)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    // Loading alone does not tell the strip; it finds the new vocal on a timer tick, which the
    // test triggers by hand.
    loadVocalOf (4.0, "first.wav");
    s.timerCallback(); // notices the new vocal
    EXPECT_TRUE (s.isAutoFit());
    const double fitFirst = s.getPixelsPerSecond();
    // The room on each side is 30 % of the length here, 1.2 s for 4 s, plus 0.5 s in all: 1532 /
    // 6.9 is about 222 px/s.
    EXPECT_NEAR (fitFirst, 1532.0 / (4.0 + 2.0 * 1.2 + 0.5), 1e-9);

    click ("zoomIn");
    const double manual = s.getPixelsPerSecond();
    loadVocalOf (8.0, "second.wav");
    s.timerCallback();
    EXPECT_DOUBLE_EQ (s.getPixelsPerSecond(), manual) << "a new vocal keeps the manual zoom";
    EXPECT_FALSE (s.isAutoFit());

    click ("zoomFit");
    EXPECT_TRUE (s.isAutoFit());
    EXPECT_FALSE (s.isManualZoom());
    EXPECT_NEAR (s.getPixelsPerSecond(), 1532.0 / (8.0 + 2.0 * 2.4 + 0.5), 1e-9);
    // The view starts before the phrase by its room of 2.4 s and half of the extra 0.5 s.
    EXPECT_NEAR (s.getViewStart(), -2.4 - 0.25, 1e-9);

    // A sideways scroll turns the fit off; a change of the phrase turns it on again.
    wheel ({ 300.0f, 100.0f }, 0.0f, -notch);
    EXPECT_FALSE (s.isAutoFit());
    // The new phrase is 4 s long, so the scale equals that of the first vocal although the loaded
    // one lasts 8 s. The refit follows from the edit, without a timer tick.
    edit().setPhraseRange (2.0, 6.0);
    EXPECT_TRUE (s.isAutoFit());
    EXPECT_NEAR (s.getPixelsPerSecond(), 1532.0 / (4.0 + 2.0 * 1.2 + 0.5), 1e-9);
}

TEST_F (StripView, ZoomIsIgnoredDuringADrag)
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortAt (BlortKind::whoosh, 1.0, 2.0));
    auto& s = stripOn (t);
    // The press on a block starts the drag and holds until the release; without the lock the two
    // zooms below would change the scale under the dragged block.
    press (boundsOf (Selection::blort (0)).getCentre());
    s.zoomAround (2.0, 300.0f);
    wheel ({ 300.0f, 100.0f }, 0.0f, notch, ctrlKey);
    s.zoomToFit();
    EXPECT_DOUBLE_EQ (s.getPixelsPerSecond(), 100.0);
    release (boundsOf (Selection::blort (0)).getCentre());
    // The same call as during the drag now doubles the scale, so the lock ends with the release.
    s.zoomAround (2.0, 300.0f);
    EXPECT_DOUBLE_EQ (s.getPixelsPerSecond(), 200.0);
}

//==============================================================================
// Overview

TEST_F (StripView, TheOverviewIsMadeOncePerVocalWithItsGain)
{
    // Without a vocal there is no peak to divide by, so the gain stays at 1.
    auto& s = stripOn (emptyTreatment());
    EXPECT_TRUE (s.getOverview().columns.empty());
    EXPECT_FLOAT_EQ (s.getOverview().gain, 1.0f);

    loadVocalOf (2.0);
    s.timerCallback();
    const auto& columns = s.getOverview().columns;
    EXPECT_EQ (columns.size(), 2048u);
    float peak = 0.0f;
    // The lowest value counts with its sign turned, so the peak is the largest distance from zero
    // on either side.
    for (const auto& c : columns)
        peak = std::max ({ peak, -c.min, c.max });
    EXPECT_NEAR (peak, 0.3f, 0.001f);
    // The gain lifts the loudest point to full height: a peak of 0.3 gives about 3.33.
    EXPECT_FLOAT_EQ (s.getOverview().gain, 1.0f / peak);

    // Keeps the address of the column storage, to show that a refresh leaves the same columns in
    // place.
    const auto* data = columns.data();
    s.refreshStrip();
    EXPECT_EQ (s.getOverview().columns.data(), data) << "not made again for the same vocal";
}

//==============================================================================
// Playhead timer

TEST_F (StripView, ThePlayheadTimerRepaintsOnlyTheTwoStripsAroundTheOldAndNewPlayhead)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    auto& recorder = *new RepaintRecorder (s);

    s.timerCallback();
    EXPECT_TRUE (recorder.areas.empty() && recorder.whole == 0) << "nothing while stopped";

    // 16 px wide around the playhead, from y = 40 to the lanes' end at 358, grown to whole pixels
    // so that fractional edges are covered as well.
    const auto stripAt = [] (float x) {
        return juce::Rectangle<float> (x - 8.0f, 40.0f, 16.0f, 318.0f).getSmallestIntegerContainer();
    };

    processor.playheadSeconds = 1.0f;
    processor.playing = true;
    s.timerCallback();
    const float x1 = s.timeToX (1.0);
    // One area, since no playhead was showing before that had to be removed.
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], stripAt (x1));
    EXPECT_EQ (recorder.whole, 0);

    recorder.clear();
    s.timerCallback();
    EXPECT_TRUE (recorder.areas.empty() && recorder.whole == 0) << "nothing while the playhead stands still";

    processor.playheadSeconds = 1.5f;
    s.timerCallback();
    const float x2 = s.timeToX (1.5);
    // The old place comes first and then the new one; x1 still holds because the view has not
    // moved.
    ASSERT_EQ (recorder.areas.size(), 2u);
    EXPECT_EQ (recorder.areas[0], stripAt (x1));
    EXPECT_EQ (recorder.areas[1], stripAt (x2));
    EXPECT_EQ (recorder.whole, 0);

    recorder.clear();
    // The position stays at 1.5 s, so the tick must notice the stop itself and not a movement.
    processor.playing = false;
    s.timerCallback();
    ASSERT_EQ (recorder.areas.size(), 1u) << "stopping removes the playhead once";
    EXPECT_EQ (recorder.areas[0], stripAt (x2));

    recorder.clear();
    // Two more ticks show that the strip has forgotten the removed playhead and does not clear it
    // again.
    s.timerCallback();
    s.timerCallback();
    EXPECT_TRUE (recorder.areas.empty() && recorder.whole == 0);
}
