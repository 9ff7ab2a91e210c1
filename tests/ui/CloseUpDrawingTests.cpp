// The close-up row painted into images and probed: the tilted panels and the texts that turn with
// them, the switch's halves, the buttons' colours by kind and state, and the switched-off knobs.

#include "CloseUpFixture.h"

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using pk::drop::ZorpTarget;
using Plonkwerk::UI::CloseUpRow;
using Plonkwerk::UI::ComicPalette;
using Plonkwerk::UI::Selection;

/** The first row from the top whose pixel in column x is not transparent, or -1. */
int firstPaintedRow (const juce::Image& image, int x)
{
    // A tilted edge has soft, partly transparent pixels. The limit of 128 passes over the faint
    // ones, so the result is the first row that is more than half opaque.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 128)
            return y;
    return -1;
}

/** The lowest row in the columns whose pixel is near the colour, or -1. */
int lowestRowOf (const juce::Image& image, juce::Range<int> columns, juce::Range<int> rows, juce::Colour colour)
{
    // y grows downwards, so the lowest row on screen is the greatest y. Starting at -1 lets a
    // caller tell that no pixel matched.
    int lowest = -1;
    for (int x = columns.getStart(); x < columns.getEnd(); ++x)
        for (int y = rows.getStart(); y < rows.getEnd(); ++y)
            if (pktest::coloursNear (image.getPixelAt (x, y), colour, 40))
                lowest = std::max (lowest, y);
    return lowest;
}

/** The rightmost column in the area whose pixel is near the colour, or -1. */
int rightmostColumnOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // The search runs from the right and stops at its first match. getRight() is one past the last
    // column, hence the start at one less.
    for (int x = area.getRight() - 1; x >= area.getX(); --x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (pktest::coloursNear (image.getPixelAt (x, y), colour, 40))
                return x;
    return -1;
}

/** The row with its children (knobs, buttons), as the page shows it. */
juce::Image snapshot (juce::Component& c)
{
    // The scale of 1 keeps image pixels equal to the row's coordinates, so a knob's bounds can be
    // used directly as an area in the image.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

struct CloseUpDrawing : CloseUpFixture
{
};
} // namespace

TEST_F (CloseUpDrawing, ColumnPanelsTiltAlternatelyAndTheHeaderTiltsBackWithItsTexts)
{
    auto& r = rowOn (emptyTreatment());
    const auto image = pktest::paintComponent (r);
    pktest::keepForReview (snapshot (r), "macros");

    for (int i = 0; i < 5; ++i)
    {
        // The columns stand 212 apart: column 0 starts at 356 and column 4 at 1204. The two probes
        // are 170 apart, where one degree makes a height difference of about 3 pixels, so asking
        // for 2 leaves room for rounding.
        const int left = 356 + 212 * i;
        const int yLeft = firstPaintedRow (image, left + 15), yRight = firstPaintedRow (image, left + 185);
        ASSERT_GE (yLeft, 0);
        // +1 degree turns clockwise: the top edge climbs to the left; -1 degree the other way.
        if (i % 2 == 0)
            EXPECT_LE (yLeft + 2, yRight) << "column " << i << " tilts +1 degree";
        else
            EXPECT_GE (yLeft, yRight + 2) << "column " << i << " tilts -1 degree";
        EXPECT_TRUE (pktest::pixelIs (image, left + 100, 60, ComicPalette::white, 70)) << "white panel " << i; // between halftone dots
    }

    // These probes are 310 apart, which at one degree gives about 5.4 pixels. The check asks for
    // at least 4.
    const int headerLeft = firstPaintedRow (image, 20), headerRight = firstPaintedRow (image, 330);
    EXPECT_GE (headerLeft, headerRight + 4) << "the header tilts -1 degree";
    EXPECT_TRUE (pktest::pixelIs (image, 300, 140, ComicPalette::ink));

    // The title's letters stand on a line that climbs to the right with the panel.
    const int titleRight = rightmostColumnOf (image, { 20, 12, 308, 42 }, ComicPalette::white);
    // Beyond 120, the two windows of 20 columns used below have their middles about 80 or more
    // apart, where one degree gives more than one row of difference.
    ASSERT_GT (titleRight, 120);
    // The capitals of THE DROP have no descenders, so the lowest white row in a window marks the
    // line the letters stand on.
    const int leftBase = lowestRowOf (image, { 20, 40 }, { 12, 54 }, ComicPalette::white);
    const int rightBase = lowestRowOf (image, { titleRight - 20, titleRight }, { 12, 54 }, ComicPalette::white);
    ASSERT_GE (leftBase, 0);
    ASSERT_GE (rightBase, 0);
    EXPECT_GT (leftBase, rightBase) << "THE DROP turns with the header";

    // Yellow subtitle under the title; knob titles in ink and values in purple on the panels.
    EXPECT_GT (pktest::countPixels (image, { 20, 55, 308, 56 }, ComicPalette::yellow, 40), 50);
    EXPECT_GT (pktest::countPixels (image, { 356, 125, 200, 22 }, ComicPalette::purple, 40), 20);
    EXPECT_GT (pktest::countPixels (image, { 370, 101, 170, 24 }, ComicPalette::ink, 40), 50);
}

