// Ink buttons: face colours by style and state, icons, arrows, shrinking and two-line lettering,
// and the OFF/ON toggle.

#include "PaintedImages.h"

#include "ui/widgets/InkButton.h"

#include <gtest/gtest.h>

using namespace Plonkwerk::UI;

namespace
{
const auto ink = ComicPalette::ink;
const auto clear = juce::Colours::transparentBlack;

// juce::String's const char* constructor is meant for plain ASCII, so texts with symbols are
// decoded from their UTF-8 bytes here.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A face colour with its saturation multiplied by 0.25 (value and hue kept), then mixed 35 % of
    the way towards paper: the disabled rule, worked out channel by channel. */
juce::Colour disabledFill (juce::Colour c)
{
    const float channels[] = { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() };
    const float paper[] = { 242.0f, 232.0f, 204.0f };
    // The largest channel is the HSV value. Pulling the others three quarters of the way up to it
    // divides the saturation by four and leaves hue and value alone.
    const float v = std::max ({ channels[0], channels[1], channels[2] });
    juce::uint8 out[3];

    for (int i = 0; i < 3; ++i)
    {
        // Teal (34, 211, 197): red becomes 211 - 0.25 × 177 = 166.75, then 166.75 + 0.35 × 75.25 =
        // 193.1, so 193. Green gives 218 and blue 206, the colour the disabled play button test
        // expects.
        const float desaturated = v - 0.25f * (v - channels[i]);
        out[i] = (juce::uint8) juce::roundToInt (desaturated + 0.35f * (paper[i] - desaturated));
    }

    return juce::Colour (out[0], out[1], out[2]);
}

// Highlight, press and focus are handed in as arguments, so no mouse or keyboard state is needed.
// Lit, enabled, progress and size come from the button itself and must be set before the call.
juce::Image paintFace (InkButton& button, bool highlighted = false, bool down = false, bool focused = false)
{
    return pktest::paintImage (button.getWidth(), button.getHeight(),
                               [&] (juce::Graphics& g) { button.paintFace (g, highlighted, down, focused); });
}

struct StyleCase
{
    // Becomes part of the test's name, so it has to be unique and stick to letters and digits.
    const char* name;
    const char* text;
    int style;
    int width, height;
    // Opaque ARGB values. A highlighted value of 0 means no fixed colour: the test then expects
    // the unlit fill made brighter by 0.12, as for the teal and red buttons.
    juce::uint32 unlit, lit, highlighted;
};

// The page's buttons at their page sizes; fills unlit, lit, and highlighted while unlit.
const StyleCase styleCases[] = {
    { "stop", "\xe2\x96\xa0 STOP", 0, 150, 68, 0xffffffff, 0xffffffff, 0xfffff3c4 },
    { "play", "\xe2\x96\xb6 PLAY DROP", 1, 230, 86, 0xff22d3c5, 0xffffd23f, 0 },
    { "exportWav", "\xe2\xac\x87 EXPORT WAV", 2, 190, 68, 0xffe8333a, 0xff952025, 0 },
    { "loadVocal", "LOAD VOCAL", 3, 360, 104, 0xffffffff, 0xffffd23f, 0xfffff3c4 },
    { "bypass", "BYPASS", 4, 170, 68, 0xffffffff, 0xff050307, 0xfffff3c4 },
    { "clear", "CLEAR", 5, 140, 68, 0xffffffff, 0xffffffff, 0xfffff3c4 },
    { "clearZorps", "CLEAR ZORPS", 5, 172, 48, 0xffffffff, 0xffffffff, 0xfffff3c4 },
    { "length", "LENGTH: AUTO \xe2\x96\xbe", 0, 260, 68, 0xffffffff, 0xffffffff, 0xfffff3c4 },
};

// Empty, since the test builds its own button; the class is there to carry the StyleCase parameter
// to TEST_P.
class InkButtonStyles : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P (InkButtonStyles, FaceFillsLitUnlitHighlightedDisabledAndFocused)
{
    const auto& c = GetParam();
    InkButton button (utf8 (c.text), c.style);
    button.setBounds (0, 0, c.width, c.height);

