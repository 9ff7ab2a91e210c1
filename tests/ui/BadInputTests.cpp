// Every drawing routine and widget takes values that are not finite, zero, negative or absurdly
// large without a crash and without handing a non-finite coordinate, path or transform to the
// graphics context.

#include "FiniteCheckingContext.h"
#include "PaintedImages.h"
#include "TestPictures.h"

#include "ui/look/ComicDrawing.h"
#include "ui/widgets/BlortBurst.h"
#include "ui/widgets/CaptionTag.h"
#include "ui/widgets/ChapterButton.h"
#include "ui/widgets/InkButton.h"
#include "ui/widgets/PageBackground.h"
#include "ui/widgets/PanelFrame.h"
#include "ui/widgets/PresetCard.h"
#include "ui/widgets/SpeechBubble.h"
#include "ui/widgets/SplashPanel.h"
#include "ui/widgets/ZorpTile.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Plonkwerk::UI;

namespace
{
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();
// The list mixes NaN and infinities with finite values that go wrong in arithmetic. Negative zero
// compares equal to zero but flips the sign of an infinite quotient, 1.0e-30f squared underflows
// to zero and 1.0e30f squared overflows to infinity. Near 1.0e7f neighbouring floats are 1 apart,
// so half-pixel offsets are lost.
const float badValues[] = { nan, inf, -inf, 0.0f, -5.0f, -0.0f, 1.0e-30f, 1.0e7f, -1.0e7f, 1.0e30f, 1.0e6f };
const auto ink = ComicPalette::ink;

// One row of the routine table. The draw function puts its float into the argument under test and
// fixes the rest, so a failure points at one argument.
struct Routine
{
    // Goes into the failure message and, stripped to letters and digits, into the test's name. Two
    // rows must not become equal after that stripping.
    const char* name;
    // std::function gives the generic lambdas one common type, with their auto& parameter bound to
    // juce::Graphics.
    std::function<void (juce::Graphics&, float)> draw;
};

// The fixed arguments are ordinary values, so that an early exit for some other bad argument does
// not hide the one being tested. A few rows pass the value twice, as for a whole direction or a
// square icon area. The "shear 90" row ignores its value and repeats one fixed drawing for each
// entry of badValues.
const Routine routines[] = {
    { "fillHalftone x", [] (auto& g, float v) { fillHalftone (g, { v, 4.0f, 50.0f, 50.0f }, ink, 6.0f, 1.5f); } },
    { "fillHalftone width", [] (auto& g, float v) { fillHalftone (g, { 4.0f, 4.0f, v, 50.0f }, ink, 6.0f, 1.5f); } },
    { "fillHalftone pitch", [] (auto& g, float v) { fillHalftone (g, { 4.0f, 4.0f, 50.0f, 50.0f }, ink, v, 1.5f); } },
    { "fillHalftone radius", [] (auto& g, float v) { fillHalftone (g, { 4.0f, 4.0f, 50.0f, 50.0f }, ink, 6.0f, v); } },
    { "fillHalftoneRamp y", [] (auto& g, float v) { fillHalftoneRamp (g, { 4.0f, v, 50.0f, 50.0f }, ink, 7.0f, 2.6f, { 1.0f, 0.7f }); } },
    { "fillHalftoneRamp height", [] (auto& g, float v) { fillHalftoneRamp (g, { 4.0f, 4.0f, 50.0f, v }, ink, 7.0f, 2.6f, { 1.0f, 0.7f }); } },
    { "fillHalftoneRamp pitch", [] (auto& g, float v) { fillHalftoneRamp (g, { 4.0f, 4.0f, 50.0f, 50.0f }, ink, v, 2.6f, { 1.0f, 0.7f }); } },
    { "fillHalftoneRamp maxRadius", [] (auto& g, float v) { fillHalftoneRamp (g, { 4.0f, 4.0f, 50.0f, 50.0f }, ink, 7.0f, v, { 1.0f, 0.7f }); } },
    { "fillHalftoneRamp direction", [] (auto& g, float v) { fillHalftoneRamp (g, { 4.0f, 4.0f, 50.0f, 50.0f }, ink, 7.0f, 2.6f, { v, 0.7f }); } },
    { "fillToFraction x", [] (auto& g, float v) { fillToFraction (g, { v, 4.0f, 50.0f, 50.0f }, { 1.0f, 0.55f }, 0.5f); } },
    { "fillToFraction width", [] (auto& g, float v) { fillToFraction (g, { 4.0f, 4.0f, v, 50.0f }, { 1.0f, 0.55f }, 0.5f); } },
    { "fillToFraction direction", [] (auto& g, float v) { fillToFraction (g, { 4.0f, 4.0f, 50.0f, 50.0f }, { v, v }, 0.5f); } },
    { "fillToFraction fraction", [] (auto& g, float v) { fillToFraction (g, { 4.0f, 4.0f, 50.0f, 50.0f }, { 1.0f, 0.55f }, v); } },
    { "drawInkBox width", [] (auto& g, float v) { drawInkBox (g, { 4.0f, 4.0f, v, 30.0f }, ComicPalette::yellow, -2.0f, 4.0f, { 5.0f, 6.0f }); } },
    { "drawInkBox rotation", [] (auto& g, float v) { drawInkBox (g, { 4.0f, 4.0f, 40.0f, 30.0f }, ComicPalette::yellow, v, 4.0f, { 5.0f, 6.0f }); } },
    { "drawInkBox thickness", [] (auto& g, float v) { drawInkBox (g, { 4.0f, 4.0f, 40.0f, 30.0f }, ComicPalette::yellow, 0.0f, v, { 5.0f, 6.0f }); } },
    { "drawInkBox shadow", [] (auto& g, float v) { drawInkBox (g, { 4.0f, 4.0f, 40.0f, 30.0f }, ComicPalette::yellow, 0.0f, 4.0f, { v, 6.0f }); } },
    { "drawFittedText centre", [] (auto& g, float v) { drawFittedText (g, "KA-BLAM!", { v, 30.0f }, 30.0f, 50.0f, ComicPalette::white, -6.0f); } },
    { "drawFittedText startHeight", [] (auto& g, float v) { drawFittedText (g, "KA-BLAM!", { 30.0f, 30.0f }, v, 50.0f, ComicPalette::white, -6.0f); } },
    { "drawFittedText maxWidth", [] (auto& g, float v) { drawFittedText (g, "KA-BLAM!", { 30.0f, 30.0f }, 30.0f, v, ComicPalette::white, -6.0f); } },
    { "drawFittedText rotation", [] (auto& g, float v) { drawFittedText (g, "KA-BLAM!", { 30.0f, 30.0f }, 30.0f, 50.0f, ComicPalette::white, v); } },
    { "drawShearedText origin", [] (auto& g, float v) { drawShearedText (g, "WHOOSH!", { 4.0f, v }, 20.0f, ComicPalette::yellow, -2.0f, -8.0f); } },
    { "drawShearedText height", [] (auto& g, float v) { drawShearedText (g, "WHOOSH!", { 4.0f, 30.0f }, v, ComicPalette::yellow, -2.0f, -8.0f); } },
    { "drawShearedText rotation", [] (auto& g, float v) { drawShearedText (g, "WHOOSH!", { 4.0f, 30.0f }, 20.0f, ComicPalette::yellow, v, -8.0f); } },
    { "drawShearedText shear", [] (auto& g, float v) { drawShearedText (g, "WHOOSH!", { 4.0f, 30.0f }, 20.0f, ComicPalette::yellow, -2.0f, v); } },
    { "drawShearedText shear 90", [] (auto& g, float) { drawShearedText (g, "WHOOSH!", { 4.0f, 30.0f }, 20.0f, ComicPalette::yellow, -2.0f, 90.0f); } },
    { "drawComicKnob x", [] (auto& g, float v) { drawComicKnob (g, { v, 0.0f, 60.0f, 60.0f }, 0.5f); } },
    { "drawComicKnob width", [] (auto& g, float v) { drawComicKnob (g, { 0.0f, 0.0f, v, 60.0f }, 0.5f); } },
    { "drawComicKnob position", [] (auto& g, float v) { drawComicKnob (g, { 0.0f, 0.0f, 60.0f, 60.0f }, v); } },
    { "drawIcon area", [] (auto& g, float v) { for (int t = 0; t <= 5; ++t) drawIcon (g, (IconType) t, { 2.0f, 2.0f, v, v }); } },
    { "drawIcon x", [] (auto& g, float v) { for (int t = 0; t <= 4; ++t) drawIcon (g, (IconType) t, { v, 2.0f, 20.0f, 20.0f }); } },
    { "dropShadow", [] (auto& g, float v) { dropShadow (g, { 2.0f, 2.0f, v, 30.0f }); } },
};

// Needed only to carry the Routine parameter for TEST_P. The plain TESTs below share its name but
// do not derive from it, and they are listed without the "Routines/" prefix.
class RoutineBadInput : public ::testing::TestWithParam<Routine>
{
};

TEST_P (RoutineBadInput, DrawsNothingBrokenForAnyValue)
{
    const auto& routine = GetParam();

    // EXPECT rather than ASSERT in this loop lets the remaining values run after one has failed,
    // so a single run reports each bad value of the routine.
    for (float v : badValues)
    {
        // The software image type keeps the pixels in ordinary memory rather than in a native
        // image of the platform. A new image and context for each value keep the problems of one
        // value out of the next one's message.
        juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
        pktest::FiniteCheckingContext context (image);
        {
            // Graphics only refers to the context, so the context is declared first and outlives
            // it. The inner block ends the Graphics before the problems are read.
            juce::Graphics g (context);
            routine.draw (g, v);
        }
        EXPECT_TRUE (context.problems.isEmpty()) << routine.name << " with " << v << ": " << context.problems.joinIntoString (", ");
    }
}

INSTANTIATE_TEST_SUITE_P (Routines, RoutineBadInput, ::testing::ValuesIn (routines), [] (const auto& caseInfo) {
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so the space is
    // dropped: "fillHalftone x" becomes "fillHalftonex".
    return juce::String (caseInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
});

TEST (RoutineBadInput, TilesStayBoundedForAnyPitchOrRadius)
{
    // Pitch and radius are crossed, giving 11 x 11 = 121 pairs, because a tile's size could depend
    // on either or on both together.
    for (float pitch : badValues)
        for (float radius : badValues)
        {
            const auto tile = halftoneTile (ink, pitch, radius);
            // Even a NaN or negative pitch has to yield a usable image. The upper bound of 1024
            // keeps a pitch such as 1.0e30f from asking for an enormous allocation.
            EXPECT_TRUE (tile.isValid());
            EXPECT_GE (tile.getWidth(), 1);
            EXPECT_LE (tile.getWidth(), 1024) << pitch;
        }
}

TEST (RoutineBadInput, FittedTextOfAHugeHeightEndsQuickly)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The word cannot fit a width of 1, so the result is the exact floor of 10. A search that
    // stepped down from 1.0e30f by a small fixed amount would never end, since 1.0e30f - 1.0f is
    // still 1.0e30f in float.
    EXPECT_EQ (fittedTextHeight ("KA-BLAM!", 1.0e30f, 1.0f), 10.0f);
    // The limit of two seconds is wide enough for a slow machine while still exposing a search
    // that takes a vast number of steps.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
}

/** Paints the component's own paint through the checking context at a size. */
juce::StringArray problemsPainting (juce::Component& component, int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // The bounds are set before painting because the widgets lay themselves out from their own
    // size, not from the image's.
    component.setBounds (0, 0, width, height);
    // JUCE does not allow an image with no pixels, so a 0 x 0 component keeps its empty bounds but
    // is painted into a 1 x 1 image.
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true, juce::SoftwareImageType());
    pktest::FiniteCheckingContext context (image);
    {
        juce::Graphics g (context);
        paint (g);
    }
    return context.problems;
}

