// The mic meter: its ballistics on a driven clock, the too-loud warning, the TRIM mapping from
// the pointer, the wheel and double-click, and the drawing probed at its page size.

#include "FiniteCheckingContext.h"
#include "MouseEvents.h"
#include "PaintedImages.h"

#include "ui/look/ComicPalette.h"
#include "ui/widgets/MicMeter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Plonkwerk::UI::ComicPalette;
using Plonkwerk::UI::MicMeter;

// Turns decibels into the linear peak that pushLevel takes: -20 dB gives 0.1 and 0 dB gives 1.
// Silence has no finite decibel value, so the tests pass 0.0f for it directly.
float linear (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty call list and a
// meter that has had no reading. calls keeps the values passed to onTrimChanged in order, which
// lets a test tell a reported change from a silent one.
struct MicMeterFixture : ::testing::Test
{
    MicMeterFixture()
    {
        // The pixel positions used with this meter hold only at this size.
        meter.setSize (570, 158);
        meter.onTrimChanged = [this] (float dB) { calls.push_back (dB); };
    }

    /** A press at x on the track's middle line. */
    void pressAt (float x)
    {
        meter.mouseDown (pktest::mouseAt (meter, { x, 127.0f }, pktest::leftButton()));
        meter.mouseUp (pktest::mouseAt (meter, { x, 127.0f }));
    }

    MicMeter meter;
    std::vector<float> calls;
};

/** A pixel near the left of segment i at 570 × 158 (clear of a peak marker at its level). */
juce::Point<int> segmentCentre (int i)
{
    const float p = 529.0f / 30.0f;
    return { juce::roundToInt (19.0f + (float) i * p + 3.0f), 42 + 17 };
}

bool segmentLit (const juce::Image& image, int i)
{
    // Compares with the colour the segment has when lit, taken at the middle of its 2 dB: segment
    // 0 covers -60 to -58 and asks for -59, segment 29 asks for -1.
    const auto c = image.getPixelAt (segmentCentre (i).x, segmentCentre (i).y);
    return pktest::coloursNear (c, MicMeter::segmentColour (2 * i - 59), 8);
}
} // namespace

TEST_F (MicMeterFixture, SilenceReadsMinus60WithEverySegmentDimAndNoPeakMarker)
{
    meter.pushLevel (0.0f, 1000.0);
    EXPECT_FLOAT_EQ (meter.getLevelDb(), -60.0f);
    EXPECT_FLOAT_EQ (meter.getPeakDb(), -60.0f);

    const auto image = pktest::paintComponent (meter);
    pktest::keepForReview (image, "silence");
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE (segmentLit (image, i)) << i;
    EXPECT_EQ (pktest::countPixels (image, { 14, 44, 529, 30 }, ComicPalette::white, 4), 0) << "no peak marker";
    EXPECT_EQ (meter.sourceLineText(), "this track's input");
}

TEST_F (MicMeterFixture, TheBarFallsThirtyDbASecondAndThePeakHoldsFor1500Ms)
{
    double now = 1000.0;
    meter.pushLevel (linear (-10.0f), now);
    EXPECT_NEAR (meter.getLevelDb(), -10.0f, 1e-4f) << "the first reading is taken at full value";

    int tick = 0;
    // At 30 dB a second one 33 ms step is 0.99 dB. The loop ends after 45 steps at 2485 ms, 1485
    // ms into the hold, with the bar at -54.55 dB. That is still above the -60 floor, where the
    // straight-line formula would stop being true.
    while (now < 1000.0 + 1500.0 - 33.0)
    {
        now += 33.0;
        ++tick;
        meter.pushLevel (0.0f, now);
        EXPECT_NEAR (meter.getLevelDb(), -10.0f - 0.99f * (float) tick, 1e-3f) << "tick " << tick;
        EXPECT_NEAR (meter.getPeakDb(), -10.0f, 1e-4f) << "held at tick " << tick;
    }

    // Once the hold is over the marker rides down with the bar.
    now += 33.0;
    // This step lands at 2518 ms, 1518 ms after the peak, so the hold has run out. The peak drops
    // straight to the bar's level instead of falling from -10 dB at its own pace.
    meter.pushLevel (0.0f, now);
    EXPECT_FLOAT_EQ (meter.getPeakDb(), meter.getLevelDb());
    now += 33.0;
    meter.pushLevel (0.0f, now);
    EXPECT_FLOAT_EQ (meter.getPeakDb(), meter.getLevelDb());

    // A louder reading jumps the bar up at once and starts a new hold.
    meter.pushLevel (linear (-3.0f), now + 33.0);
    EXPECT_NEAR (meter.getLevelDb(), -3.0f, 1e-4f);
    EXPECT_NEAR (meter.getPeakDb(), -3.0f, 1e-4f);
    meter.pushLevel (0.0f, now + 66.0);
    EXPECT_NEAR (meter.getPeakDb(), -3.0f, 1e-4f);
}

