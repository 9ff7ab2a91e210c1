// The drop strip's drawing, probed on painted images: the header, the vocal lane with and without
// a vocal, the waveform bars, missing samples, burst words, disabled and selected blocks, the
// handles, the playhead and the scrollbars.

#include "StripFixture.h"

#include "ui/look/ComicPalette.h"

namespace
{
using namespace pk::test;
using namespace Plonkwerk::UI;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::ZorpKind;
using Colours = DropStrip::Colours;

// Ranges instead of an exact colour, so that the blended edges of a bar count too. Green above 120
// with red below 100 also means that no pixel passes both this test and the brown one.
bool isTealish (juce::Colour c)
{
    return c.getGreen() > 120 && c.getBlue() > 110 && c.getRed() < 100;
}

// Warm and dark: red leads green by more than 8 and green leads blue by more than 4, as in 80, 60,
// 50. The upper limit on red keeps bright oranges out.
bool isBrownish (juce::Colour c)
{
    return c.getRed() > c.getGreen() + 8 && c.getGreen() > c.getBlue() + 4 && c.getRed() > 40 && c.getRed() < 120;
}

int countWhere (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    int n = 0;
    // Clipping keeps the loops inside the image. An area wholly outside counts 0, so a test that
    // expects 0 must be sure its rectangle lies on the strip.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

juce::Rectangle<int> pixels (juce::Rectangle<float> r)
{
    return r.toNearestInt();
}

pk::drop::SoundBlock blortIn (BlortKind kind, double start, double end, BlortLane lane)
{
    auto b = blortAt (kind, start, end);
    b.lane = lane;
    return b;
}

struct StripPaint : StripFixture
{
    /** A tone under a syllable-like swell, so the bars show a shape. */
    juce::File spokenVoice (double seconds)
    {
        // At 8000 frames a second the tone is about 89 Hz and each swell lasts about 3490 frames,
        // or 0.44 s. A vocal of 4 s thus has 32000 frames and some nine swells, and its peaks stay
        // within 0.7.
        const int frames = (int) std::lround (seconds * 8000.0);
        return writeBytes (scratch.file ("spoken.wav"), wavBytes (8000, 1, frames, false, [] (int, int i) {
                               const float swell = std::abs (std::sin (0.0009f * (float) i));
                               return 0.7f * swell * std::sin (0.07f * (float) i);
                           }));
    }

    /** The strip with its buttons and caption, as a person sees it, kept for review. */
    void review (const juce::String& label)
    {
        // The snapshot takes in the child components. Nothing is checked on it; the images are for
        // looking at.
        pktest::keepForReview (strip->createComponentSnapshot (strip->getLocalBounds(), true, 1.0f), label);
    }
};
} // namespace

//==============================================================================
// Header

TEST_F (StripPaint, TheHeaderSaysAutoOrTheFixedLength)
{
    auto t = emptyTreatment();
    auto& s = stripOn (t, 1640, 372);
    // The two escaped bytes are one UTF-8 character, hence `fromUTF8`. Keep the space after them:
    // a hex escape runs on through any hex digits that follow, and the "A" of AUTO is one.
    EXPECT_EQ (s.headerTitle(), juce::String::fromUTF8 ("THE DROP \xc2\xb7 AUTO"));
    const auto autoImage = paintStrip();

    edit().setDropLength (false, 4.0);
    EXPECT_EQ (s.headerTitle(), juce::String::fromUTF8 ("THE DROP \xc2\xb7 4.0 SEC"));
    const auto fixedImage = paintStrip();
    edit().setDropLength (false, 12.34);
    // One decimal is shown, so 12.34 reads 12.3.
    EXPECT_EQ (s.headerTitle(), juce::String::fromUTF8 ("THE DROP \xc2\xb7 12.3 SEC"));

    // Must match the font and letter spacing the strip paints its title with, since the title's
    // right edge is worked out from it.
    const auto font = comicFont (26.0f).withExtraKerningFactor (0.06f);
    for (const auto* image : { &autoImage, &fixedImage })
    {
        const auto title = image == &autoImage ? juce::String::fromUTF8 ("THE DROP \xc2\xb7 AUTO") : juce::String::fromUTF8 ("THE DROP \xc2\xb7 4.0 SEC");
        // The title starts at x 14, so a measured width of 200.3 would put its right edge at 14 +
        // 201 = 215. The checks below count inside that edge and, for white, just beyond it.
        const int right = 14 + (int) std::ceil (font.getStringWidthFloat (title));
        // White lettering from x 14 to the title's width, its red copy 3 px to the right and down.
        EXPECT_GT (pktest::countPixels (*image, { 14, 6, right - 14, 32 }, ComicPalette::white, 10), 200);
        EXPECT_GT (pktest::countPixels (*image, { 17, 9, right - 14, 32 }, ComicPalette::red, 10), 50);
        EXPECT_EQ (pktest::countPixels (*image, { right + 2, 6, 40, 32 }, ComicPalette::white, 10), 0) << "the title ends there";
        // The hint follows in its own lilac, right-aligned before the zoom buttons.
        EXPECT_GT (pktest::countPixels (*image, { 1000, 6, 1460 - 1000, 32 }, Colours::hintText, 40), 100);
    }
    // Guards against both images showing one title: the text getter could be right while the
    // painting stayed the same.
    EXPECT_FALSE (pktest::sameImage (autoImage, fixedImage));
    review ("fixedLength");
}

//==============================================================================
// The vocal lane

TEST_F (StripPaint, WithoutAVocalTheLaneShowsTheDashedThreeSecondBoxAndThePrompt)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    const auto image = paintStrip();
    review ("noVocal");