    // (14, 5) lies on the face above the lettering, clear of the outline, the focus frame and the dots.
    const auto faceAt = [] (const juce::Image& image) { return image.getPixelAt (14, 5); };
    // The face stops short of the right edge (a width of 190 gives a face of 181 from x 2), so the
    // last column shows the shadow without any face.
    const int shadowX = c.width - 1, midY = c.height / 2;

    const auto unlit = paintFace (button);
    pktest::keepForReview (unlit, "unlit");
    EXPECT_EQ (faceAt (unlit), juce::Colour (c.unlit)) << pktest::argbText (faceAt (unlit));
    EXPECT_TRUE (pktest::pixelIs (unlit, shadowX, midY, ink, 0)) << "the hard shadow";
    EXPECT_TRUE (pktest::pixelIs (unlit, 1, midY, ink, 0)) << "the outline";
    // The focused image below is purple at this same point, so it is first shown to be plain face.
    EXPECT_TRUE (pktest::pixelIs (unlit, 14, 8, juce::Colour (c.unlit), 0)) << "no focus frame";
    // The colour is asked from the button, so this checks that the lettering is drawn in it, not
    // which colour it is.
    EXPECT_GT (pktest::countPixels (unlit, { 20, midY - 8, c.width - 40, 16 }, button.faceColours (false).text, 30), 10)
        << "lettering in the text colour";

    const auto highlighted = faceAt (paintFace (button, true));
    const auto expectedHighlight = c.highlighted != 0 ? juce::Colour (c.highlighted) : juce::Colour (c.unlit).brighter (0.12f);
    EXPECT_EQ (highlighted, expectedHighlight) << pktest::argbText (highlighted);

    const auto focused = paintFace (button, false, false, true);
    pktest::keepForReview (focused, "focused");
    EXPECT_TRUE (pktest::pixelIs (focused, 14, 8, ComicPalette::purple, 0)) << "the purple focus frame";

    const auto down = paintFace (button, true, true);
    EXPECT_TRUE (pktest::pixelIs (down, shadowX, midY, clear, 0)) << "no shadow while down";

    button.setLit (true);
    const auto lit = paintFace (button);
    pktest::keepForReview (lit, "lit");
    EXPECT_EQ (faceAt (lit), juce::Colour (c.lit)) << pktest::argbText (faceAt (lit));
    // The disabled fill is worked out from the unlit colour, so the button must be unlit again
    // before it is disabled.
    button.setLit (false);