TEST_F (MicMeterFixture, AReadingAboveMinusOneWarnsForTwoSecondsAndAnAlertReplacesTheWording)
{
    meter.setSourceLabel ("Track 3: Input 1");
    meter.pushLevel (linear (-0.5f), 5000.0);
    EXPECT_TRUE (meter.isTooLoud());
    EXPECT_EQ (meter.sourceLineText(), "TOO LOUD: turn TRIM or your gain down");

    auto image = pktest::paintComponent (meter);
    pktest::keepForReview (image, "tooLoud");
    EXPECT_TRUE (pktest::pixelIs (image, 90, 12, ComicPalette::red)) << "the source line turns red";

    meter.pushLevel (linear (-20.0f), 6999.0);
    EXPECT_TRUE (meter.isTooLoud());
    meter.pushLevel (linear (-20.0f), 7000.0);
    EXPECT_FALSE (meter.isTooLoud()) << "2000 ms after the last loud reading";
    EXPECT_EQ (meter.sourceLineText(), "Track 3: Input 1");
    image = pktest::paintComponent (meter);
    EXPECT_FALSE (pktest::pixelIs (image, 90, 12, ComicPalette::red));

    meter.pushLevel (linear (-1.0f), 7100.0);
    EXPECT_FALSE (meter.isTooLoud()) << "-1 dB itself is not too loud";

    // This warning would run to 9200, so the first check shows an alert outranking a live warning
    // and the one at 9300 shows it standing without one.
    meter.pushLevel (linear (0.0f), 7200.0);
    meter.setAlertText ("ARM THE TRACK");
    EXPECT_EQ (meter.sourceLineText(), "ARM THE TRACK");
    meter.pushLevel (0.0f, 9300.0);
    EXPECT_EQ (meter.sourceLineText(), "ARM THE TRACK") << "an alert stays red without the warning";
    EXPECT_TRUE (pktest::pixelIs (pktest::paintComponent (meter), 90, 12, ComicPalette::red));
}

TEST_F (MicMeterFixture, TheLitSegmentsAndTheirColoursAtEachLevel)
{
    struct Case
    {
        float dB;
        int lit;
    };
    // A segment is 2 dB, so -30 dB lights (-30 + 60) / 2 = 15 of them. At -3 dB the sum gives
    // 28.5, and the half-covered segment is lit as well, making 29.
    const Case cases[] { { -30.0f, 15 }, { -10.0f, 25 }, { -3.0f, 29 }, { 0.0f, 30 } };

    for (const auto& c : cases)
    {
        MicMeter m;
        m.setSize (570, 158);
        m.pushLevel (linear (c.dB), 1000.0);
        const auto image = pktest::paintComponent (m);
        pktest::keepForReview (image, juce::String (c.dB));

        for (int i = 0; i < 30; ++i)
            EXPECT_EQ (segmentLit (image, i), i < c.lit) << c.dB << " dB, segment " << i;
    }

    // The colour changes between -19 and -17, between -7 and -5 and between -3 and -1. The values
    // are odd because segments are coloured by their middle, 2 * i - 59.
    const std::pair<int, juce::Colour> colours[] {
        { -19, ComicPalette::teal },
        { -17, ComicPalette::yellow },
        { -7, ComicPalette::yellow },
        { -5, ComicPalette::orange },
        { -3, ComicPalette::orange },
        { -1, ComicPalette::red },
    };
    for (const auto& [dB, colour] : colours)
        EXPECT_EQ (MicMeter::segmentColour (dB), colour) << dB;

    // The peak marker stands at (peak + 60) / 60 of the meter.
    MicMeter m;
    m.setSize (570, 158);
    m.pushLevel (linear (-30.0f), 1000.0);
    const auto image = pktest::paintComponent (m);
    EXPECT_TRUE (pktest::pixelIs (image, 16 + (int) (529.0f * 0.5f) + 2, 58, ComicPalette::white));
}