    const float laneY = s.vocalLaneY(), laneH = s.getLaneHeights().vocal;
    // With no vocal the box stands for a phrase of three seconds, so its edges are the positions
    // of 0 and 3 s.
    const float x0 = s.timeToX (0.0), x3 = s.timeToX (3.0);

    // The box's top edge: dashes 6 on, 4 off in the box colour along y = lane y + 6 (the row of
    // the 2 px stroke that its colour covers best).
    int y = 0, best = -1;
    // The lane's top may fall between pixels, and a 2 px stroke then spreads over neighbouring
    // rows. Five rows are tried and the one with the most box colour is kept for the dash count.
    for (int row = juce::roundToInt (laneY + 6.0f) - 2; row <= juce::roundToInt (laneY + 6.0f) + 2; ++row)
    {
        const int n = pktest::countPixels (image, { (int) x0, row, (int) (x3 - x0), 1 }, Colours::vocalBox, 12);
        if (n > best)
            best = n, y = row;
    }
    int on = 0, flips = 0;
    bool last = false;
    // Starts and ends 2 px inside so that the box's upright sides are not taken for dashes.
    for (int x = (int) x0 + 2; x < (int) x3 - 2; ++x)
    {
        const bool dash = pktest::coloursNear (image.getPixelAt (x, y), Colours::vocalBox, 12);
        on += dash ? 1 : 0;
        // Each dash turns the colour on and off once, so a period of 10 px gives two flips. A box
        // 300 px wide leaves 296 to scan, and about 59 flips are expected.
        flips += dash != last ? 1 : 0;
        last = dash;
    }
    const float length = x3 - x0 - 4.0f;
    EXPECT_NEAR ((float) on / length, 0.58f, 0.13f) << "6 px of every 10, less the soft ends of each dash";
    EXPECT_NEAR ((float) flips, 2.0f * length / 10.0f, 6.0f) << "one dash every 10 px";

    // The prompt in paper at alpha 0xcc, left in the box; nothing of it beyond x0 + 360.
    const auto prompt = juce::Rectangle<float> (x0 + 12.0f, laneY, 360.0f, laneH).toNearestInt();
    // The lettering is blended with the ground, so light warm pixels are counted by range and not
    // by the exact paper colour.
    EXPECT_GT (countWhere (image, prompt, [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 140 && c.getBlue() > 110; }), 200);

    // No phrase handles; the phrase lines at 0 and 3 s.
    EXPECT_EQ (countWhere (image, juce::Rectangle<float> (x0, laneY, 10.0f, laneH).toNearestInt(), [] (juce::Colour c) {
                   return pktest::coloursNear (c, ComicPalette::orange, 20);
               }),
               0);
    // A row inside the UNDER lane, which holds no blocks here, so a phrase line is the only thing
    // that can be brighter than the pixel 3 px to its right. That comparison needs no exact
    // colour.
    const int mid = juce::roundToInt (s.underLaneY() + 10.0f);
    for (const float x : { x0, x3 })
        EXPECT_GT (image.getPixelAt ((int) x, mid).getBrightness(), image.getPixelAt ((int) x + 3, mid).getBrightness()) << "a line at " << x;
}