TEST_F (CloseUpDrawing, TheSwitchLightsTheActiveHalfYellowOrOrange)
{
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    t.effects.push_back (zorpAt (ZorpKind::reverb, 0.0, 1.0));
    auto& r = rowOn (t);
    select (Selection::zorp (0));
    auto& s = r.getTargetSwitch();
    // The two greys differ by about 42 in each channel, so the checks use a tolerance of 2 to keep
    // them apart.
    const juce::Colour inactive (0xff454447), hovered (0xff6f6f71);
    // Probes near each half's top left and top right, clear of the labels and the outline.
    const int leftX = 8, rightX = 300, y = 6;

    // The pointer's x is passed in, so hovering needs no mouse event, and -1 stands for no
    // pointer. The switch is captured by reference, so each call paints the state it has at that
    // moment.
    auto paint = [&] (bool highlighted, float pointerX) {
        return pktest::paintImage (s.getWidth(), s.getHeight(), [&] (juce::Graphics& g) { s.paintFace (g, highlighted, false, pointerX); });
    };

    auto onVocal = paint (false, -1.0f);
    pktest::keepForReview (onVocal, "onVocal");
    EXPECT_TRUE (pktest::pixelIs (onVocal, leftX, y, ComicPalette::yellow));
    EXPECT_TRUE (pktest::pixelIs (onVocal, rightX, y, inactive, 2));
    EXPECT_TRUE (pktest::pixelIs (paint (true, 250.0f), rightX, y, hovered, 2)) << "an inactive half brightens under the pointer";
    // The switch is highlighted here too, but the pointer is over the left half, so the right one
    // must keep its plain grey.
    EXPECT_TRUE (pktest::pixelIs (paint (true, 50.0f), rightX, y, inactive, 2));

    // The edit goes to the controller and not to the switch. Its change notice refreshes the row,
    // which turns the toggle before the next painting.
    edit().setEffectTarget (0, ZorpTarget::blorts);
    auto onBlorts = paint (false, -1.0f);
    pktest::keepForReview (onBlorts, "onBlorts");
    EXPECT_TRUE (pktest::pixelIs (onBlorts, leftX, y, inactive, 2));
    EXPECT_TRUE (pktest::pixelIs (onBlorts, rightX, y, ComicPalette::orange));
    EXPECT_GT (pktest::countPixels (onBlorts, { 160, 4, 140, 22 }, ComicPalette::ink, 20), 20) << "the active label in ink";

    // The divider and the outline in ink.
    EXPECT_TRUE (pktest::pixelIs (onBlorts, 152, 15, ComicPalette::ink));
    EXPECT_TRUE (pktest::pixelIs (onBlorts, 2, 15, ComicPalette::ink));

    // The flag is set on the switch itself while the Zorp still works on all Blorts. The toggle
    // stays on, so the flag must win over it to leave both halves grey.
    s.setOneBlort (true);
    auto oneBlort = paint (false, -1.0f);
    EXPECT_TRUE (pktest::pixelIs (oneBlort, leftX, y, inactive, 2));
    EXPECT_TRUE (pktest::pixelIs (oneBlort, rightX, y, inactive, 2));
}

