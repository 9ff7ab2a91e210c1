// The whole page painted as the window paints it, probed region by region in each chapter: the
// regions in their colours, the banner picture, the ink frame and the lettering.

#include "EditorFixture.h"

#include "ui/look/ComicPalette.h"
#include "ui/look/PageLayout.h"

#include <gtest/gtest.h>

#include <set>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** The share (0..1) of the area's pixels within the tolerance of the colour. */
double share (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // An area partly off the image is judged by the part inside it. One wholly outside gives 0,
    // which fails an atLeast check with a positive fraction and avoids a division by zero.
    const auto clipped = area.getIntersection (image.getBounds());
    if (clipped.isEmpty())
        return 0.0;
    return (double) pktest::countPixels (image, clipped, colour, tolerance) / (double) (clipped.getWidth() * clipped.getHeight());
}

/** The share of pixels darker than the level (their brightest channel). */
double darkShare (const juce::Image& image, juce::Rectangle<int> area, int level)
{
    // The area must not be empty, since its size is the divisor at the end.
    int dark = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Taking the brightest channel means a saturated colour is not dark: pure blue has 255
            // in one channel and fails every level used here.
            dark += juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < level ? 1 : 0;
        }
    return (double) dark / (double) (area.getWidth() * area.getHeight());
}

/** How many coarse colour bins (8 levels a channel) hold at least 0.2 % of the area. */
int colourVariety (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<int, int> bins;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Dividing by 32 leaves 0..7 per channel, and the three results become the digits of a
            // base-8 number: (255, 128, 0) gives 7 * 64 + 4 * 8 + 0 = 480.
            ++bins[(c.getRed() / 32) * 64 + (c.getGreen() / 32) * 8 + c.getBlue() / 32];
        }
    int held = 0;
    // n * 500 >= area is the 0.2 % test in whole numbers. The banner's 1634 x 216 = 352944 pixels
    // need 706 in a bin, so stray blended pixels at edges do not count as colours.
    for (const auto& [bin, n] : bins)
        held += n * 500 >= area.getWidth() * area.getHeight() ? 1 : 0;
    return held;
}

// The area is handed to holds as an argument, so one predicate such as atLeast serves many regions
// and the failure message can print the same rectangle.
struct RegionCheck
{
    const char* what;
    juce::Rectangle<int> area;
    std::function<bool (const juce::Image&, juce::Rectangle<int>)> holds;
};

// Captures by value because the returned function outlives the parameters.
std::function<bool (const juce::Image&, juce::Rectangle<int>)> atLeast (juce::Colour colour, double fraction, int tolerance = 12)
{
    return [=] (const juce::Image& image, juce::Rectangle<int> area) { return share (image, area, colour, tolerance) >= fraction; };
}

// In every chapter.
const std::vector<RegionCheck>& everyChapter()
{
    // Built once and shared by the chapters. The literal rectangles are in pixels of the full-size
    // page, 1672 wide. Fractions are lower limits: flat areas get a high one with a small
    // tolerance, lettering a low one with a large tolerance because its edges blend into the
    // ground.
    static const std::vector<RegionCheck> checks = {
        { "paper above the splash", { 0, 0, 1672, 12 }, atLeast (ComicPalette::paper, 0.6, 4) },
        { "the banner: comic art in many colours with ink", { 19, 19, 1634, 216 }, [] (const juce::Image& im, juce::Rectangle<int> a) {
             return colourVariety (im, a) >= 12 && share (im, a, ComicPalette::ink, 28) >= 0.03
                 && share (im, a, ComicPalette::yellow, 40) >= 0.004 && share (im, a, ComicPalette::orange, 40) >= 0.004
                 && share (im, a, ComicPalette::purple, 40) >= 0.004;
         } },
        { "the ink frame left of the drop strip", { 13, 340, 2, 360 }, atLeast (ComicPalette::ink, 0.98, 4) },
        { "the ink frame below the drop strip", { 30, 707, 1600, 2 }, atLeast (ComicPalette::ink, 0.98, 4) },
        { "the caption tag, yellow", { 290, 341, 120, 20 }, atLeast (ComicPalette::yellow, 0.35, 6) },
        { "the caption's lettering", { 290, 341, 240, 30 }, atLeast (ComicPalette::ink, 0.05, 40) },
        { "the drop strip's dark lanes", { 120, 420, 200, 200 }, [] (const juce::Image& im, juce::Rectangle<int> a) { return darkShare (im, a, 60) >= 0.9; } },
        { "the close-up row's knob panels and ink", PageLayout::closeUps(), [] (const juce::Image& im, juce::Rectangle<int> a) {
             // Both halves are needed: a blank white row would pass the first and a wholly dark
             // one the second.
             return share (im, a, ComicPalette::white, 24) >= 0.05 && darkShare (im, a, 40) >= 0.3;
         } },
        { "the transport panel, orange", PageLayout::transport(), atLeast (ComicPalette::orange, 0.1, 6) },
        { "the footer strip, dark", PageLayout::footer().withTrimmedLeft (10).withWidth (700), atLeast (juce::Colour (0xff0d0d0d), 0.8, 4) },
        { "the footer's lettering", { 1010, 1244, 180, 28 }, atLeast (juce::Colour (0xffcdcdcd), 0.04, 30) },
    };
    return checks;
}

