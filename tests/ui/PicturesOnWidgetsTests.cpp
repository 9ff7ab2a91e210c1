// The compiled pictures on the widgets that show them: the banner's band in the splash panel and
// each preset card's picture, cropped and veiled and framed as the card's state says.

#include "EmbeddedPictureTable.h"
#include "PaintedImages.h"

#include "ui/look/ComicPalette.h"
#include "ui/look/PageLayout.h"
#include "ui/widgets/PageBackground.h"
#include "ui/widgets/PictureDecoding.h"
#include "ui/widgets/PresetCard.h"
#include "ui/widgets/SplashPanel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Plonkwerk::UI;

namespace
{
// Checks the compiled pictures as the splash panel and the preset cards paint them. Each check
// rebuilds the expected view from the widget's decoded image, by cropping, rescaling and, for a
// resting card, veiling it, and then compares that view with the painted widget. Most comparisons
// use the means of small cells, which forgive resampling differences but not a wrong crop; several
// are paired with a wrong view that must differ clearly. The last test repeats the comparison on a
// composed page, where positions have to be shifted into page coordinates.
const auto veil = juce::Colours::black.withAlpha ((juce::uint8) 0x2e);
// The cell size handed to cellMeans. Both images of a comparison must use the same size and areas
// of equal extent, or their cells would not correspond.
constexpr int cell = 12;

class PicturesOnWidgets : public ::testing::Test
{
protected:
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
};

// Relies on the banner being the first entry of the embedded table.
const pktest::EmbeddedPicture& banner()
{
    return pktest::embeddedPictures().front();
}

/** Rows first to first + count of the picture, scaled to the size. */
juce::Image scaledRows (const juce::Image& picture, int first, int count, int width, int height)
{
    // The clipped image still refers to the picture's pixels; rescaled then makes a new image, so
    // the picture itself is left alone.
    return picture.getClippedImage ({ 0, first, picture.getWidth(), count }).rescaled (width, height, juce::Graphics::mediumResamplingQuality);
}

TEST_F (PicturesOnWidgets, TheSplashShowsRowsThirtyToTwoHundredFortyOfTheBanner)
{
    SplashPanel splash (banner().data, (size_t) banner().size);
    splash.setBounds (0, 0, 1640, 222);
    ASSERT_TRUE (splash.getBanner().isValid());
    EXPECT_EQ (splash.bannerSourceArea(), juce::Rectangle<int> (0, 30, 1594, 211));

    const auto painted = pktest::paintComponent (splash);
    pktest::keepForReview (painted, "splash");
    // The inner area (3, 3, 1634, 216), less the 3 pixels of it that the frame covers.
    const juce::Rectangle<int> inner (3, 3, 1634, 216);
    const auto uncovered = inner.reduced (3);
    const auto shown = pktest::cellMeans (painted, uncovered, cell);
    // Subtracting the inner area's position turns panel coordinates into coordinates of the scaled
    // band: (6, 6) in the panel is (3, 3) in the band.
    const auto band = [&] (int first) {
        return pktest::cellMeans (scaledRows (splash.getBanner(), first, 211, 1634, 216), uncovered - inner.getPosition(), cell);
    };

    EXPECT_LE (pktest::largestCellDifference (shown, band (30)), 10) << "rows 30 to 240, scaled to the inner area";
    EXPECT_GT (pktest::largestCellDifference (shown, band (0)), 40) << "not the top rows";
    // 362 - 211 = 151 is the last row at which a band of this height still fits into the picture.
    EXPECT_GT (pktest::largestCellDifference (shown, band (151)), 40) << "not the bottom rows";
    EXPECT_TRUE (pktest::pixelIs (painted, 1, 100, ComicPalette::ink, 0)) << "the ink frame";
    EXPECT_TRUE (pktest::pixelIs (painted, 820, 220, ComicPalette::ink, 0));
}

TEST_F (PicturesOnWidgets, TheSplashScalesItsBandAsJucesMediumQualityWould)
{
    // The panel scales the band itself, once per size, for speed: every pixel within 2 levels per
    // channel of JUCE's own medium-quality rescaling, at the page's size and at the plain splash size.
    SplashPanel splash (banner().data, (size_t) banner().size);

    // One panel goes through three sizes, so a scaled band kept from the size before would fail
    // here. 1646 x 228 is the size the panel has on the page, the splash region grown by 3 on each
    // side.
    for (const auto& size : { juce::Point<int> (1646, 228), juce::Point<int> (1640, 222), juce::Point<int> (1200, 180) })
    {
        SCOPED_TRACE (size.toString());
        splash.setBounds (0, 0, size.x, size.y);
        const auto painted = pktest::paintComponent (splash);
        const auto inner = juce::Rectangle<int> (3, 3, size.x - 6, size.y - 6);
        const auto byJuce = splash.getBanner().getClippedImage (splash.bannerSourceArea()).rescaled (inner.getWidth(), inner.getHeight(), juce::Graphics::mediumResamplingQuality);
        int largest = 0;

        // The outer 3 pixels of the inner area are skipped because the frame is painted over them.
        for (int y = 3; y < inner.getHeight() - 3; ++y)
            for (int x = 3; x < inner.getWidth() - 3; ++x)
            {
                const auto a = painted.getPixelAt (inner.getX() + x, inner.getY() + y);
                const auto b = byJuce.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
            }

        EXPECT_LE (largest, 2);
    }
}

/** The picture as a card of the card rectangle's size shows it: scaled from its top-left by the
    larger of the two ratios, then cut to the rectangle. */
juce::Image cardView (const juce::Image& picture, juce::Rectangle<int> card, float& scale)
{
    // The larger ratio makes the picture cover the card in both directions. For example, a 300 x
    // 150 picture on a 308 x 72 card has the ratios 1.027 and 0.48; it is scaled by 1.027 to 308 x
    // 154, and its top 72 rows are kept.
    scale = std::max ((float) card.getWidth() / (float) picture.getWidth(), (float) card.getHeight() / (float) picture.getHeight());
    return picture.rescaled (juce::roundToInt ((float) picture.getWidth() * scale), juce::roundToInt ((float) picture.getHeight() * scale),
                             juce::Graphics::mediumResamplingQuality)
        .getClippedImage ({ 0, 0, card.getWidth(), card.getHeight() });
}

juce::Image veiled (const juce::Image& view)
{
    // juce::Image handles share their pixels, so without this copy the veil would also darken the
    // caller's view. At alpha 0x2e, 46 of 255, white drops to 209.
    auto copy = view.createCopy();
    juce::Graphics g (copy);
    g.fillAll (veil);
    return copy;
}

juce::Image paintCard (PresetCard& card, bool highlighted)
{
    // Calls paintFace directly, so the highlight comes from the argument and not from a mouse
    // position.
    return pktest::paintImage (card.getWidth(), card.getHeight(), [&] (juce::Graphics& g) { card.paintFace (g, highlighted, false, false); });
}

TEST_F (PicturesOnWidgets, EveryCardPictureFillsTheCardAtScaleOneOrMoreCroppedAtTheBottom)
{
    for (const auto& picture : pktest::cardPictures())
    {
        SCOPED_TRACE (picture.resourceName);
        PresetCard card (picture.presetIndex, picture.data, (size_t) picture.size);
        card.setBounds (0, 0, 316, 86);
        card.setActive (true); // no veil
        ASSERT_TRUE (card.getImage().isValid());

        const auto r = card.cardArea (false).toNearestInt();
        ASSERT_EQ (r, juce::Rectangle<int> (4, 5, 308, 72));
        float scale = 0.0f;
        const auto view = cardView (card.getImage(), r, scale);
        EXPECT_GE (scale, 1.0f);
        // 72 card rows stand for 72 / scale picture rows, and the cast drops a partly shown last
        // row.
        EXPECT_EQ ((int) (72.0f / scale), picture.shownPart().getHeight()) << "the rows the page shows";
        EXPECT_LT (72.0f / scale, (float) picture.height) << "the lower part is cut off";
        EXPECT_NEAR ((float) picture.width * scale, 308.0f, 0.01f) << "the full width is shown";

        const auto painted = paintCard (card, false);
        const auto inside = r.reduced (3);
        const auto shown = pktest::cellMeans (painted, inside, cell);
        EXPECT_LE (pktest::largestCellDifference (shown, pktest::cellMeans (view, inside - r.getPosition(), cell)), 12);

        // Builds the counter-example from the same number of rows, taken from the picture's lower
        // end. A card anchored at the bottom would match this view instead of the first.
        const int lowerFirst = picture.height - (int) (72.0f / scale);
        float unused = 0.0f;
        const auto lower = cardView (card.getImage().getClippedImage ({ 0, lowerFirst, picture.width, picture.height - lowerFirst }), r, unused);
        EXPECT_GT (pktest::largestCellDifference (shown, pktest::cellMeans (lower, inside - r.getPosition(), cell)), 30) << "the top, not the bottom";
    }
}

TEST_F (PicturesOnWidgets, EachPresetCardShowsItsPictureVeiledAndFramedAsItsStateSays)
{
    const struct
    {
        const char* state;
        bool active, highlighted;
    } states[] = {
        { "resting", false, false },
        { "highlighted", false, true },
        { "active", true, false },
        { "activeHighlighted", true, true },
    };

    for (const auto& picture : pktest::cardPictures())
        for (const auto& s : states)
        {
            SCOPED_TRACE (juce::String (picture.resourceName) + " " + s.state);
            PresetCard card (picture.presetIndex, picture.data, (size_t) picture.size);
            card.setBounds (0, 0, 316, 86);
            card.setActive (s.active);

            const auto painted = paintCard (card, s.highlighted);
            pktest::keepForReview (painted, juce::String (picture.resourceName) + "_" + s.state);
            const auto r = card.cardArea (false).toNearestInt();
            float scale = 0.0f;
            const auto view = cardView (card.getImage(), r, scale);
            // Either state lifts the veil, so just the resting card is dimmed.
            const bool veilShown = ! s.active && ! s.highlighted;

            // The picture inside the frames, veiled only while neither active nor highlighted.
            const auto inside = r.reduced (6);
            const auto shown = pktest::cellMeans (painted, inside, cell);
            const auto plainView = pktest::cellMeans (view, inside - r.getPosition(), cell);
            const auto veiledView = pktest::cellMeans (veiled (view), inside - r.getPosition(), cell);
            EXPECT_LE (pktest::largestCellDifference (shown, veilShown ? veiledView : plainView), 12);
            // The opposite view must miss by more than 16 while the right one stays within 12, so
            // a veil that is missing or wrongly added cannot pass.
            EXPECT_GT (pktest::largestCellDifference (shown, veilShown ? plainView : veiledView), 16);

            // The teal frame around an active card, the yellow one inside a highlighted card that
            // is not active, the ink outline always.
            for (int y : { 20, 40, 60 })
            {
                // The card area starts at x = 4, so x = 2 lies in the margin outside it, where an
                // inactive card leaves the image transparent.
                EXPECT_TRUE (pktest::pixelIs (painted, 2, y, s.active ? ComicPalette::teal : juce::Colours::transparentBlack, 0)) << y;
                EXPECT_TRUE (pktest::pixelIs (painted, r.getX() + 2, y, ComicPalette::ink, 0)) << y;
            }

            const bool yellowFrame = s.highlighted && ! s.active;
            // The ink outline still covers r.getX() + 2, so this is the first column inside it:
            // yellow when that frame is drawn, otherwise the picture itself.
            const int frameX = r.getX() + 3;

            for (int y : { 25, 40, 55 })
            {
                if (yellowFrame)
                    EXPECT_TRUE (pktest::pixelIs (painted, frameX, y, ComicPalette::yellow, 0)) << y;
                else
                    EXPECT_TRUE (pktest::pixelIs (painted, frameX, y, (veilShown ? veiled (view) : view).getPixelAt (frameX - r.getX(), y - r.getY()), 40)) << y;
            }
        }
}

TEST_F (PicturesOnWidgets, ThePresetChapterShowsTheBannerAndTheTenCards)
{
    // The splash and the ten cards on their page rectangles over the page background, as a person
    // sees them (card 0 active), kept for review; each picture shows in its place.
    juce::Component page;
    page.setBounds (PageLayout::page());
    PageBackground background;
    // The background is added first because JUCE paints children in order, which puts the splash
    // and the cards on top of it.
    page.addAndMakeVisible (background);
    background.setBounds (PageLayout::page());
    SplashPanel splash (banner().data, (size_t) banner().size);
    page.addAndMakeVisible (splash);
    splash.setBounds (PageLayout::splash().expanded (3));

    // The page keeps plain pointers to its children and does not own them, so each card needs a
    // fixed address while the vector grows. Declared after page, the cards are destroyed first and
    // detach themselves from it.
    std::vector<std::unique_ptr<PresetCard>> cards;

    for (const auto& picture : pktest::cardPictures())
    {
        const int i = picture.presetIndex;
        cards.push_back (std::make_unique<PresetCard> (i, picture.data, (size_t) picture.size));
        cards.back()->setActive (i == 0);
        page.addAndMakeVisible (*cards.back());
        // Lays the cards out in two rows of five, 326 pixels apart across and 86 down. Card 7 has
        // column 2 and row 1, so it sits at 16 + 10 + 652 = 678 and 908 + 2 + 86 = 996.
        cards.back()->setBounds (PageLayout::palette().getX() + 10 + 326 * (i % 5), PageLayout::palette().getY() + 2 + 86 * (i / 5), 316, 86);
    }

    // A software image keeps its pixels in ordinary memory, and clearing it at the start means
    // that no stale content can show through.
    juce::Image image (juce::Image::ARGB, PageLayout::pageWidth, PageLayout::pageHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // Unlike paint, this draws the children as well, each at its own position.
        page.paintEntireComponent (g, false);
    }
    pktest::keepForReview (image, "presetChapter");
    pktest::keepForReview (image.getClippedImage ({ 0, 0, PageLayout::pageWidth, 260 }), "banner");
    pktest::keepForReview (image.getClippedImage ({ 0, 900, PageLayout::pageWidth, 190 }), "cards");

    // On the page the panel is the splash region grown by 3, so its inner area is the region itself.
    const auto splashInner = PageLayout::splash();
    const auto source = splash.bannerSourceArea();
    // The larger inner area needs 222 * 1594 / 1640 = 215.8, so 216 rows. The band starts two rows
    // higher than at the plain size and keeps nearly the same middle, row 136 against 135.5.
    EXPECT_EQ (source, juce::Rectangle<int> (0, 28, 1594, 216));
    const auto expectedBand = scaledRows (splash.getBanner(), source.getY(), source.getHeight(), splashInner.getWidth(), splashInner.getHeight());
    EXPECT_LE (pktest::largestCellDifference (pktest::cellMeans (image, splashInner.reduced (3), cell), pktest::cellMeans (expectedBand, expectedBand.getBounds().reduced (3), cell)), 10);

    for (const auto& card : cards)
    {
        SCOPED_TRACE (card->getComponentID());
        const auto r = card->cardArea (false).toNearestInt();
        float scale = 0.0f;
        auto view = cardView (card->getImage(), r, scale);
        // The cards are not highlighted here, so being active is the one thing that decides about
        // the veil.
        view = card->isActive() ? view : veiled (view);
        const auto inside = r.reduced (6);
        // inside is relative to the card: adding the card's position gives page coordinates, and
        // subtracting r's gives coordinates in the expected view.
        EXPECT_LE (pktest::largestCellDifference (pktest::cellMeans (image, inside + card->getPosition(), cell), pktest::cellMeans (view, inside - r.getPosition(), cell)), 12);
    }
}
} // namespace
