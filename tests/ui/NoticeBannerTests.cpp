/*
 * Gives a notice banner a size and a state, then checks the rectangles it lays out, the clicks it
 * passes to its hooks and the pixels it paints. stateOf builds the states, and RecordingBanner
 * writes down which hook ran and with which url. Most positions are fixed pixels that hold only at
 * 830 by 38. The size and the notice can be set in either order, because the layout is redone on
 * both, but both are needed before a click can reach anything.
 */
#include "MouseEvents.h"
#include "PaintedImages.h"
#include "ui/look/ComicPalette.h"
#include "ui/widgets/NoticeBanner.h"

#include <gtest/gtest.h>

using pk::notice::NoticeBannerState;
using Plonkwerk::UI::ComicPalette;
using Plonkwerk::UI::NoticeBanner;

namespace
{
// outOfDate follows from the kind and daysLeft keeps its default, so a test that needs other
// values changes the returned state before setNotice. An empty url means no button, and
// dismissable false means no cross.
NoticeBannerState stateOf (int kind, const juce::String& url = "https://example.invalid/get", bool dismissable = true)
{
    NoticeBannerState state;
    state.kind = kind;
    state.text = "Plonkwerk 1.2.0 is out";
    state.url = url;
    state.dismissable = dismissable;
    state.outOfDate = kind == pk::notice::outOfDateBanner;
    return state;
}

/** A banner at the page's size whose hooks record what ran. */
struct RecordingBanner
{
    RecordingBanner (int width = 830, int height = 38)
    {
        banner.setSize (width, height);
        banner.onAction = [this] (const juce::String& url) { calls.add ("action " + url); };
        banner.onDismiss = [this] { calls.add ("dismiss"); };
    }

    // Clears the record first, so the result holds only what this one click ran. It calls
    // releaseAt directly, without a mouse event.
    juce::StringArray click (juce::Point<int> point, bool dragged = false)
    {
        calls.clear();
        banner.releaseAt (point, dragged);
        return calls;
    }

    NoticeBanner banner;
    juce::StringArray calls;
};
}

TEST (NoticeBanner, LayoutAtThePageSize)
{
    struct Case
    {
        const char* name;
        juce::String url;
        bool dismissable;
        juce::Rectangle<int> action, dismiss;
    };
    // The cross is a square of 38 - 10 = 28 that ends 6 from the right edge: 830 - 6 - 28 = 796.
    // The button is 130 wide and ends 8 left of the cross, 796 - 8 - 130 = 658, or moves to the
    // edge without one: 830 - 6 - 130 = 694.
    const Case cases[] = {
        { "button and cross", "https://example.invalid/get", true, { 658, 5, 130, 28 }, { 796, 5, 28, 28 } },
        { "cross only", "", true, {}, { 796, 5, 28, 28 } },
        { "button only", "https://example.invalid/get", false, { 694, 5, 130, 28 }, {} },
        { "neither", "", false, {}, {} },
    };
    for (const auto& c : cases)
    {
        NoticeBanner banner;
        banner.setSize (830, 38);
        banner.setNotice (stateOf (pk::notice::messageBanner, c.url, c.dismissable));
        EXPECT_EQ (banner.getActionRect(), c.action) << c.name;
        EXPECT_EQ (banner.getDismissRect(), c.dismiss) << c.name;
    }

    // resized lays it out again.
    NoticeBanner banner;
    // The notice arrives before the banner is given a size, so the rectangles checked below depend
    // on the later setSize.
    banner.setNotice (stateOf (pk::notice::updateAvailableBanner));
    banner.setSize (830, 38);
    EXPECT_EQ (banner.getDismissRect(), juce::Rectangle<int> (796, 5, 28, 28));
    banner.setSize (200, 30); // e = 20, f = 188: cross (174, 5, 20, 20), then f = 160
    EXPECT_EQ (banner.getDismissRect(), juce::Rectangle<int> (174, 5, 20, 20));
    EXPECT_EQ (banner.getActionRect(), juce::Rectangle<int> (36, 5, 130, 20));
}

TEST (NoticeBanner, ClicksReachTheActionOrTheCross)
{
    RecordingBanner r;
    r.banner.setNotice (stateOf (pk::notice::updateAvailableBanner));
    EXPECT_EQ (r.click ({ 700, 19 }), juce::StringArray ("action https://example.invalid/get"));
    // The top left corner counts as part of the button.
    EXPECT_EQ (r.click ({ 658, 5 }), juce::StringArray ("action https://example.invalid/get"));
    EXPECT_EQ (r.click ({ 810, 19 }), juce::StringArray ("dismiss"));
    EXPECT_TRUE (r.click ({ 792, 19 }).isEmpty()); // the gap between them
    EXPECT_TRUE (r.click ({ 100, 19 }).isEmpty()); // the text
    EXPECT_TRUE (r.click ({ 810, 2 }).isEmpty());
    EXPECT_TRUE (r.click ({ 700, 19 }, true).isEmpty()); // a drag clicks nothing
    EXPECT_TRUE (r.click ({ 810, 19 }, true).isEmpty());

    // With no hooks set, a release on either control must simply do nothing.
    NoticeBanner withoutHooks;
    withoutHooks.setSize (830, 38);
    withoutHooks.setNotice (stateOf (pk::notice::updateAvailableBanner));
    withoutHooks.releaseAt ({ 700, 19 }, false);
    withoutHooks.releaseAt ({ 810, 19 }, false);
}