TEST_F (StripPaint, TheKeptPhraseIsDrawnInTealBarsAndTheTrimmedPartsInDimOnes)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    ASSERT_TRUE (loadVocal (processor, spokenVoice (4.0)));
    // The controller must know the new vocal before its phrase can be trimmed, and the view is
    // fitted only after the trim has moved the file's start.
    edit().syncFromProcessor();
    edit().setPhraseRange (1.0, 3.0);
    s.zoomToFit();
    const auto image = paintStrip();
    review ("trimmedVocal");

    const float laneY = s.vocalLaneY(), laneH = s.getLaneHeights().vocal;
    // Between the dashed box's edges (lane y + 6 and its bottom - 6).
    const int top = juce::roundToInt (laneY + 10.0f), height = juce::roundToInt (laneH - 20.0f);
    // The phrase begins at 0 on the strip. Keeping 1 to 3 s of a 4 s file therefore puts the kept
    // part at 0 to 2, the file's start at -1 and its end at 3.
    const float x0 = s.timeToX (0.0), x2 = s.timeToX (2.0);
    const float fileStart = s.timeToX (-1.0), fileEnd = s.timeToX (3.0);
    // Makes sure the first trimmed part is wide enough to probe once its margins are taken off.
    ASSERT_GT (x0 - fileStart, 60.0f);

    // The margins of 14 px keep clear of the orange handles at both ends of the phrase; at the
    // outer ends of the file 6 px are enough.
    const juce::Rectangle<int> kept ((int) x0 + 14, top, (int) (x2 - x0) - 28, height);
    const juce::Rectangle<int> before ((int) fileStart + 6, top, (int) (x0 - fileStart) - 12, height);
    const juce::Rectangle<int> after ((int) x2 + 14, top, (int) (fileEnd - x2) - 28, height);

    // Bars fill 2 of every 5 columns, so four pixels per column of width means an average bar
    // height of more than 10 px. The dim parts need just one per column, or 2.5 px.
    EXPECT_GT (countWhere (image, kept, isTealish), kept.getWidth() * 4) << "bright bars of the phrase";
    EXPECT_EQ (countWhere (image, kept, isBrownish), 0);
    for (const auto& trimmed : { before, after })
    {
        EXPECT_EQ (countWhere (image, trimmed, isTealish), 0) << "no bright bars off the phrase";
        EXPECT_GT (countWhere (image, trimmed, isBrownish), trimmed.getWidth()) << "dim bars of the trimmed parts";
    }

    // The bars stand 2 px wide on a 5 px grid anchored at the file's start.
    const int row = juce::roundToInt (laneY + laneH / 2.0f);
    int firstBar = -1;
    // Begins 20 px in, past the handle, and scans 20 px, which is four steps of the grid. The
    // middle row is used because the bars are centred on it.
    for (int x = (int) x0 + 20; x < (int) x0 + 40 && firstBar < 0; ++x)
        if (pktest::pixelIs (image, x, row, ComicPalette::teal, 8))
            firstBar = x;
    ASSERT_GE (firstBar, 0);
    EXPECT_TRUE (pktest::pixelIs (image, firstBar + 5, row, ComicPalette::teal, 8));
    EXPECT_TRUE (pktest::pixelIs (image, firstBar + 10, row, ComicPalette::teal, 8));
    // Adding 50, ten whole steps, leaves the remainder unchanged. A remainder up to 1 is accepted
    // because the scan may have met the second of a bar's two pixels: 131 px from the file's start
    // gives 1.
    EXPECT_NEAR (std::fmod ((float) firstBar - fileStart + 50.0f, 5.0f), 0.0f, 1.01f);

    // The phrase handles in orange at 0 and L.
    const auto handle = s.phraseEdgeRect (false);
    EXPECT_TRUE (pktest::pixelIs (image, juce::roundToInt (handle.getCentreX()) - 2, juce::roundToInt (handle.getY() + 6.0f), ComicPalette::orange, 8));
}