TEST_F (CloseUpDrawing, ButtonsTakeTheirKindsColoursAndShowTheirState)
{
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    auto& r = rowOn (t);
    select (Selection::blort (0));

    // Each state is an argument, so no focus or pointer is needed. Painting straight into an image
    // also reaches the replace and page buttons, which are hidden for a whoosh.
    auto paint = [] (CloseUpRow::Button& b, bool highlighted, bool down, bool focused) {
        return pktest::paintImage (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { b.paintFace (g, highlighted, down, focused); });
    };
    // A probe inside the body, clear of the outline and the text.
    const juce::Point<int> body (4, 10);

    struct Case
    {
        CloseUpRow::Button* button;
        juce::Colour fill;
    };
    const Case cases[] {
        { &r.getEnabledButton(), ComicPalette::yellow },
        { &r.getDeleteButton(), ComicPalette::white },
        { &r.getReplaceButton(), ComicPalette::orange },
        { &r.getPrevPageButton(), ComicPalette::teal },
        { &r.getLaneButton(), ComicPalette::teal },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getComponentID());
        // A button that the row has disabled would paint in its disabled colours, so each is
        // enabled before its normal fill is checked.
        c.button->setEnabled (true);
        const auto normal = paint (*c.button, false, false, false);
        pktest::keepForReview (normal, c.button->getComponentID());
        EXPECT_TRUE (pktest::pixelIs (normal, body.x, body.y, c.fill));
        EXPECT_TRUE (pktest::pixelIs (normal, 2, 2, ComicPalette::ink)) << "outline";
        // The shadow shows past the body at the lower right, so this corner pixel is white while
        // the outline ends further in.
        EXPECT_TRUE (pktest::pixelIs (normal, c.button->getWidth() - 2, c.button->getHeight() - 2, ComicPalette::white)) << "white shadow";
        EXPECT_TRUE (pktest::pixelIs (paint (*c.button, true, false, false), body.x, body.y, c.fill.brighter (0.15f)));

        // The body moves within the button's unchanged bounds. That leaves the top left corner
        // empty and brings the outline to where the shadow was.
        const auto down = paint (*c.button, false, true, false);
        EXPECT_EQ (down.getPixelAt (1, 1).getAlpha(), 0) << "pressed: the body moves to (3, 3)";
        EXPECT_TRUE (pktest::pixelIs (down, c.button->getWidth() - 3, c.button->getHeight() - 3, ComicPalette::ink)) << "its outline";
        EXPECT_EQ (down.getPixelAt (c.button->getWidth() - 2, c.button->getHeight() - 2).getAlpha(), 0) << "and no shadow";

        const auto focused = paint (*c.button, false, false, true);
        // The plain button must have no purple at all, so that the count in the next check belongs
        // to the ring alone. Asking for more pixels than the width rules out a thin line along one
        // edge.
        EXPECT_EQ (pktest::countPixels (normal, normal.getBounds(), ComicPalette::purple, 6), 0);
        EXPECT_GT (pktest::countPixels (focused, focused.getBounds(), ComicPalette::purple, 6), c.button->getWidth()) << "focus ring";
    }

    // Disabled: desaturated and darkened, never brightened, text at alpha 0.4.
    auto& prev = r.getPrevPageButton();
    prev.setEnabled (false);
    // In JUCE, darker (0.5f) divides each colour channel by 1.5, so it keeps about two thirds of
    // the brightness of the already greyed teal.
    const auto disabledFill = ComicPalette::teal.withMultipliedSaturation (0.15f).darker (0.5f);
    // The button is painted as highlighted on purpose, since a brightened fill would then show in
    // the probe.
    const auto disabled = paint (prev, true, false, false);
    pktest::keepForReview (disabled, "disabledPrev");
    EXPECT_TRUE (pktest::pixelIs (disabled, body.x, body.y, disabledFill));
    // The alphas are compared as stored 8-bit values, so the rounding of 0.4 is the same on both
    // sides.
    EXPECT_EQ (prev.coloursFor (true).text.getAlpha(), juce::Colour (ComicPalette::ink.withAlpha (0.4f)).getAlpha());

    // OFF: red with white lettering.
    r.getEnabledButton().onClick();
    const auto off = paint (r.getEnabledButton(), false, false, false);
    pktest::keepForReview (off, "off");
    EXPECT_TRUE (pktest::pixelIs (off, body.x, body.y, ComicPalette::red));
    EXPECT_GT (pktest::countPixels (off, { 8, 6, 54, 20 }, ComicPalette::white, 30), 20) << "OFF in white";
}