// Reads the tabs' and tiles' state from the live editor, so call it after the tick that precedes
// the painting; a state changed in between would make it expect the wrong colours.
std::vector<RegionCheck> chapterChecks (int chapter, PlonkwerkAudioProcessorEditor& e)
{
    std::vector<RegionCheck> checks;
    // The open chapter's tab is yellow, a done chapter's teal, the others paper.
    for (int i = 0; i < numChapters; ++i)
    {
        // Active is asked before done, because an open chapter that is also done is painted
        // yellow, not teal.
        const auto& tab = e.chapterTab (i);
        const auto colour = tab.isActive() ? ComicPalette::yellow : tab.isDone() ? ComicPalette::teal
                                                                                 : ComicPalette::paper;
        checks.push_back ({ "a chapter tab's box in its state's colour", chapterTabBounds (i).reduced (40, 16), atLeast (colour, 0.5, 8) });
    }
    if (chapter == vocalChapter)
    {
        checks.push_back ({ "LOAD VOCAL, lit yellow", { 50, 950, 330, 80 }, atLeast (ComicPalette::yellow, 0.5, 6) });
        checks.push_back ({ "RECORD MIC, red", { 430, 950, 330, 80 }, atLeast (ComicPalette::red, 0.4, 12) });
        checks.push_back ({ "RECORD MIC's lettering", { 430, 960, 330, 60 }, atLeast (ComicPalette::white, 0.04, 30) });
        checks.push_back ({ "the mic meter's white panel", { 1080, 920, 560, 150 }, atLeast (ComicPalette::white, 0.15, 6) });
    }
    // The cards hold pictures, so no single colour is expected; six well-filled colour bins tell a
    // picture from a flat fill.
    if (chapter == presetsChapter)
        for (int i = 0; i < 10; ++i)
            checks.push_back ({ "a preset card's picture", presetCardBounds (i).reduced (10),
                                [] (const juce::Image& im, juce::Rectangle<int> a) { return colourVariety (im, a) >= 6; } });
    // A floor of 2 % with a wide tolerance asks that the burst's colour is present, not that it
    // fills the bounds.
    if (chapter == blortsChapter)
        for (int k = 0; k < 7; ++k)
            checks.push_back ({ "a Blort burst in its colour", blortBurstBounds (k), atLeast (blortBurstColour (k), 0.02, 60) });
    if (chapter == zorpsChapter)
        for (int j = 0; j < 25; ++j)
        {
            const bool lit = e.getZorpTiles()[j]->isLit(); // yellow while its Zorp is in the drop
            checks.push_back ({ lit ? "a lit Zorp tile, yellow" : "a Zorp tile, purple", zorpTileBounds (j).reduced (6),
                                atLeast (lit ? ComicPalette::yellow : ComicPalette::purple, 0.15, 12) });
        }
    return checks;
}
}

TEST (EditorPageImage, EachChapterPaintsItsRegions)
{
    EditorSession s;
    auto& e = s.editor();
    for (int chapter = 0; chapter < 4; ++chapter)
    {
        // The chapter is opened and ticked before painting, so the image and the states read by
        // chapterChecks belong together.
        e.showChapter (chapter);
        s.tick();
        const auto image = s.paint();
        pktest::keepForReview (image, "chapter" + juce::String (chapter + 1));
        ASSERT_EQ (image.getWidth(), 1672);

        // A copy, so this chapter's own checks do not pile up in the shared static list and run
        // again in the next one.
        auto checks = everyChapter();
        for (auto& c : chapterChecks (chapter, e))
            checks.push_back (c);
        for (const auto& c : checks)
            EXPECT_TRUE (c.holds (image, c.area)) << "chapter " << chapter + 1 << ": " << c.what << " at " << c.area.toString();
    }
}

TEST (EditorPageImage, TheWholePageScalesWithTheWindow)
{
    // At half scale the page is the same page: each region, probed at half its place.
    EditorSession full (ProgramKind::plugIn, 1.0f), half (ProgramKind::plugIn, 0.5f);
    full.tick();
    half.tick();
    const auto big = full.paint(), small = half.paint();
    ASSERT_EQ (small.getWidth(), 836);
    ASSERT_EQ (small.getHeight(), 640);
    // Shrinking the full page blends its pixels, while the half-size page is drawn at that size,
    // so lettering and thin lines differ. Hence the tolerance of 60 and the 85 % below in place of
    // an exact match.
    const auto bigScaled = big.rescaled (836, 640, juce::Graphics::mediumResamplingQuality);
    pktest::keepForReview (small, "half");

    // Every seventh pixel each way gives 119 columns by 91 rows, 10829 probes, of which at least
    // 9205 must match.
    int near = 0, total = 0;
    for (int y = 2; y < 638; y += 7)
        for (int x = 2; x < 834; x += 7)
        {
            ++total;
            near += pktest::coloursNear (small.getPixelAt (x, y), bigScaled.getPixelAt (x, y), 60) ? 1 : 0;
        }
    EXPECT_GE ((double) near / total, 0.85);
}