TEST_F (StripPaint, AVocalOfSilenceDrawsFlatBarsTwoPixelsTall)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    // Two seconds of zeros, so the 1 s mark probed below lies in the middle of the vocal.
    const auto file = writeBytes (scratch.file ("silence.wav"), wavBytes (8000, 1, 16000, false, [] (int, int) { return 0.0f; }));
    ASSERT_TRUE (loadVocal (processor, file));
    // One tick is enough for the strip to take up the new vocal; the overview is read straight
    // after it.
    s.timerCallback();
    // Silence has no peak to scale to, so the gain stops at 20 and stays finite.
    EXPECT_FLOAT_EQ (s.getOverview().gain, 20.0f);

    const auto image = paintStrip();
    const float cy = s.vocalLaneY() + s.getLaneHeights().vocal / 2.0f;
    const int x = juce::roundToInt (s.timeToX (1.0));
    // Within the lane the bars' teal lies only in the rows around the centre.
    const juce::Rectangle<int> lane (x - 10, (int) s.vocalLaneY() + 3, 20, (int) s.getLaneHeights().vocal - 6);
    // Starting values that no row can have. If no bar is found `bottom` stays -1, and the
    // assertion after the loop must catch that: the height would come out as -10001 and pass the
    // limit of 2.
    int top = 10000, bottom = -1;
    for (int yy = lane.getY(); yy < lane.getBottom(); ++yy)
        if (countWhere (image, { lane.getX(), yy, lane.getWidth(), 1 }, [] (juce::Colour c) { return c.getGreen() > 100 && c.getRed() < 80; }) > 0)
            top = std::min (top, yy), bottom = std::max (bottom, yy);
    ASSERT_GE (bottom, 0) << "bars are drawn";
    EXPECT_LE (bottom - top, 2) << "two pixels tall, with at most one row of edge";
    // Pixel rows are named by their top edge, so a bar 2 px tall around a centre of 100 fills rows
    // 99 and 100, whose mean is 99.5.
    EXPECT_NEAR ((float) (top + bottom) / 2.0f, cy - 0.5f, 1.5f);
}

//==============================================================================
// Blorts