TEST (NoticeBanner, MouseUpClicksOnlyWhenThePressDidNotBecomeADrag)
{
    RecordingBanner r;
    r.banner.setNotice (stateOf (pk::notice::updateAvailableBanner));

    r.banner.mouseUp (pktest::mouseAt (r.banner, { 700.0f, 19.0f }));
    r.banner.mouseUp (pktest::mouseAt (r.banner, { 810.0f, 19.0f }));
    EXPECT_EQ (r.calls, juce::StringArray ({ "action https://example.invalid/get", "dismiss" }));

    // Pressed and released on the button or the cross, dragged in between: nothing.
    r.calls.clear();
    r.banner.mouseUp (pktest::mouseAt (r.banner, { 700.0f, 19.0f }, {}, 0, 1, juce::Point<float> (680.0f, 10.0f)));
    // The press at (805, 12) is inside the cross and less than 9 pixels from the release, so even
    // this short a drag cancels the click.
    r.banner.mouseUp (pktest::mouseAt (r.banner, { 810.0f, 19.0f }, {}, 0, 1, juce::Point<float> (805.0f, 12.0f)));
    EXPECT_TRUE (r.calls.isEmpty());
}

TEST (NoticeBanner, ANarrowBannerHasNoRoomAndIgnoresClicks)
{
    // At width 200 the layout has f = 188, so f is the width less 12 and reaches 0 at width 12.
    // From there down neither control gets a rectangle.
    for (const int width : { 12, 11, 5, 0 })
    {
        RecordingBanner r (width, 38);
        r.banner.setNotice (stateOf (pk::notice::messageBanner));
        EXPECT_TRUE (r.banner.getActionRect().isEmpty()) << width;
        EXPECT_TRUE (r.banner.getDismissRect().isEmpty()) << width;
        for (int x = -2; x <= width + 2; ++x)
            for (const int y : { 0, 5, 19, 37 })
                EXPECT_TRUE (r.click ({ x, y }).isEmpty()) << width << " at " << x << ", " << y;
        pktest::paintComponent (r.banner); // paints without a fault
    }

    RecordingBanner low (830, 10); // no height: e = 0
    low.banner.setNotice (stateOf (pk::notice::messageBanner));
    EXPECT_TRUE (low.banner.getActionRect().isEmpty());
    EXPECT_TRUE (low.banner.getDismissRect().isEmpty());
    EXPECT_TRUE (low.click ({ 810, 5 }).isEmpty());
}

TEST (NoticeBanner, OnlyAChangeOfWhatShowsIsTakenOver)
{
    NoticeBanner banner;
    banner.setSize (830, 38);
    EXPECT_FALSE (banner.isVisible()); // starts hidden

    auto state = stateOf (pk::notice::endOfSupportBanner);
    state.daysLeft = 5;
    banner.setNotice (state);
    EXPECT_TRUE (banner.isVisible());
    const auto before = pktest::paintComponent (banner);

    auto& repaints = pktest::countRepaints (banner);
    // A change in these two fields alone does not count as a new notice, so the whole state is
    // turned down: getNotice goes on returning 5 days, not the 4 passed last.
    state.daysLeft = 4; // the same kind, text, url and cross
    state.outOfDate = true;
    banner.setNotice (state);
    EXPECT_EQ (repaints.count, 0);
    EXPECT_EQ (banner.getNotice().daysLeft, 5);
    EXPECT_FALSE (banner.getNotice().outOfDate);
    EXPECT_TRUE (pktest::sameImage (pktest::paintComponent (banner), before));

    using Change = std::function<void (NoticeBannerState&)>;
    // The changes add up in the same state, so each setNotice differs from the one before in one
    // visible field. The first also brings in the daysLeft of 4 that was refused above.
    for (const auto& change : { Change ([] (NoticeBannerState& s) { s.text = "Other"; }),
                                Change ([] (NoticeBannerState& s) { s.url = "https://example.invalid/other"; }),
                                Change ([] (NoticeBannerState& s) { s.dismissable = false; }),
                                Change ([] (NoticeBannerState& s) { s.kind = pk::notice::messageBanner; }) })
    {
        const int counted = repaints.count;
        change (state);
        banner.setNotice (state);
        EXPECT_GT (repaints.count, counted);
        EXPECT_EQ (banner.getNotice().daysLeft, 4); // all six fields are taken over
    }

    banner.setNotice (NoticeBannerState {});
    EXPECT_FALSE (banner.isVisible());
    EXPECT_EQ (banner.getComponentID(), "noticeBanner");
}