TEST_F (MicMeterFixture, APositionOnTheTrackSetsTheTrimInHalfDecibelsAwayFromTheCentre)
{
    // The track spans 343 pixels for 48 dB, from 106 to 449, so 0 dB falls on a half pixel and no
    // whole pixel hits it exactly.
    EXPECT_NEAR (meter.trimToX (0.0f), 277.5f, 1e-4f);
    EXPECT_NEAR (meter.trimToX (-24.0f), 106.0f, 1e-4f);
    EXPECT_NEAR (meter.trimToX (24.0f), 449.0f, 1e-4f);

    // The trim is first moved off 0 without a call, so the press is a real change and must report
    // exactly once. x = 277 is about -0.07 dB, which rounds to 0.
    meter.setTrimDb (5.0f);
    pressAt (277.0f);
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 0.0f);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_FLOAT_EQ (calls[0], 0.0f);

    // Every position that rounds to ±0.5 dB gives 0; the smallest trims are ±1 and ±1.5 dB.
    for (float x = 260.0f; x <= 295.0f; x += 0.25f)
    {
        // The expected value is worked out here without trimAtX. At x = 281 the raw value is about
        // 0.49, which rounds to 0.5 and so becomes 0; at x = 285 it is about 1.05, which becomes
        // 1.
        const float value = ((x - 106.0f) / 343.0f) * 48.0f - 24.0f;
        const float rounded = std::round (2.0f * value) / 2.0f;
        const float expected = std::abs (rounded) < 0.75f ? 0.0f : rounded;
        EXPECT_FLOAT_EQ (meter.trimAtX (x), expected) << x;
        if (std::abs (rounded) == 0.5f)
        {
            EXPECT_FLOAT_EQ (meter.trimAtX (x), 0.0f) << x;
        }
    }
    EXPECT_FLOAT_EQ (meter.trimAtX (meter.trimToX (1.0f)), 1.0f);
    EXPECT_FLOAT_EQ (meter.trimAtX (meter.trimToX (-1.5f)), -1.5f);
    EXPECT_FLOAT_EQ (meter.trimAtX (0.0f), -24.0f);
    EXPECT_FLOAT_EQ (meter.trimAtX (600.0f), 24.0f);

    // A drag that started on the track follows the pointer beyond it; one that did not is ignored.
    calls.clear();
    // The press gives 3 dB and the drag 24 dB, one call each. The drag is clamped at the right end
    // and keeps working at y = 20, far above the track. The second press misses the track, so its
    // drag adds no call and the count stays at 2.
    meter.mouseDown (pktest::mouseAt (meter, { 300.0f, 127.0f }, pktest::leftButton()));
    meter.mouseDrag (pktest::mouseAt (meter, { 520.0f, 20.0f }, pktest::leftButton()));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 24.0f);
    meter.mouseUp (pktest::mouseAt (meter, { 520.0f, 20.0f }));
    meter.mouseDown (pktest::mouseAt (meter, { 300.0f, 60.0f }, pktest::leftButton())); // on the meter bar
    meter.mouseDrag (pktest::mouseAt (meter, { 150.0f, 127.0f }, pktest::leftButton()));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 24.0f);
    EXPECT_EQ (calls.size(), 2u);

    // The hit area is the track grown by 6 above and below.
    pressAt (150.0f);
    const float atTrack = meter.getTrimDb();
    meter.mouseDown (pktest::mouseAt (meter, { 350.0f, 106.0f }, pktest::leftButton()));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), meter.trimAtX (350.0f)) << "6 above the track";
    meter.mouseDown (pktest::mouseAt (meter, { 200.0f, 105.0f }, pktest::leftButton()));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), meter.trimAtX (350.0f)) << "7 above is outside";
    EXPECT_NE (atTrack, meter.getTrimDb());
}

