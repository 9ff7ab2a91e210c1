// Bad input on the drop strip: pointer positions and wheel deltas that are not finite or huge,
// zooms by nothing, strips of no size, a layout whose blocks have gone, a vocal of no length and a
// playhead that names no time. Nothing crashes, nothing that is not finite reaches the controller,
// and every paint stays finite.

#include "FiniteCheckingContext.h"
#include "StripFixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::ZorpKind;

// Both constants stay inside this namespace because `<cmath>` may also declare a function called
// `nan` globally; the bare name would be ambiguous in code outside.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Walks every time, parameter and fade and stops at the first bad one. Range checks would not do
// in its place, as they let through whichever comparison NaN happens to make false.
bool finiteTreatment (const pk::drop::Treatment& t)
{
    for (const auto& z : t.effects)
    {
        if (! std::isfinite (z.start) || ! std::isfinite (z.end))
            return false;
        for (const float p : z.params)
            if (! std::isfinite (p))
                return false;
    }
    for (const auto& b : t.sounds)
        for (const double v : { b.start, b.end, (double) b.fadeInSeconds, (double) b.fadeOutSeconds })
            if (! std::isfinite (v))
                return false;
    return std::isfinite (t.lengthSeconds);
}

/** A drop of every kind of block, with a whoosh selected so its handles are live. */
pk::drop::Treatment everyKindOfBlock()
{
    // The cases refer to blocks by index: Blort 0 is the whoosh, Zorp 0 the crush and Zorp 2 the
    // laser. Add a new block at the end of its list, and raise the count of five that the
    // vanished-blocks test expects.
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::crush, 0.5, 2.0));
    t.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, 3.0, true));
    auto over = blortAt (BlortKind::whoosh, 1.0, 2.0);
    over.lane = BlortLane::over;
    over.fadeInSeconds = 0.2f;
    t.sounds.push_back (over);
    t.sounds.push_back (blortAt (BlortKind::sample, 0.0, 2.5));
    t.effects.push_back (zorpOnBlort (ZorpKind::laser, 1));
    // Comes last, once all the Blorts and the Zorp that sits on one are in place.
    t.syncBlortZorps();
    return t;
}

struct StripBadInput : StripFixture
{
    // A block that was not placed fails an expectation in the fixture and yields an empty
    // rectangle, so the drag would then start from 0, 0.
    juce::Point<float> centreOf (Selection s) { return boundsOf (s).getCentre(); }

    /** Press on a real place, then drag and release at the bad one. */
    void dragFromTo (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = leftButton)
    {
        press (from, mods);
        dragTo (to, mods);
        // After the move with both coordinates bad, this one and the next spoil one axis each. A
        // guard that looks only at x, or only at y, is caught that way. The release then ends the
        // gesture, which the shared checks insist on.
        dragTo ({ to.x, from.y }, mods);
        dragTo ({ from.x, to.y }, mods);
        release (to, mods);
    }

    void everyWheel (juce::Point<float> at, float dx, float dy)
    {
        // The modifiers pick different actions, such as scrolling through time with Shift, so each
        // delta is sent down all three paths.
        for (const auto mods : { noKeys, ctrlKey, shiftKey })
            wheel (at, dx, dy, mods);
    }
};

struct BadCase
{
    const char* name;
    // The fixture is passed in, so the table can be built before any strip exists.
    std::function<void (StripBadInput&)> act;
};