    button.setEnabled (false);
    const auto disabled = paintFace (button, true);
    pktest::keepForReview (disabled, "disabled");
    EXPECT_TRUE (pktest::pixelIs (disabled, 14, 5, disabledFill (juce::Colour (c.unlit)), 3)) << "disabled ignores the highlight";
    // 0x66 is 102, or 0.4 of 255.
    EXPECT_EQ (button.faceColours (false).text.getAlpha(), 0x66);
}

INSTANTIATE_TEST_SUITE_P (PageButtons, InkButtonStyles, ::testing::ValuesIn (styleCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (InkButton, ADisabledPlayButtonIsAGreyishTealPulledTowardsPaper)
{
    juce::Component parent;
    InkButton play (utf8 ("\xe2\x96\xb6 PLAY DROP"), 1);
    parent.addAndMakeVisible (play);
    play.setBounds (0, 0, 230, 86);
    parent.setEnabled (false); // the parent's state counts

    const auto fill = play.faceColours (false).fill;
    EXPECT_TRUE (pktest::coloursNear (fill, juce::Colour (193, 218, 206), 3)) << pktest::argbText (fill);
    // The fill's saturation is (218 - 193) / 218, about 0.11, against 0.84 for style 1's unlit
    // fill. Mixing with paper alone would leave about 0.51, so this fails if the desaturating step
    // is lost.
    EXPECT_LT (fill.getSaturation(), 0.3f * ComicPalette::teal.getSaturation());
    EXPECT_TRUE (pktest::coloursNear (play.faceColours (false).text, ink.withAlpha (0.4f), 0));
}

TEST (InkButton, ProgressFillsThatShareOfTheFaceInPurple)
{
    InkButton button ("CANCEL 50%", 2);
    button.setBounds (0, 0, 190, 68);
    button.setProgress (0.5f);
    const auto image = paintFace (button);
    pktest::keepForReview (image, "half");
    // The face is 181 wide from x 2: the bar ends at 92.5.
    EXPECT_TRUE (pktest::pixelIs (image, 14, 5, ComicPalette::purple, 0));
    // 91 is just inside the bar's end and 98 is past it, where the red of style 2 shows.
    EXPECT_TRUE (pktest::pixelIs (image, 91, 5, ComicPalette::purple, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 98, 5, ComicPalette::red, 0));

    button.setProgress (3.0f);
    EXPECT_TRUE (pktest::pixelIs (paintFace (button), 170, 5, ComicPalette::purple, 0)) << "limited to the face";
    button.setProgress (-1.0f);
    EXPECT_TRUE (pktest::pixelIs (paintFace (button), 14, 5, ComicPalette::red, 0)) << "hidden";
    // NaN is turned into -1, the hidden value. Stored as it is, it would compare unequal even to
    // itself, so a check for a change could not find it the same.
    button.setProgress (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (button.getProgress(), -1.0f);
}

TEST (InkButtonLettering, SymbolsBecomeIconsAndArrowsOnlyWithTheirSpace)
{
    // An icon or arrow is taken off together with the space beside it, and something must remain:
    // three characters, as in "A ▾", are enough for an arrow, two are not.
    const struct
    {
        // UTF-8 bytes. A hex escape swallows any hex digit that follows it, so the letter set
        // directly after a symbol in these rows is x or X and not one from A to F.
        const char* text;
        IconType icon;
        bool arrow;
        const char* shown;
    } cases[] = {
        { "\xe2\x96\xa0 STOP", IconType::stop, false, "STOP" },
        { "\xe2\x96\xb6 PLAY DROP", IconType::play, false, "PLAY DROP" },
        { "\xe2\xac\x87 EXPORT MP3", IconType::download, false, "EXPORT MP3" },
        { "\xe2\x97\x8f REC", IconType::record, false, "REC" },
        { "LENGTH: AUTO \xe2\x96\xbe", IconType::none, true, "LENGTH: AUTO" },
        { "\xe2\x96\xb6 GO \xe2\x96\xbe", IconType::play, true, "GO" },
        { "\xe2\x96\xb6x", IconType::none, false, "\xe2\x96\xb6x" },           // the symbol directly before a letter stays
        { "\xe2\x96\xb6X PLAY", IconType::none, false, "\xe2\x96\xb6X PLAY" }, // likewise in a longer text
        { "\xe2\x96\xa0 ", IconType::none, false, "\xe2\x96\xa0 " },           // two characters only
        { "A \xe2\x96\xbe", IconType::none, true, "A" },
        { " \xe2\x96\xbe", IconType::none, false, " \xe2\x96\xbe" }, // too short for an arrow
        { "\xe2\x96\xbe", IconType::none, false, "\xe2\x96\xbe" },
        { "X \xe2\x96\xb6", IconType::none, false, "X \xe2\x96\xb6" }, // only a leading symbol is an icon
    };

    for (const auto& c : cases)
    {
        InkButton button (utf8 (c.text), 0);
        button.setBounds (0, 0, 260, 68);
        const auto layout = button.layoutText (button.faceArea (false));
        EXPECT_EQ (layout.icon, c.icon) << c.text;
        EXPECT_EQ (layout.arrow, c.arrow) << c.text;
        EXPECT_EQ (layout.text, utf8 (c.shown)) << c.text;
    }
}

TEST (InkButtonLettering, StopDrawsASquareIconBeforeItsWord)
{
    InkButton stop (utf8 ("\xe2\x96\xa0 STOP"), 0);
    stop.setBounds (0, 0, 150, 68);
    const auto layout = stop.layoutText (stop.faceArea (false));
    const auto image = paintFace (stop);
    pktest::keepForReview (image, "stop");

    ASSERT_FALSE (layout.iconArea.isEmpty());
    // The icon's side follows the text height: at 30 it is 18.6.
    EXPECT_FLOAT_EQ (layout.iconArea.getWidth(), 0.62f * layout.height);
    EXPECT_NEAR (layout.iconArea.getCentreY(), stop.faceArea (false).getCentreY(), 0.01f);
    EXPECT_NEAR (layout.textArea.getX(), layout.iconArea.getRight() + 10.0f, 0.01f);

    // The square fills its inner part: every pixel of it well inside is ink.
    const auto inner = layout.iconArea.reduced (0.06f * layout.iconArea.getWidth() + 1.0f).getSmallestIntegerContainer().reduced (1);
    // The inner area loses 6 % and 1 px per side, is rounded out to whole pixels and loses 1 px
    // more, so partly covered edge pixels stay out and a tolerance of 0 can hold.
    EXPECT_EQ (pktest::countPixels (image, inner, ink, 0), inner.getWidth() * inner.getHeight());
    EXPECT_GT (pktest::countPixels (image, layout.textArea.toNearestInt(), ink, 30), 40) << "the word STOP";

    // The block (icon, gap, word) is centred on the face.
    const float blockLeft = layout.iconArea.getX();
    // textArea reaches 2 past the word on its right, so those 2 come off to find the block's real
    // end.
    const float blockRight = layout.textArea.getRight() - 2.0f;
    EXPECT_NEAR ((blockLeft + blockRight) / 2.0f, stop.faceArea (false).getCentreX(), 0.01f);
}

TEST (InkButtonLettering, LengthDrawsItsDropDownArrowAfterTheText)
{
    InkButton length (utf8 ("LENGTH: AUTO \xe2\x96\xbe"), 0);
    length.setBounds (0, 0, 260, 68);
    const auto layout = length.layoutText (length.faceArea (false));
    const auto image = paintFace (length);
    pktest::keepForReview (image, "length");

    ASSERT_TRUE (layout.arrow);
    // The arrow is 0.7 of an icon's side wide: at a text height of 30, 0.434 × 30 = 13.02.
    const float s = 0.7f * 0.62f * layout.height;
    // Points 0 and 1 are the top corners, left then right, and point 2 is the tip. The gap of 10
    // runs from the word's end, so textArea's extra 2 are taken off first.
    EXPECT_NEAR (layout.arrowPoints[0].x, layout.textArea.getRight() - 2.0f + 10.0f, 0.01f);
    EXPECT_NEAR (layout.arrowPoints[1].x - layout.arrowPoints[0].x, s, 0.01f);
    EXPECT_GT (layout.arrowPoints[2].y, layout.arrowPoints[0].y) << "pointing down";

    // The mean of the three corners lies inside the triangle, which makes it a sure spot to look
    // for the fill.
    const auto tip = (layout.arrowPoints[0] + layout.arrowPoints[1] + layout.arrowPoints[2]) / 3.0f;
    EXPECT_TRUE (pktest::pixelIs (image, (int) tip.x, (int) tip.y, ink, 0)) << "the filled arrow";
    const auto right = (layout.arrowPoints[1] + juce::Point<float> (8.0f, 0.0f)).toInt();
    EXPECT_TRUE (pktest::pixelIs (image, right.x, right.y, ComicPalette::white, 0)) << "nothing after it";
}

TEST (InkButtonLettering, ALongTextShrinksToTwelveThenOverflowsCentred)
{
    InkButton button ("SUPERCALIFRAGILISTICEXPIALIDOCIOUS", 0);
    button.setBounds (0, 0, 80, 60);
    const auto face = button.faceArea (false);
    const auto layout = button.layoutText (face);

    // The 34 letters cannot fit a face this narrow, so the height falls to the floor of 12 and
    // goes no lower.
    EXPECT_EQ (layout.height, 12.0f);
    EXPECT_GT (layout.textArea.getWidth(), face.getWidth()) << "it overflows";
    // The centre lies 1 to the right because textArea's 2 extra units are on the right of the
    // text.
    EXPECT_NEAR (layout.textArea.getCentreX(), face.getCentreX() + 1.0f, 0.01f);
    pktest::keepForReview (paintFace (button), "long");

    // The floor limits shrinking and does not raise a height that starts below it.
    button.setTextHeight (10.0f);
    EXPECT_EQ (button.layoutText (face).height, 10.0f) << "a smaller start height is kept";
}

TEST (InkButtonLettering, TwoLinesSplitAtTheSpaceNearestTheMiddle)
{
    // The number is the index of the space to break at, which belongs to neither line, or -1 when
    // the text cannot be split. The middle is half the length: the 12 characters of "AB CDEFGH IJ"
    // give 6.
    const std::pair<const char*, int> splits[] = {
        { "RECORD MIC", 6 },   // the only space
        { "CLEAR BLORTS", 5 }, //
        { "AB CD EF", 5 },     // middle 4: distances 2 and 1
        { "ABC D EF", 3 },     // distances 1 and 1: the earlier wins
        { "AB CDEFGH IJ", 9 }, // middle 6: distances 4 and 3
        { " ABC", -1 },        // a space at the first position does not count
        { "ABC ", -1 },        // nor at the last
        { "ABC", -1 },
        { "A B", 1 },
    };

    for (const auto& [text, index] : splits)
        EXPECT_EQ (InkButton::twoLineSplitIndex (text), index) << text;
}

TEST (InkButtonLettering, TwoLinesOnlyWhenTheOneLineBlockIsTooWide)
{
    InkButton record ("RECORD MIC", 0);
    // This permits two lines and does not force them, as the wider bounds at the end of the test
    // show.
    record.setTwoLines (true);
    record.setBounds (0, 0, 150, 104);
    const auto face = record.faceArea (false);
    const auto layout = record.layoutText (face);

    ASSERT_TRUE (layout.twoLines);
    EXPECT_EQ (layout.line1, "RECORD");
    EXPECT_EQ (layout.line2, "MIC");
    EXPECT_FALSE (layout.arrow);
    const float lineHeight = 1.08f * layout.height;
    EXPECT_NEAR (layout.textArea.getY(), face.getCentreY() - lineHeight, 0.01f);
    EXPECT_NEAR (layout.line2Area.getY(), face.getCentreY(), 0.01f);
    EXPECT_NEAR (layout.line2Area.getCentreX(), face.getCentreX() + 1.0f, 0.01f) << "each line centred on its own width";

    const auto image = paintFace (record);
    pktest::keepForReview (image, "twoLines");
    EXPECT_GT (pktest::countPixels (image, layout.textArea.toNearestInt(), ink, 30), 40);
    EXPECT_GT (pktest::countPixels (image, layout.line2Area.toNearestInt(), ink, 30), 40);

    // At its page width the text fits on one line, so it stays on one.
    record.setBounds (0, 0, 360, 104);
    EXPECT_FALSE (record.layoutText (record.faceArea (false)).twoLines);
}

TEST (InkButtonToggle, ShowsOffOrOnInItsSwitchRow)
{
    InkButton loop ("LOOP", 6);
    loop.setTextHeight (26.0f);
    loop.setBounds (0, 0, 150, 68);
    // Face (2, 2, 141, 58): I = 48, the switch row (8, 29.2, 129, 25.8) split at x 72.5.
    const juce::Rectangle<int> leftHalf (12, 33, 55, 18), rightHalf (77, 33, 55, 18);

    // Off means an ink left half with yellow lettering beside a white right half; lit, the left
    // turns white and the right yellow with ink lettering. (12, 42) and (133, 42) lie near the
    // outer ends of the row, beside the words, and the two count rectangles stay clear of the
    // split.
    const auto off = paintFace (loop);
    pktest::keepForReview (off, "off");
    EXPECT_TRUE (pktest::pixelIs (off, 12, 42, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (off, 133, 42, ComicPalette::white, 0));
    EXPECT_GT (pktest::countPixels (off, leftHalf, ComicPalette::yellow, 30), 10) << "OFF in yellow";
    EXPECT_TRUE (pktest::pixelIs (off, 14, 5, ComicPalette::white, 0));
    // Rows 7 to 25 end above the switch row at 29.2, so OFF cannot add to the title's count.
    EXPECT_GT (pktest::countPixels (off, { 8, 7, 129, 19 }, ink, 30), 20) << "the title";

    loop.setLit (true);
    const auto on = paintFace (loop);
    pktest::keepForReview (on, "on");
    EXPECT_TRUE (pktest::pixelIs (on, 12, 42, ComicPalette::white, 0));
    EXPECT_TRUE (pktest::pixelIs (on, 133, 42, ComicPalette::yellow, 0));
    EXPECT_EQ (pktest::countPixels (on, leftHalf, ComicPalette::yellow, 30), 0);
    EXPECT_GT (pktest::countPixels (on, rightHalf, ink, 30), 10) << "ON in ink";

    // The toggle is still lit here, and its face takes the highlight all the same.
    EXPECT_TRUE (pktest::pixelIs (paintFace (loop, true), 14, 5, juce::Colour (0xfffff3c4), 0));
    const auto focused = paintFace (loop, false, false, true);
    pktest::keepForReview (focused, "focused");
    // x 6 is left of the switch row, which starts at 8, so the frame shows beside it. The
    // unfocused lit image gives the comparison.
    EXPECT_TRUE (pktest::pixelIs (focused, 6, 30, ComicPalette::purple, 0));
    EXPECT_TRUE (pktest::pixelIs (on, 6, 30, ComicPalette::white, 0));

    loop.setEnabled (false);
    // Styles 0 to 5 turn to disabledFill's mix when disabled, but the toggle's face keeps its
    // plain white.
    EXPECT_TRUE (pktest::pixelIs (paintFace (loop, true), 14, 5, ComicPalette::white, 0)) << "no highlight while disabled";
}

TEST (InkButton, FlagsRepaintOnlyOnAChangeAndTheButtonTakesFocus)
{
    InkButton button ("LOAD VOCAL", 3);
    button.setBounds (0, 0, 360, 104);
    // Counting starts after setBounds, so the resize is not part of the totals.
    auto& repaints = pktest::countRepaints (button);

    // The values a new button of style 3 already has: unlit, progress hidden, text height 30, one
    // line.
    button.setLit (false);
    button.setProgress (-1.0f);
    button.setTextHeight (30.0f);
    button.setTwoLines (false);
    EXPECT_EQ (repaints.count, 0);

    // The second call of each pair repeats the value, so four calls make two repaints.
    button.setLit (true);
    button.setLit (true);
    button.setProgress (0.25f);
    button.setProgress (0.25f);
    EXPECT_EQ (repaints.count, 2);

    EXPECT_TRUE (button.getWantsKeyboardFocus());
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    // Styles run from 0 to 6, and a number outside moves to the nearer end.
    EXPECT_EQ (InkButton ("X", 9).getStyle(), 6);
    EXPECT_EQ (InkButton ("X", -2).getStyle(), 0);
}
} // namespace