TEST_F (StripPaint, AMissingSampleIsRedWithItsFileNameInPaperAndAnExistingOneIsNot)
{
    const auto present = writeVoice (scratch.file ("present.wav"), 1.0);
    struct MissingCase
    {
        const char* name;
        juce::String path;
        bool missing;
    };
    // The label and the block colour must follow the `missing` flag alone; the block's time, lane
    // and kind are the same in all three rows.
    const MissingCase cases[] = {
        { "a relative path", "samples/clap.wav", true },
        { "an absolute path to no file", scratch.file ("absent.wav").getFullPathName(), true },
        { "an existing absolute path", present.getFullPathName(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto t = emptyTreatment();
        auto b = blortIn (BlortKind::sample, 0.5, 2.5, BlortLane::over);
        b.samplePath = c.path.toStdString();
        t.sounds.push_back (b);
        auto& s = stripOn (t, 1640, 372);
        // The processor lists missing samples under the path just as the block stores it, so the
        // relative one is looked up unchanged.
        EXPECT_EQ (processor.getMissingSamples().contains (c.path), c.missing);

        const auto image = paintStrip();
        review (c.missing ? "missing" : "present");
        // Taken 6 px inside the block to leave its outline out of the counts.
        const auto inner = pixels (boundsOf (Selection::blort (0)).reduced (6.0f));
        const int red = pktest::countPixels (image, inner, ComicPalette::red, 12);
        const int paper = pktest::countPixels (image, inner, ComicPalette::paper, 12);
        const int own = pktest::countPixels (image, inner, blortBlockColour (b), 12);
        const int yellow = pktest::countPixels (image, inner, ComicPalette::yellow, 12);
        // The fill must cover more than half of the inner area, which leaves room for the
        // lettering. The zero counts show that neither look borrows the other's colours.
        const int area = inner.getWidth() * inner.getHeight();

        if (c.missing)
        {
            EXPECT_GT (red, area / 2) << "drawn red";
            EXPECT_GT (paper, 60) << "\"MISSING: \" and the file name in paper";
            EXPECT_EQ (yellow, 0);
        }
        else
        {
            EXPECT_EQ (red, 0);
            EXPECT_GT (own, area / 2) << "its own colour";
            EXPECT_GT (yellow, 60) << "the file name in yellow";
            EXPECT_EQ (paper, 0);
        }
        (void) s;
    }
}

TEST_F (StripPaint, AMissingLabelIsLongerThanTheFileNameAlone)
{
    // The same block, missing and present: the missing label runs further right.
    const auto present = writeVoice (scratch.file ("clap.wav"), 1.0);
    // Index 0 is for the present file and 1 for the missing one.
    int rightmost[2] = {};
    for (const bool missing : { false, true })
    {
        auto t = emptyTreatment();
        auto b = blortIn (BlortKind::sample, 0.5, 2.8, BlortLane::over);
        // Both paths end in "clap.wav", so any extra length of the label comes from what is
        // written before the name. The "sub" folder is never made, which is what makes that path
        // missing.
        b.samplePath = (missing ? scratch.file ("sub/clap.wav") : present).getFullPathName().toStdString();
        t.sounds.push_back (b);
        stripOn (t, 1640, 372);
        const auto image = paintStrip();
        const auto inner = pixels (boundsOf (Selection::blort (0)).reduced (4.0f));
        const auto letters = missing ? ComicPalette::paper : ComicPalette::yellow;
        // Goes from left to right and overwrites the result at each hit, so the last column with
        // lettering remains.
        for (int x = inner.getX(); x < inner.getRight(); ++x)
            if (pktest::countPixels (image, { x, inner.getY(), 1, inner.getHeight() }, letters, 12) > 0)
                rightmost[missing ? 1 : 0] = x;
    }
    EXPECT_GT (rightmost[1], rightmost[0] + 60) << "\"MISSING: \" comes before the name";
}

TEST_F (StripPaint, AShortOneShotsBurstWordRunsUpToFortyPixelsPastItsBlock)
{
    auto t = emptyTreatment();
    // Only 0.2 s long, so the word cannot fit inside the block and has to run over its edge.
    t.sounds.push_back (blortIn (BlortKind::whoosh, 1.0, 1.2, BlortLane::over));
    auto& s = stripOn (t, 1640, 372);
    const auto image = paintStrip();
    review ("burst");

    const auto& block = placedOf (Selection::blort (0));
    const int right = juce::roundToInt (block.bounds.getRight());
    const auto row = block.rowBounds.toNearestInt();
    // Looks from 2 to 38 px past the block, inside the 40 px allowed; the next check starts at 41.
    // The row's height is used because the word may stand taller than the block.
    EXPECT_GT (pktest::countPixels (image, { right + 2, row.getY(), 36, row.getHeight() }, ComicPalette::yellow, 12), 30)
        << "the word runs past the block";
    EXPECT_EQ (pktest::countPixels (image, { right + 41, row.getY(), 200, row.getHeight() }, ComicPalette::yellow, 12), 0)
        << "but no further than 40 px";

    // Longer than two seconds, or a reese, it is a label inside the block.
    for (const auto& blort : { blortIn (BlortKind::whoosh, 1.0, 3.1, BlortLane::over), blortIn (BlortKind::reese, 1.0, 1.2, BlortLane::over) })
    {
        auto longer = emptyTreatment();
        longer.sounds.push_back (blort);
        stripOn (longer, 1640, 372);
        const auto labelled = paintStrip();
        // `stripOn` has replaced the strip, so the block is looked up again; the one found earlier
        // belonged to the old strip.
        const auto& b = placedOf (Selection::blort (0));
        EXPECT_EQ (pktest::countPixels (labelled, { juce::roundToInt (b.bounds.getRight()) + 6, b.rowBounds.toNearestInt().getY(), 60, b.rowBounds.toNearestInt().getHeight() }, ComicPalette::yellow, 12),
                   0);
    }
    (void) s;
}

TEST_F (StripPaint, ADisabledBlockIsHatchedAtFourTenthsOpacity)
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortIn (BlortKind::whoosh, 0.5, 2.9, BlortLane::over));
    stripOn (t, 1640, 372);
    const auto enabled = paintStrip();
    // Measured on the enabled strip and used for all three images, which works because the size
    // and the block's times do not change.
    const auto area = pixels (boundsOf (Selection::blort (0)).reduced (8.0f));

    auto off = t;
    off.sounds[0].enabled = false;
    stripOn (off, 1640, 372);
    const auto disabled = paintStrip();
    review ("disabled");

    auto none = emptyTreatment();
    stripOn (none, 1640, 372);
    // The same strip with no blocks, painted to learn what lies behind each pixel of the faded
    // one.
    const auto ground = paintStrip();

    const auto fill = juce::Colour (0xff3fa9f5);
    int plain = 0, faded = 0, hatched = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Only pixels that show the plain fill when enabled are compared, so lettering,
            // outline and shading stay out of the count.
            if (! pktest::coloursNear (enabled.getPixelAt (x, y), fill, 2))
                continue;
            ++plain;
            // Four tenths of the fill over six tenths of the ground, channel by channel: a ground
            // of 45 under the fill's blue of 245 should give 45 + 0.4 x 200 = 125.
            const auto expected = ground.getPixelAt (x, y).interpolatedWith (fill, 0.4f);
            const auto seen = disabled.getPixelAt (x, y);
            if (pktest::coloursNear (seen, expected, 6))
                ++faded;
            else if (seen.getBrightness() < expected.getBrightness() - 0.1f)
                ++hatched;
        }
    // Enough pixels have to be compared for the shares below to mean anything.
    ASSERT_GT (plain, 500);
    EXPECT_GT (faded, plain / 2) << "the fill at 0.4 over the ground";
    EXPECT_GT (hatched, plain / 10) << "ink hatching over it";
    EXPECT_EQ (pktest::countPixels (disabled, area, fill, 30), 0) << "nothing of it at full strength";
}