TEST_F (MicMeterFixture, ADoubleClickResetsToZeroAndCallsOnlyOnAChange)
{
    meter.mouseDoubleClick (pktest::mouseAt (meter, { 200.0f, 127.0f }, pktest::leftButton(), 0, 2));
    EXPECT_TRUE (calls.empty()) << "the trim was 0 already";

    meter.changeTrimDb (6.5f);
    calls.clear();
    meter.mouseDoubleClick (pktest::mouseAt (meter, { 60.0f, 40.0f }, pktest::leftButton(), 0, 2));
    EXPECT_TRUE (calls.empty()) << "outside the track";
    meter.mouseDoubleClick (pktest::mouseAt (meter, { 200.0f, 127.0f }, pktest::leftButton(), 0, 2));
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_FLOAT_EQ (calls[0], 0.0f);
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 0.0f);
}

TEST_F (MicMeterFixture, TheWheelStepsOneDecibelAndStopsAtTheLimits)
{
    // This point is off the track: unlike a press, the wheel works there too.
    const auto anywhere = pktest::mouseAt (meter, { 40.0f, 40.0f });
    meter.mouseWheelMove (anywhere, pktest::wheelBy (0.8f));
    meter.mouseWheelMove (anywhere, pktest::wheelBy (0.01f));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 2.0f) << "1 dB a wheel event whatever its size";
    meter.mouseWheelMove (anywhere, pktest::wheelBy (0.1f, -0.5f)); // the larger horizontal delta counts
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 1.0f);
    meter.mouseWheelMove (anywhere, pktest::wheelBy (0.0f));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 1.0f);

    for (int i = 0; i < 30; ++i)
        meter.mouseWheelMove (anywhere, pktest::wheelBy (1.0f));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 24.0f);
    // Three of the four earlier events changed the trim, and from 1 dB it takes 23 steps to reach
    // 24, so the other 7 events report nothing. The way down to -24 likewise takes 48 of the 60
    // events.
    EXPECT_EQ (calls.size(), 3u + 23u) << "no call once the limit is reached";

    calls.clear();
    for (int i = 0; i < 60; ++i)
        meter.mouseWheelMove (anywhere, pktest::wheelBy (-1.0f));
    EXPECT_FLOAT_EQ (meter.getTrimDb(), -24.0f);
    EXPECT_EQ (calls.size(), 48u);
}

TEST_F (MicMeterFixture, ATrimSetElsewhereIsShownWithoutACall)
{
    // setTrimDb clamps to the range but stays silent, so a caller that sets the trim is not told
    // about its own change.
    meter.setTrimDb (30.0f);
    EXPECT_FLOAT_EQ (meter.getTrimDb(), 24.0f);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (MicMeter::trimText (meter.getTrimDb()), "+24 dB");

    // The text drops a zero decimal and puts a plus before values above 0. -0.0f is listed because
    // it equals 0 but would carry a minus sign if it were formatted directly.
    const std::pair<float, const char*> texts[] { { 1.5f, "+1.5 dB" }, { 0.0f, "0 dB" }, { -0.0f, "0 dB" }, { -24.0f, "-24 dB" }, { -3.5f, "-3.5 dB" }, { 12.0f, "+12 dB" } };
    for (const auto& [dB, text] : texts)
        EXPECT_EQ (MicMeter::trimText (dB), text) << dB;

    // The count is read through a reference, so it is current at each check. Both texts are still
    // empty here, so setting them to empty is no change.
    auto& repaints = pktest::countRepaints (meter);
    meter.setTrimDb (24.0f);
    meter.setSourceLabel ({});
    meter.setAlertText ({});
    EXPECT_EQ (repaints.count, 0) << "nothing changed";
    meter.setTrimDb (-3.0f);
    EXPECT_EQ (repaints.count, 1);

    const auto image = pktest::paintComponent (meter);
    pktest::keepForReview (image, "trimMinus3");
    const int thumbX = juce::roundToInt (meter.trimToX (-3.0f));
    EXPECT_TRUE (pktest::pixelIs (image, thumbX, 127, ComicPalette::yellow)) << "the thumb at the trim";
    EXPECT_GT (pktest::countPixels (image, { 463, 112, 88, 30 }, ComicPalette::ink, 30), 30) << "the value, right-aligned";
}