TEST (WidgetBadInput, EveryWidgetPaintsAtDegenerateSizes)
{
    const auto junk = pktest::junkPicture();
    const auto picture = pktest::bandedJpeg ("badInputPicture", 64, 32, { { 0, juce::Colours::lime } });

    // The widgets are put into their optional states, such as highlighted, lit, active or showing
    // progress, so that the painting code behind those states runs too. They must outlive the
    // cases below, which keep pointers and references to them.
    PageBackground background;
    PanelFrame frame;
    frame.setHighlighted (true);
    SplashPanel splash (picture.data, picture.size);
    splash.setDragHint (true);
    SplashPanel junkSplash (junk.data, junk.size);
    CaptionTag caption;
    caption.setText ("MEANWHILE", "a second line", true);
    SpeechBubble bubble;
    bubble.setText ("Every take is saved");
    PresetCard card (4, picture.data, picture.size);
    card.setActive (true);
    card.setPop (1.0f);
    PresetCard junkCard (-3, junk.data, junk.size);
    // The buttons are built in place because JUCE components cannot be copied. Texts with bytes
    // outside ASCII go through fromUTF8, as juce::String's plain char constructor expects ASCII.
    InkButton buttons[] = { { juce::String::fromUTF8 ("\xe2\x96\xa0 STOP"), 0 }, { "RECORD MIC", 2 }, { "LOOP", 6 }, { juce::String::fromUTF8 ("LENGTH: AUTO \xe2\x96\xbe"), 0 } };
    buttons[1].setTwoLines (true);
    buttons[1].setProgress (0.5f);
    buttons[2].setLit (true);
    // A negative text height is the one bad setting here that comes through a setter rather than
    // through the size.
    buttons[3].setTextHeight (-4.0f);
    ChapterButton tab ("1 VOCAL");
    ZorpTile tile ("TIN CAN");
    tile.setLit (true);
    BlortBurst burst ("REESE BASS ~~~~", "Reese bass", ComicPalette::purple);
    burst.setLit (true);

    struct Case
    {
        const char* name;
        juce::Component* component;
        std::function<void (juce::Graphics&)> paint;
    };

    // Paints all four pairs of highlighted and down into the same context, so a problem in any of
    // them fails the case. The parameter stays generic to keep the concrete widget type, because
    // juce::Button declares paintButton protected.
    const auto asButton = [] (auto& button) {
        return [&button] (juce::Graphics& g) {
            for (bool highlighted : { false, true })
                for (bool down : { false, true })
                    button.paintButton (g, highlighted, down);
        };
    };
    // A base reference is enough here since Component::paint is public and virtual. It calls paint
    // alone, so child components are not drawn.
    const auto asComponent = [] (juce::Component& c) { return [&c] (juce::Graphics& g) { c.paint (g); }; };

    std::vector<Case> cases = {
        { "page background", &background, asComponent (background) },
        { "panel frame", &frame, asComponent (frame) },
        { "splash", &splash, asComponent (splash) },
        { "junk splash", &junkSplash, asComponent (junkSplash) },
        { "caption", &caption, asComponent (caption) },
        { "bubble", &bubble, asComponent (bubble) },
        { "card", &card, asButton (card) },
        { "junk card", &junkCard, asButton (junkCard) },
        { "chapter tab", &tab, asButton (tab) },
        { "zorp tile", &tile, asButton (tile) },
        { "blort burst", &burst, asButton (burst) },
    };

    // The four ink buttons share one name, so a failure message gives the size but not which
    // button it was.
    for (auto& b : buttons)
        cases.push_back ({ "ink button", &b, asButton (b) });

    // Each widget goes through the six sizes in this order without being rebuilt, so it also has
    // to cope with growing from nothing and shrinking again. 3 x 200 and 200 x 3 starve one axis
    // while leaving room on the other.
    for (auto& c : cases)
        for (const auto& [w, h] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 3, 200 }, std::pair { 200, 3 }, std::pair { 9, 10 }, std::pair { 12, 42 } })
        {
            const auto problems = problemsPainting (*c.component, w, h, c.paint);
            EXPECT_TRUE (problems.isEmpty()) << c.name << " at " << w << " x " << h << ": " << problems.joinIntoString (", ");
        }

    // The image cache is shared by the whole process, so pictures that nothing else holds are
    // dropped here instead of lingering into later tests.
    juce::ImageCache::releaseUnusedImages();
}
} // namespace