TEST (NoticeBanner, EachKindPaintsItsColours)
{
    struct Case
    {
        int kind;
        juce::Colour fill, text, label;
        bool cross;
    };
    const Case cases[] = {
        { pk::notice::updateAvailableBanner, ComicPalette::teal, ComicPalette::ink, ComicPalette::white, true },
        { pk::notice::messageBanner, ComicPalette::yellow, ComicPalette::ink, ComicPalette::white, true },
        { pk::notice::endOfSupportBanner, ComicPalette::yellow, ComicPalette::ink, ComicPalette::white, true },
        { pk::notice::outOfDateBanner, ComicPalette::red, ComicPalette::white, ComicPalette::yellow, false },
    };
    for (const auto& c : cases)
    {
        NoticeBanner banner;
        banner.setSize (830, 38);
        banner.setNotice (stateOf (c.kind, "https://example.invalid/get", c.cross));
        const auto image = pktest::paintComponent (banner);
        pktest::keepForReview (image, "kind" + juce::String (c.kind));

        EXPECT_TRUE (pktest::pixelIs (image, 0, 0, ComicPalette::ink, 0)) << c.kind;
        EXPECT_TRUE (pktest::pixelIs (image, 829, 37, ComicPalette::ink, 0));
        // (5, 3) lies inside the border, left of the text and above the controls, so only the fill
        // can show there.
        EXPECT_TRUE (pktest::pixelIs (image, 5, 3, c.fill, 0)) << c.kind;
        EXPECT_GT (pktest::countPixels (image, { 14, 2, 300, 34 }, c.text, 30), 30) << c.kind; // the notice text

        const auto action = banner.getActionRect();
        EXPECT_TRUE (pktest::pixelIs (image, action.getX() + 1, action.getY() + 1, ComicPalette::ink, 0)) << c.kind;
        EXPECT_GT (pktest::countPixels (image, action, c.label, 30), 20) << c.kind; // DOWNLOAD or UPDATE
        // A button uses one label colour, so the other must be absent. On the red banner this
        // means yellow lettering and no white, although its notice text is white.
        const auto otherLabel = c.label == ComicPalette::white ? ComicPalette::yellow : ComicPalette::white;
        EXPECT_EQ (pktest::countPixels (image, action, otherLabel, 30), 0) << c.kind;

        // The cross's middle is ink on the fill; a banner that cannot be dismissed has none.
        EXPECT_EQ (banner.getDismissRect().isEmpty(), ! c.cross) << c.kind;
        if (c.cross)
        {
            EXPECT_TRUE (pktest::pixelIs (image, 810, 19, ComicPalette::ink, 40)) << c.kind;
            // The cross's centre is (796 + 14, 5 + 14) = (810, 19). Near its top edge, between the
            // arms, the fill must show, which a solid square would fail.
            EXPECT_TRUE (pktest::pixelIs (image, 810, 8, c.fill, 0)) << c.kind;
        }
    }
}

TEST (NoticeBanner, TheTextStopsShortOfTheButtonOrTheCross)
{
    const auto longText = juce::String::repeatedString ("a very long notice text ", 40);
    struct Case
    {
        juce::String url;
        bool dismissable;
        int right; // r: nothing of the text at or beyond it
    };
    // The text ends 10 before the leftmost control, 658 - 10 = 648 or 796 - 10 = 786, and 24
    // before the right edge when there is none, 830 - 24 = 806.
    const Case cases[] = {
        { "https://example.invalid/get", true, 648 },
        { "", true, 786 },
        { "", false, 806 },
    };
    for (const auto& c : cases)
    {
        NoticeBanner banner;
        banner.setSize (830, 38);
        auto state = stateOf (pk::notice::messageBanner, c.url, c.dismissable);
        state.text = longText;
        banner.setNotice (state);
        const auto image = pktest::paintComponent (banner);
        EXPECT_GT (pktest::countPixels (image, { 14, 2, c.right - 14, 34 }, ComicPalette::ink, 30), 200) << c.right;
        // Where the strip that must stay empty ends: at the leftmost control, or at 828, inside
        // the 2-pixel border, if there is none.
        const int stop = banner.getActionRect().isEmpty() ? (banner.getDismissRect().isEmpty() ? 828 : banner.getDismissRect().getX()) : banner.getActionRect().getX();
        // Every pixel must be the exact fill, so a single stray text pixel fails. With the button
        // the strip is 10 * 34 = 340 pixels, with neither control 22 * 34 = 748.
        EXPECT_EQ (pktest::countPixels (image, { c.right, 2, stop - c.right, 34 }, ComicPalette::yellow, 0), (stop - c.right) * 34) << c.right;
        EXPECT_EQ (pktest::countPixels (image, { 2, 2, 12, 34 }, ComicPalette::yellow, 0), 12 * 34);
    }
}