const BadCase badCases[] = {
    { "press at NaN", [] (StripBadInput& f) {
         f.press ({ nan, nan });
         f.dragTo ({ nan, 100.0f });
         f.release ({ nan, nan });
     } },
    { "press at infinity", [] (StripBadInput& f) { f.dragFromTo ({ inf, -inf }, { -inf, inf }); } },
    { "press at 1e30", [] (StripBadInput& f) { f.dragFromTo ({ 1.0e30f, 100.0f }, { -1.0e30f, 1.0e30f }); } },
    { "block dragged to NaN", [] (StripBadInput& f) { f.dragFromTo (f.centreOf (Selection::blort (0)), { nan, nan }); } },
    { "block dragged to infinity", [] (StripBadInput& f) { f.dragFromTo (f.centreOf (Selection::blort (0)), { inf, -inf }); } },
    { "block dragged 1e30 with Alt", [] (StripBadInput& f) { f.dragFromTo (f.centreOf (Selection::blort (0)), { 1.0e30f, -1.0e30f }, leftWithAlt); } },
    { "Zorp dragged to -1e30", [] (StripBadInput& f) { f.dragFromTo (f.centreOf (Selection::zorp (0)), { -1.0e30f, -1.0e30f }); } },
    { "Zorp on a Blort dragged to infinity", [] (StripBadInput& f) { f.dragFromTo (f.centreOf (Selection::zorp (2)), { inf, inf }); } },
    { "trim handle dragged to NaN", [] (StripBadInput& f) { f.dragFromTo (f.strip->trimHandleRect (true).getCentre(), { nan, 0.0f }); } },
    { "fade handle dragged to infinity", [] (StripBadInput& f) { f.dragFromTo (f.strip->fadeHandleRect (0, false).getCentre(), { inf, 0.0f }); } },
    { "fade handle dragged to -1e30", [] (StripBadInput& f) { f.dragFromTo (f.strip->fadeHandleRect (0, true).getCentre(), { -1.0e30f, 0.0f }); } },
    { "time scrollbar dragged to NaN and infinity", [] (StripBadInput& f) {
         // Zoomed in first so that there is more than fits and a thumb to take hold of. The second
         // drag looks the thumb up again, as the first may have moved it.
         f.strip->zoomAround (5.0, 300.0f);
         f.dragFromTo (f.strip->timeThumbRect().getCentre(), { nan, nan });
         f.dragFromTo (f.strip->timeThumbRect().getCentre(), { inf, 0.0f });
     } },
    { "right click at NaN", [] (StripBadInput& f) { f.dragFromTo ({ nan, nan }, { nan, nan }, rightButton); } },
    { "hover at NaN and infinity", [] (StripBadInput& f) {
         f.moveTo ({ nan, nan });
         f.moveTo ({ inf, 100.0f });
         f.moveTo ({ 1.0e30f, 1.0e30f });
     } },
    { "wheel of NaN", [] (StripBadInput& f) { f.everyWheel ({ 300.0f, 100.0f }, nan, nan); } },
    { "wheel of infinity", [] (StripBadInput& f) {
         f.everyWheel ({ 300.0f, 100.0f }, inf, -inf);
         // With the horizontal delta at 0 the vertical one is the only bad value, so it cannot
         // hide behind the other.
         f.everyWheel ({ 300.0f, 100.0f }, 0.0f, inf);
     } },
    { "wheel of 1e30", [] (StripBadInput& f) {
         f.everyWheel ({ 300.0f, 100.0f }, 1.0e30f, -1.0e30f);
         f.everyWheel ({ 300.0f, 100.0f }, 0.0f, 1.0e30f);
     } },
    { "wheel at a NaN pointer", [] (StripBadInput& f) { f.everyWheel ({ nan, nan }, 0.0f, notch); } },
    { "zoom by 0, below 0 and by nothing", [] (StripBadInput& f) {
         // The value 1e300 is finite and passes a plain finiteness test, so the scale must be
         // limited as well: the shared checks want it between 20 and 800 px per second.
         for (const double factor : { 0.0, -1.0, (double) nan, (double) inf, 1.0e300 })
             f.strip->zoomAround (factor, 300.0f);
         // Now the factor is sound and the anchor is bad; an unchecked anchor would spoil the
         // view's start and not the scale.
         f.strip->zoomAround (2.0, nan);
         f.strip->zoomAround (2.0, inf);
     } },
    { "a strip of no size", [] (StripBadInput& f) {
         // At 0 x 0 and 1 x 1 the strip is smaller than the 96 px left of its lanes, so any width
         // worked out by subtraction goes negative.
         f.strip->setSize (0, 0);
         f.strip->timerCallback();
         f.strip->setSize (1, 1);
         f.strip->selectAdjacentBlock (1);
     } },
    { "a playhead of NaN and infinity", [] (StripBadInput& f) {
         f.processor.playing = true;
         for (const float t : { nan, inf, -inf, 1.0e30f })
         {
             // A tick follows each value so that all four are acted on. The last, 1e30, is finite
             // but huge and is still there when the shared checks paint.
             f.processor.playheadSeconds = t;
             f.strip->timerCallback();
         }
     } },
};
} // namespace