TEST_F (StripPaint, TheSelectedBlockHasItsTealFrameTrimHandlesAndFadeHandles)
{
    auto t = emptyTreatment();
    t.sounds.push_back (blortIn (BlortKind::explosion, 0.5, 2.5, BlortLane::over));
    t.sounds[0].fadeInSeconds = 0.5f;
    t.effects.push_back (zorpAt (ZorpKind::crush, 0.0, 3.0));
    auto& s = stripOn (t, 1640, 372);
    // The frame and the handles belong to the selection, so nothing below would be drawn without
    // it.
    edit().select (Selection::blort (0));
    const auto image = paintStrip();
    review ("selected");

    const auto b = boundsOf (Selection::blort (0));
    // The frame lies outside the block, so it is looked for 4 px above the block's top edge.
    EXPECT_TRUE (pktest::pixelIs (image, juce::roundToInt (b.getCentreX()), juce::roundToInt (b.getY() - 4.0f), ComicPalette::teal, 8));
    for (const bool end : { false, true })
    {
        const auto handle = s.trimHandleRect (end);
        // Six pixels below the handle's top is clear of the arrow, which sits at the centre and is
        // probed next.
        EXPECT_TRUE (pktest::pixelIs (image, juce::roundToInt (handle.getCentreX()), juce::roundToInt (handle.getY() + 6.0f), ComicPalette::orange, 10));
        EXPECT_TRUE (pktest::pixelIs (image, juce::roundToInt (handle.getCentreX()), juce::roundToInt (handle.getCentreY()), ComicPalette::ink, 30)) << "the arrow";
    }
    const auto fade = s.fadeHandleRect (0, false);
    // The handle stands where the fade ends: at 100 px per second a fade of 0.5 s puts it 50 px
    // right of the block's left edge.
    EXPECT_NEAR (fade.getX(), b.getX() + 0.5f * (float) s.getPixelsPerSecond(), 0.01f);
    EXPECT_TRUE (pktest::pixelIs (image, juce::roundToInt (fade.getCentreX()), juce::roundToInt (fade.getCentreY()), ComicPalette::white, 4));

    // The fade-in triangle darkens the block's top-left corner.
    const auto corner = image.getPixelAt (juce::roundToInt (b.getX() + 6.0f), juce::roundToInt (b.getY() + 14.0f));
    const auto middle = image.getPixelAt (juce::roundToInt (b.getCentreX()), juce::roundToInt (b.getY() + 14.0f));
    EXPECT_LT (corner.getBrightness(), middle.getBrightness());

    // The Zorp (not selected) shows its caption in the yellow of a vocal Zorp.
    const auto zorp = pixels (boundsOf (Selection::zorp (0)).reduced (6.0f));
    // A third is enough, since the caption and other drawing take up part of the block.
    EXPECT_GT (pktest::countPixels (image, zorp, ComicPalette::yellow, 8), zorp.getWidth() * zorp.getHeight() / 3);
}

TEST_F (StripPaint, AnHourLongZorpAtFullZoomIsStillDrawnAcrossTheStrip)
{
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::crush, -3600.0, 3600.0));
    auto& s = stripOn (t, 1640, 372);
    // A factor of 100 asks for more than the strip allows, so the scale stops at its limit of 800.
    s.zoomAround (100.0, 800.0f);
    ASSERT_DOUBLE_EQ (s.getPixelsPerSecond(), 800.0);
    wheel ({ 800.0f, 100.0f }, 0.0f, -8000.0f * notch, shiftKey); // to the middle of the hour
    ASSERT_NEAR (s.getViewStart(), 0.0, 100.0);
    // The left end is at 3600 s x 800 = 2.88 million px before time 0, far outside the image. The
    // part that crosses the strip must still be filled.
    ASSERT_LT (boundsOf (Selection::zorp (0)).getX(), -1.0e6f);

    const auto image = paintStrip();
    const auto b = boundsOf (Selection::zorp (0));
    // A band of 1000 px well away from the strip's ends, so only the Zorp's middle can colour it.
    const auto band = juce::Rectangle<int> (300, juce::roundToInt (b.getY() + 6.0f), 1000, juce::roundToInt (b.getHeight() - 12.0f));
    EXPECT_GT (pktest::countPixels (image, band, ComicPalette::yellow, 8), band.getWidth() * band.getHeight() / 3);
}

//==============================================================================
// Playhead and scrollbars