TEST_F (MicMeterFixture, SmallReadingsRepaintOnlyOnARealChange)
{
    auto& repaints = pktest::countRepaints (meter);
    meter.pushLevel (0.0f, 100.0);
    meter.pushLevel (0.0f, 133.0);
    EXPECT_EQ (repaints.count, 0) << "silence stays at -60";
    meter.pushLevel (linear (-20.0f), 166.0);
    EXPECT_EQ (repaints.count, 1);
    // The fall and the jump happen within one pushLevel, so the repaint has to be decided on the
    // value at the end, not on the steps between.
    meter.pushLevel (linear (-20.0f), 167.0); // falls 0.03 dB, jumps back: no change
    EXPECT_EQ (repaints.count, 1);
}

TEST (MicMeterBadInput, NoSizeAndNoNumberDrawsNothingBroken)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        int width, height;
        float peak;
        double now;
    };
    const Case cases[] {
        { "zero size", 0, 0, 0.5f, 1000.0 },
        { "zero width", 0, 158, 0.5f, 1000.0 },
        { "tiny", 3, 4, 0.5f, 1000.0 },
        { "narrow", 40, 158, 0.5f, 1000.0 },
        { "flat", 570, 20, 0.5f, 1000.0 },
        { "NaN peak", 570, 158, nan, 1000.0 },
        { "infinite peak", 570, 158, inf, 1000.0 },
        { "negative peak", 570, 158, -1.0f, 1000.0 },
        { "NaN time", 570, 158, 0.5f, std::numeric_limits<double>::quiet_NaN() },
        { "large", 4000, 1000, 0.5f, 1000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MicMeter m;
        m.setSize (c.width, c.height);
        m.pushLevel (c.peak, c.now);
        // The first push takes the reading at full value; this one runs the fall over an elapsed
        // time, which is NaN when now is NaN.
        m.pushLevel (c.peak, c.now + 33.0);
        // Comparisons with NaN are false, so a clamp alone can let it through; the trim must still
        // be finite afterwards.
        m.setTrimDb (nan);
        m.changeTrimDb (inf);
        m.mouseDown (pktest::mouseAt (m, { 10.0f, 10.0f }, pktest::leftButton()));
        m.mouseWheelMove (pktest::mouseAt (m, { 1.0f, 1.0f }), pktest::wheelBy (nan));
        EXPECT_TRUE (std::isfinite (m.getLevelDb()));
        EXPECT_TRUE (std::isfinite (m.getPeakDb()));
        EXPECT_TRUE (std::isfinite (m.getTrimDb()));
        EXPECT_GE (m.getLevelDb(), -60.0f);
        EXPECT_LE (m.getLevelDb(), 6.0f);

        // An image needs at least one pixel each way, so a side of 0 becomes 1. paint is called
        // directly on the context because the test reads its problems afterwards.
        juce::Image image (juce::Image::ARGB, std::max (1, c.width), std::max (1, c.height), true, juce::SoftwareImageType());
        pktest::FiniteCheckingContext context (image);
        juce::Graphics g (context);
        m.paint (g);
        EXPECT_TRUE (context.problems.isEmpty()) << context.problems.joinIntoString (", ").toStdString();
    }
}