// Adds the parameter to the fixture in a type of its own, so the plain tests below can use
// `StripBadInput` without one and the table can name it before this type exists.
struct StripBadInputCases : StripBadInput, ::testing::WithParamInterface<BadCase>
{
};

TEST_P (StripBadInputCases, NothingBreaksAndEverythingStaysFinite)
{
    const auto& c = GetParam();
    auto& s = stripOn (everyKindOfBlock());
    // The trim and fade handle cases need a selected block; without this they would have no handle
    // to drag.
    edit().select (Selection::blort (0));

    c.act (*this);
    processor.playing = true; // paint with the playhead where the case left it

    EXPECT_TRUE (finiteTreatment (edit().getWorking()));
    EXPECT_TRUE (finiteTreatment (document()));
    EXPECT_TRUE (std::isfinite (edit().getWorkingTrims().start) && std::isfinite (edit().getWorkingTrims().end));
    EXPECT_TRUE (std::isfinite (s.getViewStart()));
    EXPECT_TRUE (std::isfinite (s.getPixelsPerSecond()) && s.getPixelsPerSecond() >= 20.0 && s.getPixelsPerSecond() <= 800.0);
    EXPECT_TRUE (std::isfinite (s.getZorpScroll()));
    // A gesture left open after the release would let later edits run on inside it.
    EXPECT_FALSE (edit().isInGesture());
    for (const auto& block : s.getPlacedBlocks())
        EXPECT_TRUE (std::isfinite (block.bounds.getX()) && std::isfinite (block.bounds.getY()));

    // An image needs at least one pixel each way, whatever size the case left the strip at.
    juce::Image image (juce::Image::ARGB, std::max (s.getWidth(), 1), std::max (s.getHeight(), 1), true, juce::SoftwareImageType());
    pktest::FiniteCheckingContext context (image);
    {
        // The inner scope ends the drawing before the list of problems is read.
        juce::Graphics g (context);
        s.paint (g);
    }
    EXPECT_TRUE (context.problems.isEmpty()) << context.problems.joinIntoString (", ");
    processor.playing = false;
}

