/*
 * Drives a footer of four buttons without a window: sizes it, reads back button rectangles,
 * releases the mouse at chosen points and compares painted pixels. Clicks are checked through
 * RecordingFooter, whose hooks write down the button that fired, so a test sees both which hook
 * ran and how many did. Positions depend on width and height, so setSize comes before a lookup or
 * click. Packs start hidden, so tests that need them call setPacks first, with visible as its
 * first flag and enabled as its second.
 */
#include "MouseEvents.h"
#include "PaintedImages.h"
#include "ui/widgets/FooterStrip.h"

#include <gtest/gtest.h>

using Plonkwerk::UI::FooterStrip;

namespace
{
/** A footer at the page's size whose hooks record which one ran. */
struct RecordingFooter
{
    RecordingFooter()
    {
        footer.setSize (1672, 44);
        footer.onOpen = [this] { clicked.add ("open"); };
        footer.onSave = [this] { clicked.add ("save"); };
        footer.onPacks = [this] { clicked.add ("packs"); };
        footer.onHelp = [this] { clicked.add ("help"); };
    }

    juce::StringArray click (juce::Point<int> point, bool dragged = false)
    {
        // Starts a fresh list, so the result holds the hooks of this release alone; two buttons
        // firing at once would show as two entries.
        clicked.clear();
        footer.releaseAt (point, dragged);
        return clicked;
    }

    FooterStrip footer;
    juce::StringArray clicked;
};

const juce::Colour strip { 0xff0d0d0d };
}

TEST (FooterStrip, TheFourRectanglesAtThePageSize)
{
    FooterStrip footer;
    footer.setSize (1672, 44);
    // Columns are measured from the right edge: help ends 12 before it, at 1660, and open ends at
    // 1198, 12 before save.
    EXPECT_EQ (footer.buttonBounds ("help"), juce::Rectangle<int> (1610, 5, 50, 34));
    EXPECT_EQ (footer.buttonBounds ("save"), juce::Rectangle<int> (1210, 5, 190, 34));
    EXPECT_EQ (footer.buttonBounds ("open"), juce::Rectangle<int> (1008, 5, 190, 34));
    EXPECT_TRUE (footer.buttonBounds ("packs").isEmpty()); // hidden at the start
    EXPECT_TRUE (footer.buttonBounds ("other").isEmpty());

    footer.setPacks (true, true);
    EXPECT_EQ (footer.buttonBounds ("packs"), juce::Rectangle<int> (806, 5, 190, 34));

    // Recomputed from the size: y = (H - 34) / 2 in whole numbers.
    footer.setSize (1000, 101);
    // (101 - 34) / 2 is 33.5, cut to 33, and help moves with the right edge: 1000 - 62 = 938.
    EXPECT_EQ (footer.buttonBounds ("help"), juce::Rectangle<int> (938, 33, 50, 34));
    footer.setSize (900, 30);
    // A strip lower than its buttons is not clamped: (30 - 34) / 2 gives -2.
    EXPECT_EQ (footer.buttonBounds ("packs"), juce::Rectangle<int> (34, -2, 190, 34));
}

TEST (FooterStrip, AClickCallsTheButtonUnderItInTheHitOrder)
{
    RecordingFooter r;
    r.footer.setPacks (true, true);
    struct Case
    {
        juce::Point<int> point;
        const char* expected; // "" for none
    };
    // Several points sit on either side of an edge. Left and top belong to a button, right and
    // bottom do not: help spans x 1610 to 1659, so 1660 misses, and y 39 misses because 5 + 34 is
    // the first row below.
    const Case cases[] = {
        { { 1635, 22 }, "help" },
        { { 1610, 5 }, "help" },
        { { 1659, 38 }, "help" },
        { { 1660, 22 }, "" },
        { { 1609, 22 }, "" },
        { { 1305, 22 }, "save" },
        { { 1210, 5 }, "save" },
        { { 1400, 22 }, "" },
        { { 1100, 22 }, "open" },
        { { 1197, 38 }, "open" },
        { { 1198, 22 }, "" },
        { { 900, 22 }, "packs" },
        { { 806, 5 }, "packs" },
        { { 805, 22 }, "" },
        { { 900, 4 }, "" },
        { { 900, 39 }, "" },
        { { 10, 22 }, "" },
        { { -5, -5 }, "" },
    };
    // No hook means an empty array; StringArray ("") would hold one empty string and not equal it,
    // hence the separate case.
    for (const auto& c : cases)
        EXPECT_EQ (r.click (c.point), juce::String (c.expected).isEmpty() ? juce::StringArray() : juce::StringArray (c.expected))
            << c.point.toString();
}

TEST (FooterStrip, ADragDoesNotClick)
{
    RecordingFooter r;
    r.footer.setPacks (true, true);
    for (const auto* id : { "help", "open", "save", "packs" })
        EXPECT_TRUE (r.click (r.footer.buttonBounds (id).getCentre(), true).isEmpty()) << id;
}