TEST_F (StripPaint, ThePlayheadIsWhiteInsideTheLaneAreaOnlyAndGoneOncePlaybackStops)
{
    auto& s = stripOn (emptyTreatment(), 1640, 372);
    const auto whiteColumn = [] (const juce::Image& image, int x) {
        // Two columns, because the line may fall on either side of the rounded position. They hold
        // 2 x 290 = 580 pixels, of which more than 250 must be white, so one solid column is
        // enough.
        return pktest::countPixels (image, { x - 1, 60, 2, 290 }, ComicPalette::white, 4);
    };

    processor.playing = true;
    processor.playheadSeconds = 1.0f;
    const int x = juce::roundToInt (s.timeToX (1.0));
    auto image = paintStrip();
    EXPECT_GT (whiteColumn (image, x), 250);
    EXPECT_TRUE (pktest::pixelIs (image, x, 42, ComicPalette::white, 4)) << "the triangle under the ruler's top";

    processor.playheadSeconds = -2.0f; // left of the lane area
    const int left = juce::roundToInt (s.timeToX (-2.0));
    // Confirms that the playhead's time really falls left of the lanes; otherwise the zero count
    // below would prove nothing.
    ASSERT_LT (left, 96);
    image = paintStrip();
    EXPECT_EQ (pktest::countPixels (image, { 0, 44, 96, 300 }, ComicPalette::white, 4), 0) << "never left of x 96";

    processor.playheadSeconds = 1.0f;
    // The time goes back to where the line was seen before and only the playing flag is off, so
    // the flag alone must hide it.
    processor.playing = false;
    image = paintStrip();
    EXPECT_EQ (whiteColumn (image, x), 0);
}

TEST_F (StripPaint, ScrollbarsShowOnlyWhenThereIsMoreToSee)
{
    auto t = emptyTreatment();
    // Eight Zorps over the same time cannot share a row, and together they need more height than
    // the ZORP band has.
    for (int i = 0; i < 8; ++i)
        t.effects.push_back (zorpAt (ZorpKind::crush, 0.5, 2.0));
    auto& s = stripOn (t);
    auto image = paintStrip();
    review ("zorpScrollbar");
    const auto thumb = s.zorpThumbRect();
    EXPECT_TRUE (pktest::pixelIs (image, juce::roundToInt (thumb.getCentreX()), juce::roundToInt (thumb.getCentreY()), ComicPalette::orange, 8));
    EXPECT_FALSE (s.isTimeScrollbarShown());
    // The drop still fits in time, so the place of the time scrollbar must stay free of its
    // orange.
    EXPECT_EQ (pktest::countPixels (image, { 96, 362, 550, 6 }, ComicPalette::orange, 8), 0);

    // The anchor is the middle of the lane, 96 + 550 / 2 = 371. At three times the scale a third
    // of the time is in view, so the thumb is a third of the lane, about 183 px.
    s.zoomAround (3.0, 371.0f);
    image = paintStrip();
    ASSERT_TRUE (s.isTimeScrollbarShown());
    const auto time = s.timeThumbRect();
    EXPECT_NEAR (time.getWidth(), 550.0f / 3.0f, 0.01f);
    EXPECT_TRUE (pktest::pixelIs (image, juce::roundToInt (time.getCentreX()), juce::roundToInt (time.getCentreY()), ComicPalette::orange, 8));
    review ("timeScrollbar");
}