INSTANTIATE_TEST_SUITE_P (Strip, StripBadInputCases, ::testing::ValuesIn (badCases), [] (const auto& caseInfo) {
    // The test framework accepts only letters, digits and underscores in these names and needs
    // each to be unique. Signs are dropped too: "Zorp dragged to -1e30" becomes
    // "Zorpdraggedto1e30", so a case for +1e30 would need other wording.
    return juce::String (caseInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
});

TEST_F (StripBadInput, BlocksThatVanishedSinceTheLayoutAreNeitherHitNorDrawn)
{
    auto& s = stripOn (everyKindOfBlock(), 1640, 372);
    // The centres are taken while the blocks still exist; later lookups could no longer find them.
    const auto blort = centreOf (Selection::blort (0));
    const auto zorp = centreOf (Selection::zorp (0));
    const auto before = paintStrip();

    // The drop loses its blocks behind the strip's back: no refresh, the old layout stays.
    edit().onChanged = nullptr;
    edit().clearAll();
    // Two Blorts and three Zorps. This proves that the old layout is still held, without which the
    // checks up to the next paint would test nothing.
    ASSERT_EQ (s.getPlacedBlocks().size(), 5u);

    EXPECT_FALSE (s.blockAt (blort).has_value());
    EXPECT_FALSE (s.blockAt (zorp).has_value());
    EXPECT_TRUE (s.trimHandleRect (false).isEmpty());
    EXPECT_FALSE (s.selectAdjacentBlock (1)) << "with the old layout";
    // The placed block's index now points past the end of an empty list, so the caption has to
    // check it before reading.
    EXPECT_TRUE (s.blockCaption (s.getPlacedBlocks()[0]).isEmpty());

    const auto after = paintStrip();
    EXPECT_FALSE (pktest::pixelIs (after, juce::roundToInt (blort.x), juce::roundToInt (blort.y), before.getPixelAt (juce::roundToInt (blort.x), juce::roundToInt (blort.y)), 2))
        << "the Blort is not drawn";
    EXPECT_TRUE (s.getPlacedBlocks().empty()) << "painting laid the strip out again";
    EXPECT_FALSE (s.selectAdjacentBlock (1));
    moveTo (blort);
    EXPECT_FALSE (s.getHoverCaption().isVisible());

    // Pressing where the Blort used to be must not grab it, so the undo count stays at the one
    // step made by the clear.
    dragFromTo (blort, blort + juce::Point<float> (50.0f, 50.0f));
    EXPECT_EQ (edit().getUndoCount(), 1) << "only the clear";
}

TEST_F (StripBadInput, AVocalOfNoLengthDrawsNoBarsAndNoBrokenHandles)
{
    auto& s = stripOn (everyKindOfBlock(), 1640, 372);
    // Loads a vocal that exists but has two channels of no samples. That differs from having no
    // vocal at all, so code that checks only for null goes on to divide by a length of 0.
    processor.startTakeLoad ([] {
        auto empty = std::make_shared<Plonkwerk::VocalData>();
        empty->samples.setSize (2, 0);
        empty->lengthSeconds = 0.0;
        empty->takeId = "empty";
        return Plonkwerk::LoadResult { empty, {} };
    });
    ASSERT_TRUE (waitForLoads (processor));
    ASSERT_NE (processor.getVocal(), nullptr);
    edit().syncFromProcessor();
    s.timerCallback();

    EXPECT_TRUE (s.getOverview().columns.empty());
    // The same gain as for a vocal of silence: a finite value although there is nothing to
    // measure.
    EXPECT_FLOAT_EQ (s.getOverview().gain, 20.0f);
    EXPECT_DOUBLE_EQ (edit().phraseLength(), 0.0);

    juce::Image image (juce::Image::ARGB, 1640, 372, true, juce::SoftwareImageType());
    pktest::FiniteCheckingContext context (image);
    {
        juce::Graphics g (context);
        s.paint (g);
    }
    EXPECT_TRUE (context.problems.isEmpty()) << context.problems.joinIntoString (", ");
    // The lanes begin at x 96, which leaves 1640 - 96 = 1544 px of width.
    const auto lane = juce::Rectangle<float> (96.0f, s.vocalLaneY(), 1544.0f, s.getLaneHeights().vocal).toNearestInt();
    EXPECT_EQ (pktest::countPixels (image, lane, Plonkwerk::UI::ComicPalette::teal, 10), 0) << "no bars";

    // The phrase handles sit on each other at 0; dragging them keeps everything finite.
    const auto handle = s.phraseEdgeRect (false);
    dragFromTo (handle.getCentre(), handle.getCentre() + juce::Point<float> (80.0f, 0.0f));
    EXPECT_TRUE (std::isfinite (edit().getWorkingTrims().start) && std::isfinite (edit().getWorkingTrims().end));
    EXPECT_TRUE (std::isfinite (s.getViewStart()));
}