TEST (FooterStrip, MouseUpClicksOnlyWhenThePressDidNotBecomeADrag)
{
    RecordingFooter r;
    const auto save = r.footer.buttonBounds ("save").toFloat();
    const auto releaseAt = save.getCentre();

    r.footer.mouseUp (pktest::mouseAt (r.footer, releaseAt));
    EXPECT_EQ (r.clicked, juce::StringArray ("save"));

    // Pressed on SAVE PROJECT, dragged, released on it again: no save.
    r.clicked.clear();
    // The press at (1214, 9) and the release at (1305, 22) both lie inside save, so the movement
    // is what cancels the click, not a miss.
    r.footer.mouseUp (pktest::mouseAt (r.footer, releaseAt, {}, 0, 1, save.getTopLeft().translated (4.0f, 4.0f)));
    EXPECT_TRUE (r.clicked.isEmpty());
}

TEST (FooterStrip, DisabledAndHiddenButtonsDoNothing)
{
    RecordingFooter r;
    r.footer.setPacks (true, true);
    // Read while packs are visible: once they are hidden, buttonBounds returns an empty rectangle
    // and the spot to click would be lost.
    const auto packsCentre = r.footer.buttonBounds ("packs").getCentre();
    r.footer.setProjectEnabled (false);
    r.footer.setPacks (true, false);
    EXPECT_TRUE (r.click (r.footer.buttonBounds ("open").getCentre()).isEmpty());
    EXPECT_TRUE (r.click (r.footer.buttonBounds ("save").getCentre()).isEmpty());
    EXPECT_TRUE (r.click (packsCentre).isEmpty());
    EXPECT_EQ (r.click (r.footer.buttonBounds ("help").getCentre()), juce::StringArray ("help")); // always enabled

    r.footer.setPacks (false, true);
    EXPECT_TRUE (r.click (packsCentre).isEmpty());

    FooterStrip withoutHooks; // empty hooks are skipped
    withoutHooks.setSize (1672, 44);
    withoutHooks.releaseAt (withoutHooks.buttonBounds ("help").getCentre(), false);
}

TEST (FooterStrip, PaintsTheStripAndDimsDisabledButtons)
{
    FooterStrip footer;
    footer.setSize (1672, 44);
    footer.setPacks (true, true);
    const auto enabled = pktest::paintComponent (footer);
    pktest::keepForReview (enabled, "enabled");
    EXPECT_TRUE (pktest::pixelIs (enabled, 400, 22, strip, 0));
    EXPECT_TRUE (pktest::pixelIs (enabled, 1, 1, strip, 0));

    // The outline's left edge, 2 wide over the strip colour: white at alpha 0xcc, or 0x4c.
    const auto onStrip = [] (juce::uint8 alpha) { return strip.interpolatedWith (juce::Colours::white, alpha / 255.0f); };
    // Over the strip's 13 per channel, 0xcc gives about 207 and 0x4c about 85, so a tolerance of
    // 12 cannot mistake one for the other.
    for (const auto* id : { "packs", "open", "save", "help" })
    {
        const auto edge = footer.buttonBounds (id).withY (22).getPosition();
        EXPECT_TRUE (pktest::pixelIs (enabled, edge.x, edge.y, onStrip (0xcc), 12)) << id;
        // Taking 4 off each side leaves the 2 wide outline out of the count.
        EXPECT_GT (pktest::countPixels (enabled, footer.buttonBounds (id).reduced (4), onStrip (0xcc), 40), 20) << id; // lettering
    }

    footer.setProjectEnabled (false);
    footer.setPacks (true, false);
    const auto disabled = pktest::paintComponent (footer);
    pktest::keepForReview (disabled, "disabled");
    for (const auto* id : { "packs", "open", "save" })
    {
        const auto edge = footer.buttonBounds (id).withY (22).getPosition();
        EXPECT_TRUE (pktest::pixelIs (disabled, edge.x, edge.y, onStrip (0x4c), 12)) << id;
        EXPECT_EQ (pktest::countPixels (disabled, footer.buttonBounds (id).reduced (4), onStrip (0xcc), 40), 0) << id;
    }
    const auto help = footer.buttonBounds ("help").withY (22).getPosition();
    EXPECT_TRUE (pktest::pixelIs (disabled, help.x, help.y, onStrip (0xcc), 12));

    footer.setPacks (false, true);
    const auto hidden = pktest::paintComponent (footer);
    // x 800 to 999 takes in the packs slot, 806 to 995, and stops short of open at 1008, so a
    // trace of the hidden button would break the full count.
    EXPECT_EQ (pktest::countPixels (hidden, { 800, 0, 200, 44 }, strip, 0), 200 * 44);
}

TEST (FooterStrip, RepaintsOnlyOnAChange)
{
    FooterStrip footer;
    footer.setSize (1672, 44);
    auto& repaints = pktest::countRepaints (footer);
    // These repeat the starting state: project enabled, packs hidden but enabled.
    footer.setProjectEnabled (true);
    footer.setPacks (false, true);
    EXPECT_EQ (repaints.count, 0);
    footer.setProjectEnabled (false);
    footer.setPacks (true, true);
    footer.setPacks (true, false);
    EXPECT_EQ (repaints.count, 3);
    EXPECT_FALSE (footer.isProjectEnabled());
    EXPECT_TRUE (footer.arePacksVisible());
    EXPECT_FALSE (footer.arePacksEnabled());
}