TEST_F (CloseUpDrawing, SwitchedOffKnobsDrawAtOpacityPoint45)
{
    auto& r = rowOn (treatmentWithBlorts ({ BlortKind::whoosh }));
    select (Selection::blort (0));
    // Only the first knob is measured. Its bounds are kept now, as the knobs are hidden and laid
    // out again further down.
    const auto knobArea = r.getKnobs()[0].slider->getBounds();

    const auto on = snapshot (r);
    // Hiding the knobs gives a picture of the bare panel, the second of the two images from which
    // the faded one is calculated.
    for (const auto& k : r.getKnobs())
        k.slider->setVisible (false);
    const auto background = snapshot (r);
    // The layout brings the hidden knobs back. Without it the last snapshot would show the bare
    // panel again and say nothing about their opacity.
    r.layoutKnobs();
    r.getEnabledButton().onClick(); // off
    const auto off = snapshot (r);
    pktest::keepForReview (off, "off");

    // Where the knob covers its panel, off = background + 0.45 × (on - background).
    int compared = 0, wrong = 0;
    for (int y = knobArea.getY(); y < knobArea.getBottom(); ++y)
        for (int x = knobArea.getX(); x < knobArea.getRight(); ++x)
        {
            const auto a = on.getPixelAt (x, y), b = background.getPixelAt (x, y), c = off.getPixelAt (x, y);
            // At a difference of 60 an unfaded knob would be off by 33 levels (0.55 × 60), well
            // above the tolerance of 8. With much smaller differences it could pass unnoticed, so
            // those pixels are left out.
            if (std::abs ((int) a.getRed() - (int) b.getRed()) < 60)
                continue; // the knob hardly differs from its panel here
            ++compared;
            // With 200 for the knob and 100 for the panel, the faded pixel should be 100 + 0.45 ×
            // 100 = 145.
            const float expected = (float) b.getRed() + 0.45f * ((float) a.getRed() - (float) b.getRed());
            if (std::abs ((float) c.getRed() - expected) > 8.0f)
                ++wrong;
        }
    // Without a minimum, an area where nearly every pixel was skipped would pass with nothing
    // compared.
    EXPECT_GT (compared, 200);
    // Up to one pixel in fifty may be off, for example 20 of 1000.
    EXPECT_LE (wrong, compared / 50);
}

TEST_F (CloseUpDrawing, PageNumberAndLengthTextAppearOnlyWhereTheyBelong)
{
    loadVocalOf (3.0);
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    auto missing = blortAt (BlortKind::sample, 0.5, 1.5);
    // The file is never written, so this Blort counts as missing and gets the replace button.
    missing.samplePath = scratch.file ("kick.wav").getFullPathName().toStdString();
    t.sounds.push_back (missing);
    t.effects.push_back (zorpAt (ZorpKind::polish, 0.0, 1.0));
    auto& r = rowOn (t);
    // The length text shares its place with the replace button, which covers 204 to 328 across and
    // 113 to 145 down, so only one of them may show at a time.
    const juce::Rectangle<int> pageNumber (260, 19, 32, 30), lengthText (208, 113, 120, 29);

    select (Selection::blort (0));
    auto image = pktest::paintComponent (r);
    pktest::keepForReview (snapshot (r), "whoosh");
    // The whoosh runs from 0.5 to 1.5 s, which gives the 1.0 s in the text.
    EXPECT_GT (pktest::countPixels (image, lengthText, ComicPalette::teal, 40), 20) << "1.0 s";
    EXPECT_EQ (pktest::countPixels (image, pageNumber, ComicPalette::teal, 40), 0);

    select (Selection::blort (1));
    image = pktest::paintComponent (r);
    pktest::keepForReview (snapshot (r), "missingSample");
    EXPECT_EQ (pktest::countPixels (image, lengthText, ComicPalette::teal, 40), 0) << "REPLACE SAMPLE takes its place";

    select (Selection::zorp (0));
    // Two more knobs are added by hand to push the Zorp onto a second page. Layout and header are
    // then updated by hand as well, because no change notice follows from adding a knob here.
    r.addKnob (Plonkwerk::UI::macroKnobSpec, 11, 0.0);
    r.addKnob (Plonkwerk::UI::macroKnobSpec, 11, 0.0);
    r.layoutKnobs();
    r.updateHeader();
    image = pktest::paintComponent (r);
    pktest::keepForReview (snapshot (r), "twoPages");
    EXPECT_GT (pktest::countPixels (image, pageNumber, ComicPalette::teal, 40), 10) << "1/2";

    // Nothing is probed for the vocal. The picture is only kept to be looked at.
    select (Selection::vocal());
    pktest::keepForReview (snapshot (r), "vocal");
}