TEST_F (StripPaint, AFullDropDrawsEveryBlockInItsColour)
{
    auto t = emptyTreatment();
    const BlortKind kinds[] = { BlortKind::whoosh, BlortKind::reese, BlortKind::laser_shot, BlortKind::explosion,
                                BlortKind::impact, BlortKind::riser_sweep, BlortKind::downlifter, BlortKind::sample };
    for (int i = 0; i < 8; ++i)
    {
        // Even blocks last 0.4 s and odd ones 2.2 s, so both burst words and inside labels occur,
        // and every third block goes to the UNDER lane. Block 3, for example, runs from 1.35 to
        // 3.55 s in UNDER and block 7 from 3.15 to 5.35 s in OVER.
        auto b = blortIn (kinds[i], 0.45 * i, 0.45 * i + (i % 2 == 0 ? 0.4 : 2.2), i % 3 == 0 ? BlortLane::under : BlortLane::over);
        b.fadeOutSeconds = 0.2f;
        if (kinds[i] == BlortKind::sample)
            b.samplePath = "kits/missing clap.wav";
        t.sounds.push_back (b);
    }
    const ZorpKind zorps[] = { ZorpKind::polish, ZorpKind::pitch, ZorpKind::crush, ZorpKind::laser,
                               ZorpKind::stutter, ZorpKind::echo_throw, ZorpKind::reverb, ZorpKind::pump };
    for (int i = 0; i < 8; ++i)
    {
        auto z = zorpAt (zorps[i], 0.3 * i, 0.3 * i + 1.2, i == 0);
        if (i == 6)
            z.target = pk::drop::ZorpTarget::blorts;
        t.effects.push_back (z);
    }
    // Replaces the last Zorp of the loop with one that sits on a Blort, so all three targets are
    // present. The sync must follow, once the lists are complete.
    t.effects[7] = zorpOnBlort (ZorpKind::pump, 2);
    t.syncBlortZorps();

    auto& s = stripOn (t, 1640, 372);
    ASSERT_TRUE (loadVocal (processor, spokenVoice (3.0)));
    edit().syncFromProcessor();
    // The vocal is brought to the controller first and then to the strip by a tick, so the lane is
    // painted with its bars.
    s.timerCallback();
    edit().select (Selection::blort (1));
    const auto image = paintStrip();
    review ("fullDrop");

    for (const auto& block : s.getPlacedBlocks())
    {
        // Cut to the part of the strip where lanes are drawn; a block with nothing left there has
        // no colour to look for.
        const auto inner = block.bounds.reduced (6.0f).toNearestInt().getIntersection ({ 96, 58, 1544, 300 });
        if (inner.isEmpty())
            continue;
        juce::Colour fill;
        if (block.selection.isZorp())
        {
            const auto& z = edit().getWorking().effects[(std::size_t) block.selection.index];
            // Yellow marks a Zorp on the vocal; both kinds of Zorp on Blorts are orange.
            fill = z.target == pk::drop::ZorpTarget::vocal ? ComicPalette::yellow : ComicPalette::orange;
            if (inner.getBottom() <= juce::roundToInt (s.zorpLaneY()) || inner.getY() >= juce::roundToInt (s.underLaneY()))
                continue; // scrolled out of the ZORP band
        }
        else
        {
            const auto& b = edit().getWorking().sounds[(std::size_t) block.selection.index];
            // The sample's path leads to no file, so it is expected in the red of a missing one
            // and not in its own colour.
            fill = b.kind == BlortKind::sample ? ComicPalette::red : blortBlockColour (b);
            // The small excess over 2 allows for rounding when the start is taken from the end, so
            // a block of exactly two seconds still counts as short.
            if (b.kind != BlortKind::sample && b.kind != BlortKind::reese && b.end - b.start <= 2.000001)
            {
                // A burst word covers a short one-shot's small block; it is yellow over the row.
                const auto row = block.rowBounds.withTrimmedRight (-40.0f).toNearestInt();
                EXPECT_GT (pktest::countPixels (image, row, ComicPalette::yellow, 10), 30) << "Blort " << block.selection.index;
                continue;
            }
        }
        // A single pixel is enough here, because lettering, handles and the selection's frame may
        // cover much of a block.
        EXPECT_GT (pktest::countPixels (image, inner, fill, 10), 0)
            << (block.selection.isZorp() ? "Zorp " : "Blort ") << block.selection.index;
    }
}

TEST_F (StripPaint, AZorpScrolledOutOfItsBandShowsNoHandles)
{
    auto t = emptyTreatment();
    for (int i = 0; i < 8; ++i)
        t.effects.push_back (zorpAt (ZorpKind::crush, 0.5, 2.0));
    auto& s = stripOn (t, 658, 240);
    edit().select (Selection::zorp (7));
    // Proves that the last Zorp starts below the visible part of the band, so the missing handle
    // is due to the scrolling.
    ASSERT_GT (boundsOf (Selection::zorp (7)).getY(), s.zorpLaneY() + s.getLaneHeights().zorpVisible);

    const auto hidden = paintStrip();
    const auto handle = s.trimHandleRect (false).toNearestInt();
    EXPECT_EQ (pktest::countPixels (hidden, handle, ComicPalette::orange, 10), 0);

    // A plain wheel turn over the ZORP band scrolls its rows. A hundred notches is far more than
    // eight rows need, so the scroll comes to rest at its end, with the last Zorp in view.
    wheel ({ 300.0f, s.zorpLaneY() + 5.0f }, 0.0f, -100.0f * notch); // scroll it into view
    const auto shown = paintStrip();
    // The handle's place is asked for again because it moved with the scroll; the earlier
    // rectangle would miss it.
    EXPECT_GT (pktest::countPixels (shown, s.trimHandleRect (false).toNearestInt(), ComicPalette::orange, 10), 50);
}
