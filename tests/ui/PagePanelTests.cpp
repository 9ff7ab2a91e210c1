// The page background, the drop-strip frame, the splash panel, the caption tag and the bubbles.

#include "PaintedImages.h"
#include "TestPictures.h"

#include "ui/look/ComicDrawing.h"
#include "ui/look/PageLayout.h"
#include "ui/widgets/CaptionTag.h"
#include "ui/widgets/PageBackground.h"
#include "ui/widgets/PanelFrame.h"
#include "ui/widgets/SpeechBubble.h"
#include "ui/widgets/SplashPanel.h"

#include <gtest/gtest.h>

using namespace Plonkwerk::UI;

namespace
{
// Paints single widgets into images and compares chosen pixels with colours worked out from the
// page palette. A typical test builds its widget on the stack, gives it bounds, sets a state,
// paints it and probes the result; the state setters are also checked with a repaint counter,
// attached once the bounds are set. Flat fills get a small or zero tolerance, while scaled
// pictures and slanted or lettered edges get a wider one. The fixture clears unused pictures from
// JUCE's process-wide image cache between tests.
const auto ink = ComicPalette::ink;
const auto clear = juce::Colours::transparentBlack;

// Gives the colour of a translucent dot or shadow lying on an opaque base, so a probe can name the
// palette colour and its alpha instead of a blended number.
juce::Colour over (juce::Colour base, juce::Colour top)
{
    return base.overlaidWith (top);
}

class Panels : public ::testing::Test
{
protected:
    // Runs after the test body's own widgets are gone, so images that they alone shared with the
    // cache count as unused and are dropped. A widget still alive here would keep its image
    // cached.
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
};

TEST_F (Panels, PageBackgroundIsPaperWithRedDotsShadowsAndThreePanels)
{
    PageBackground background;
    background.setBounds (PageLayout::page());
    EXPECT_TRUE (background.isOpaque());
    EXPECT_NE (background.getCachedComponentImage(), nullptr) << "buffered to an image";
    // Both flags are written by reference. Starting them at true means the false checked below
    // must have come from the component.
    bool clicks = true, childClicks = true;
    background.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    const auto page = pktest::paintComponent (background);
    pktest::keepForReview (page, "page");

    const auto paper = ComicPalette::paper;
    // The alpha is given as a byte, so the expected blend does not depend on how a fractional
    // alpha is rounded.
    const auto pageDot = over (paper, ComicPalette::red.withAlpha ((juce::uint8) 0x40));
    // The points follow from the region corners. The tabs start at (16, 254) with a dot pitch of
    // 6: (79, 287) is (63, 33) from that corner, ten and five pitches plus 3, the middle of a dot,
    // while (76, 284) is (60, 30), where four dot cells meet. In the palette, at (16, 908) with
    // pitch 9, the offsets are (94, 49) and (90, 45). A moved region or another pitch needs these
    // points worked out again.
    const struct
    {
        const char* what;
        int x, y;
        juce::Colour expected;
    } probes[] = {
        { "paper between the page dots", 8, 8, paper },
        { "a page dot (pitch 8, first at 4)", 4, 4, pageDot },
        { "the drop strip's own shadow under its widget", 408, 488, ink },
        { "the drop strip's region is not filled: paper beside its shadow", 16, 336, paper },
        { "the footer strip lies on paper", 408, 1256, paper },
        { "the splash's ink shadow right of it", 1663, 104, ink },
        { "the splash's soft shadow beyond the ink", 1671, 104, over (paper, juce::Colours::black.withAlpha ((juce::uint8) 0x40)) },
        { "chapter tabs: purple between dots", 76, 284, ComicPalette::purple },
        { "chapter tabs: a dot (pitch 6 from the region's corner)", 79, 287, over (ComicPalette::purple, juce::Colours::black.withAlpha ((juce::uint8) 0x80)) },
        { "chapter tabs: the outline centred on the edge", 17, 300, ink },
        { "chapter tabs: the outline outside the edge", 14, 300, ink },
        { "palette: paper darker(0.04)", 106, 953, juce::Colour (0xffe8dfc4) },
        { "palette: a dot (pitch 9)", 110, 957, over (juce::Colour (0xffe8dfc4), ComicPalette::red.withAlpha ((juce::uint8) 0x4c)) },
        { "transport: orange", 76, 1138, ComicPalette::orange },
        { "transport: a dot", 79, 1141, over (ComicPalette::orange, juce::Colours::black.withAlpha ((juce::uint8) 0x59)) },
        { "below the transport: its ink shadow", 400, 1223, ink },
    };

    // A tolerance of 3 levels leaves room for rounding in the blends. The splash region ends at x
    // = 1656, so 1663 is 7 pixels past it, in the ink shadow, and 1671 is the page's last column,
    // where just the soft shadow reaches.
    for (const auto& p : probes)
        EXPECT_TRUE (pktest::pixelIs (page, p.x, p.y, p.expected, 3)) << p.what;
}

// Three points along row 40 tell the rings apart: x = 2 lies in the ink outline, x = 8 in the band
// that turns teal, and x = 13 just inside that band, which must stay clear.
TEST_F (Panels, PanelFrameIsInkAndTealWhileHighlighted)
{
    PanelFrame frame;
    frame.setBounds (0, 0, 100, 80);
    auto& repaints = pktest::countRepaints (frame);

    const auto plain = pktest::paintComponent (frame);
    EXPECT_TRUE (pktest::pixelIs (plain, 2, 40, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (plain, 8, 40, clear, 0));
    EXPECT_TRUE (pktest::pixelIs (plain, 50, 40, clear, 0));

    frame.setHighlighted (true);
    // The repeated call changes nothing and must not repaint. The count of 1 also shows that
    // painting the image above was not counted.
    frame.setHighlighted (true);
    EXPECT_EQ (repaints.count, 1);

    const auto lit = pktest::paintComponent (frame);
    pktest::keepForReview (lit, "highlighted");
    EXPECT_TRUE (pktest::pixelIs (lit, 8, 40, ComicPalette::teal, 0));
    EXPECT_TRUE (pktest::pixelIs (lit, 13, 40, clear, 0));
    EXPECT_TRUE (pktest::pixelIs (lit, 50, 40, clear, 0));
}

/** The banner test picture: blue above row 30, green for rows 30 to 240, red below. */
pktest::PictureBytes bandedBanner()
{
    // Each number is the first row of its band, so green covers 211 rows, exactly what the panel
    // should cut out at its plain size. Blue or red in such a splash means that the cut has moved.
    return pktest::bandedJpeg ("banner", 1594, 362, { { 0, juce::Colours::blue }, { 30, juce::Colours::lime }, { 241, juce::Colours::red } });
}

// The 3 pixel frame leaves an inner area of 1634 x 216. At the picture's full width of 1594 that
// shape needs 216 * 1594 / 1634 = 210.7, so 211 rows. They start at row 30, above the middle of
// the picture; a centred cut would start near row 75.
TEST_F (Panels, SplashShowsRowsThirtyToTwoHundredFortyOfTheBanner)
{
    const auto bytes = bandedBanner();
    SplashPanel splash (bytes.data, bytes.size);
    splash.setBounds (0, 0, 1640, 222);

    ASSERT_TRUE (splash.getBanner().isValid());
    EXPECT_EQ (splash.bannerSourceArea(), juce::Rectangle<int> (0, 30, 1594, 211));

    const auto image = pktest::paintComponent (splash);
    pktest::keepForReview (image, "banner");

    // y = 8 and y = 210 show about rows 35 and 232 of the picture, close to the ends of the green
    // band, so a cut that slid by ten rows would bring in another colour. The tolerance of 24
    // allows for JPEG loss.
    for (int y : { 8, 60, 111, 160, 210 })
        for (int x : { 20, 820, 1620 })
            EXPECT_TRUE (pktest::pixelIs (image, x, y, juce::Colours::lime, 24)) << x << ", " << y;

    EXPECT_TRUE (pktest::pixelIs (image, 1, 100, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 820, 220, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 8, 100, juce::Colours::lime, 24)) << "no teal without the drag hint";

    // Painted at a page scale of 1.25, and after a resize, the same band fills the inner area.
    const auto scaled = pktest::paintImage (2050, 278, [&] (juce::Graphics& g) {
        // The panel grows to 2050 x 277.5, hence an image 278 high. Rows 10, 262 and 276 of it are
        // rows 8, 209.6 and 220.8 of the panel: twice the banner, then the bottom outline.
        g.addTransform (juce::AffineTransform::scale (1.25f));
        splash.paint (g);
    });
    pktest::keepForReview (scaled, "scaled");
    EXPECT_TRUE (pktest::pixelIs (scaled, 1025, 10, juce::Colours::lime, 24));
    EXPECT_TRUE (pktest::pixelIs (scaled, 1025, 262, juce::Colours::lime, 24));
    EXPECT_TRUE (pktest::pixelIs (scaled, 1025, 276, ink, 0));

    // At half the width the inner area is 814 x 216 and would need 216 * 1594 / 814 = 423 rows.
    // The picture has 362, so the panel takes them all and gives up the aspect ratio.
    splash.setBounds (0, 0, 820, 222);
    EXPECT_EQ (splash.bannerSourceArea(), juce::Rectangle<int> (0, 0, 1594, 362)) << "the whole picture, squeezed: no taller band exists";
    EXPECT_TRUE (pktest::pixelIs (pktest::paintComponent (splash), 410, 111, juce::Colours::lime, 24));
    // The full width is restored because the drag hint probes below, such as the centre at x =
    // 820, assume it.
    splash.setBounds (0, 0, 1640, 222);

    splash.setDragHint (true);
    const auto hinted = pktest::paintComponent (splash);
    pktest::keepForReview (hinted, "dragHint");
    EXPECT_TRUE (pktest::pixelIs (hinted, 8, 100, ComicPalette::teal, 0));
    EXPECT_TRUE (pktest::pixelIs (hinted, 820, 111, juce::Colours::lime, 24));
}

TEST_F (Panels, TheSamePictureBytesDecodeToTheSameImage)
{
    const auto bytes = bandedBanner();
    SplashPanel first (bytes.data, bytes.size);
    SplashPanel second (bytes.data, bytes.size);
    // Comparing the pixel data pointers, not the colours, shows that both panels share one decoded
    // image.
    EXPECT_EQ (first.getBanner().getPixelData(), second.getBanner().getPixelData());
}

TEST_F (Panels, AnUndecodableBannerLeavesTheInnerAreaInk)
{
    for (const auto& bytes : { pktest::junkPicture(), pktest::truncatedPicture(), pktest::PictureBytes {} })
    {
        SplashPanel splash (bytes.data, bytes.size);
        splash.setBounds (0, 0, 1640, 222);
        EXPECT_FALSE (splash.getBanner().isValid());
        EXPECT_TRUE (splash.bannerSourceArea().isEmpty());

        const auto image = pktest::paintComponent (splash);
        // The outline and the bare inner area are both ink, so one count over the whole panel
        // covers them together.
        EXPECT_EQ (pktest::countPixels (image, { 0, 0, 1640, 222 }, ink, 0), 1640 * 222);
    }
}

// Two 3 pixel edges need 6 pixels, so a width of 5 leaves no inner area and the source area must
// come out empty. The drag hint is on to show that its teal is not drawn there either.
TEST_F (Panels, ASplashUnderSixPixelsDrawsOnlyItsOutline)
{
    const auto bytes = bandedBanner();
    SplashPanel splash (bytes.data, bytes.size);
    splash.setBounds (0, 0, 5, 100);
    splash.setDragHint (true);

    const auto image = pktest::paintComponent (splash);
    pktest::keepForReview (image, "narrow");
    EXPECT_TRUE (splash.bannerSourceArea().isEmpty());
    EXPECT_EQ (pktest::countPixels (image, image.getBounds(), ink, 0), 5 * 100) << "nothing but the ink outline";
}

TEST_F (Panels, CaptionDefaultsToMeanwhileAndPassesOnlyChanges)
{
    SplashPanel splash (nullptr, 0);
    auto& tag = splash.getCaptionTag();
    // fromUTF8 is needed because the escape is three bytes of one character, which a juce::String
    // made from a plain literal would not join.
    const auto meanwhile = juce::String::fromUTF8 ("MEANWHILE, IN THE BOOTH\xe2\x80\xa6");

    EXPECT_EQ (SplashPanel::defaultCaption(), meanwhile);
    EXPECT_EQ (tag.getText(), meanwhile) << "from the constructor";
    EXPECT_EQ (splash.getComponentID(), "splash");
    EXPECT_EQ (tag.getComponentID(), "captionTag");

    // The bounds are set before the counter is attached, so the repaint caused by resizing stays
    // out of the counts below.
    tag.setBounds (0, 0, 356, 41);
    auto& repaints = pktest::countRepaints (tag);

    splash.setCaption ("VOCAL LOADED", "take.wav", false);
    splash.setCaption ("VOCAL LOADED", "take.wav", false);
    EXPECT_EQ (repaints.count, 1) << "the same values twice repaint once";
    EXPECT_EQ (tag.getText(), "VOCAL LOADED");
    EXPECT_EQ (tag.getSecondLine(), "take.wav");

    splash.setCaption ("VOCAL LOADED", "take.wav", true);
    EXPECT_EQ (repaints.count, 2) << "the alert flag alone is a change";
    EXPECT_TRUE (tag.isAlert());

    // Text, second line and alert flag change together here, yet the count goes from 2 to 3: one
    // call costs one repaint.
    splash.setCaption ({}, {}, false);
    EXPECT_EQ (tag.getText(), meanwhile) << "an empty text shows the default caption";
    EXPECT_EQ (tag.getSecondLine(), "");
    EXPECT_EQ (repaints.count, 3);
}

TEST_F (Panels, DragHintRepaintsOnlyOnAChange)
{
    SplashPanel splash (nullptr, 0);
    splash.setBounds (0, 0, 200, 100);
    auto& repaints = pktest::countRepaints (splash);
    splash.setDragHint (false);
    EXPECT_EQ (repaints.count, 0);
    splash.setDragHint (true);
    splash.setDragHint (true);
    EXPECT_EQ (repaints.count, 1);
}

TEST_F (Panels, CaptionTagBoxLinesAndAlertColour)
{
    CaptionTag tag;
    tag.setBounds (0, 0, 356, 41);

    tag.setText ("VOCAL LOADED", {}, false);
    // The box is as wide as its lettering plus 8 pixels on either side. It leaves 3 pixels of the
    // component for the shadow, which is why two lines give 41 - 3 = 38.
    auto box = tag.boxBounds();
    EXPECT_EQ (box.getHeight(), 27.0f);
    EXPECT_NEAR (box.getWidth(), comicFontSpaced (20.0f).getStringWidthFloat ("VOCAL LOADED") + 16.0f, 0.01f);

    auto image = pktest::paintComponent (tag);
    pktest::keepForReview (image, "oneLine");
    EXPECT_TRUE (pktest::pixelIs (image, 4, 24, ComicPalette::yellow, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 0, 10, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 10, 28, ink, 0)) << "the shadow below";
    EXPECT_TRUE (pktest::pixelIs (image, 10, 35, clear, 0)) << "no second line: the box is 27 high";
    // The counted area starts 8 pixels in and is 16 narrower than the box, so the outline is left
    // out and ink found there must be lettering.
    EXPECT_EQ (pktest::countPixels (image, { 8, 2, (int) box.getWidth() - 16, 23 }, ComicPalette::red, 40), 0);
    EXPECT_GT (pktest::countPixels (image, { 8, 2, (int) box.getWidth() - 16, 23 }, ink, 40), 20);

    tag.setText ("COULDN'T LOAD", "The file is empty", true);
    box = tag.boxBounds();
    EXPECT_EQ (box.getHeight(), 38.0f) << "a second line grows the box to the tag's height";
    image = pktest::paintComponent (tag);
    pktest::keepForReview (image, "alertTwoLines");
    EXPECT_TRUE (pktest::pixelIs (image, 4, 33, ComicPalette::yellow, 0));
    EXPECT_GT (pktest::countPixels (image, { 8, 2, (int) box.getWidth() - 16, 19 }, ComicPalette::red, 40), 20) << "an alert is red";
    EXPECT_GT (pktest::countPixels (image, { 8, 23, (int) box.getWidth() - 16, 13 }, ink, 60), 10) << "the small print";

    tag.setText ({}, {}, false);
    EXPECT_TRUE (pktest::paintedBounds (pktest::paintComponent (tag)).isEmpty()) << "nothing without texts";
}

TEST_F (Panels, ALongCaptionIsSqueezedAndCutInsideItsBox)
{
    CaptionTag tag;
    tag.setBounds (0, 0, 356, 41);
    tag.setText ("A VERY LONG CAPTION THAT CAN NEVER FIT INTO THE LITTLE YELLOW BOX", {}, false);
    const auto box = tag.boxBounds();
    EXPECT_EQ (box.getWidth(), 353.0f) << "at most W - 3";

    const auto image = pktest::paintComponent (tag);
    pktest::keepForReview (image, "long");
    // The lettering has to end at 353 - 8 = 345. The strip from x = 347 to 350 lies between that
    // and the outline, so 84 pure yellow pixels prove that nothing spilled over.
    EXPECT_EQ (pktest::countPixels (image, { 347, 3, 4, 21 }, ComicPalette::yellow, 0), 4 * 21) << "no lettering past the box's margin";
}

TEST_F (Panels, SpeechBubbleBodyTailAndText)
{
    SpeechBubble bubble;
    bubble.setBounds (0, 0, 640, 128);
    auto& repaints = pktest::countRepaints (bubble);

    const auto empty = pktest::paintComponent (bubble);
    pktest::keepForReview (empty, "empty");
    // w = 632, h = 98: the body (4, 4, 632, 98), the tail from (48, 100) down to (28, 122).
    EXPECT_TRUE (pktest::pixelIs (empty, 320, 53, ComicPalette::white, 0));
    EXPECT_TRUE (pktest::pixelIs (empty, 5, 53, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (empty, 300, 102, ink, 0)) << "the body's lower edge";
    EXPECT_TRUE (pktest::pixelIs (empty, 64, 102, ComicPalette::white, 0)) << "the tail opens into the body";
    EXPECT_TRUE (pktest::pixelIs (empty, 50, 106, ComicPalette::white, 0));
    // (38, 111) is the midpoint between (48, 100) and (28, 122), so the probe hits the middle of
    // the stroke. The tolerance allows for antialiasing.
    EXPECT_TRUE (pktest::pixelIs (empty, 38, 111, ink, 30)) << "the tail's slanted edge";
    EXPECT_TRUE (pktest::pixelIs (empty, 100, 115, clear, 0));

    bubble.setText ("A preset is your starting point");
    bubble.setText ("A preset is your starting point");
    EXPECT_EQ (repaints.count, 1);

    const auto text = pktest::paintComponent (bubble);
    pktest::keepForReview (text, "text");
    EXPECT_GT (pktest::countPixels (text, { 40, 20, 560, 70 }, ink, 60), 100);
}

// 25 - 30 would be negative, so h stops at 0. The tail hangs from h + 2 to h + 24, just as h = 98
// gives rows 100 and 122 in the test above. No body is drawn, hence the clear pixel at (150, 20).
TEST_F (Panels, ABubbleUnderThirtyPixelsDrawsItsTailFromTwo)
{
    SpeechBubble bubble;
    bubble.setBounds (0, 0, 200, 25);
    const auto image = pktest::paintComponent (bubble);
    pktest::keepForReview (image, "short");

    // h = 0: the tail runs from (48, 2) to (28, 24) to (80, 2).
    EXPECT_TRUE (pktest::pixelIs (image, 38, 13, ink, 30));
    EXPECT_TRUE (pktest::pixelIs (image, 47, 12, ComicPalette::white, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 52, 8, ComicPalette::white, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 150, 20, clear, 0));
}
} // namespace
