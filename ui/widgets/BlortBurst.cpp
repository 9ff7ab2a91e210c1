/*
 * Draws a clickable sound word as a jagged burst over a label plate. specFor supplies a kind's
 * word, label and colour; the word then serves as the button text, which decides both the outline
 * and the line break at each paint. paintButton takes its rectangles from burstArea and plateArea,
 * so they follow the current size, and layers shadow, fill, outline, word and plate in that order.
 * The lit flag changes only the look, and setLit alone writes it.
 */
#include "ui/widgets/BlortBurst.h"

#include "ui/look/ComicDrawing.h"

#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
// An even count keeps long and short points alternating across the closing edge, where point 25
// (short) meets point 0 (long).
constexpr int burstPoints = 26;
}

BlortBurst::BlortBurst (const juce::String& word, const juce::String& burstLabel, juce::Colour burstColour)
    : juce::Button (word), label (burstLabel), colour (burstColour)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

BlortBurst::Spec BlortBurst::specFor (int blortKind)
{
    static const char* const words[] = { "WHOOSH!", "REESE BASS ~~~~", "PEW-PEW!", "KRA-KOOM!!", "KA-BLAM!",
                                         "FWOOOSH!", "VWOOOM\xe2\x80\xa6", "+ YOURS" };
    static const char* const labels[] = { "Whoosh", "Reese bass", "Laser shot", "Explosion", "Impact",
                                          "Riser sweep", "Downlifter", "Your sample" };
    const juce::Colour colours[] = { ComicPalette::teal, ComicPalette::purple, ComicPalette::red, juce::Colour (0xffff5fa8),
                                     ComicPalette::orange, ComicPalette::yellow, juce::Colour (0xff3fa9f5), ComicPalette::paper };

    // Clamped before it indexes the three tables, which must keep the same length and order: 9
    // gives entry 7, -1 gives entry 0.
    const int k = juce::jlimit (0, 7, blortKind);
    return { juce::String::fromUTF8 (words[k]), labels[k], colours[k] };
}

juce::String BlortBurst::tooltipFor (int blortKind)
{
    return juce::jlimit (0, 7, blortKind) == 7 ? "Add your own sample as a Blort"
                                               : "Click to add this Blort; lit means it is in the drop, and clicking takes it away";
}

void BlortBurst::setLit (bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;

    lit = shouldBeLit;
    repaint();
}

juce::Path BlortBurst::outlineFor (const juce::String& word, juce::Rectangle<float> area)
{
    // juce::Random is the 48-bit linear congruential generator the outline is defined by.
    juce::Random random ((juce::int64) word.hashCode() + 7);
    // Turns the whole outline by less than 0.4 of a step, about 5.5 degrees. This draw has to stay
    // first: each point below takes the next number, so an added or moved draw changes the words'
    // shapes.
    const float jitter = 0.4f * random.nextFloat();
    const float cx = area.getCentreX(), cy = area.getCentreY();
    const float rx = area.getWidth() / 2.0f, ry = area.getHeight() / 2.0f;

    juce::Path outline;

    for (int i = 0; i < burstPoints; ++i)
    {
        const float a = ((float) i + jitter) * juce::MathConstants<float>::twoPi / (float) burstPoints - juce::MathConstants<float>::halfPi;
        // Even points reach 0.84 to 1 of the half-size, odd ones 0.6 to 0.7, so the points stay
        // within the area's ellipse.
        const float r = (i % 2 != 0) ? 0.6f + 0.1f * random.nextFloat() : 0.84f + 0.16f * random.nextFloat();
        const juce::Point<float> point { cx + std::cos (a) * rx * r, cy + std::sin (a) * ry * r };

        if (i == 0)
            outline.startNewSubPath (point);
        else
            outline.lineTo (point);
    }

    outline.closeSubPath();
    return outline;
}

std::pair<juce::String, juce::String> BlortBurst::wordLines (const juce::String& word)
{
    // Searching from index 1 ignores a leading space. REESE BASS ~~~~ (15 characters) gives REESE
    // and BASS ~~~~, while + YOURS has a space but only 7 characters and stays whole.
    const int space = word.indexOfChar (1, ' ');

    if (word.length() > 10 && space > 0)
        return { word.substring (0, space), word.substring (space + 1) };

    return { word, {} };
}

juce::Rectangle<float> BlortBurst::burstArea (bool down) const
{
    const float o = down ? 9.0f : 6.0f;
    // The size is the same pressed or not, so pressing only shifts the burst by 3 px. At 200 px
    // high the unpressed burst area ends at 164 and the plate begins at 172.
    return { o, o, std::max (0.0f, (float) getWidth() - 12.0f), std::max (0.0f, (float) getHeight() - 42.0f) };
}

juce::Rectangle<float> BlortBurst::plateArea() const
{
    const float height = (float) getHeight();
    const float p = std::min (height, 30.0f);
    return { 14.0f, height - p + 2.0f, std::max (0.0f, (float) getWidth() - 28.0f), std::max (0.0f, p - 4.0f) };
}

void BlortBurst::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = burstArea (shouldDrawButtonAsDown);
    const auto burst = outlineFor (getButtonText(), area);
    const float cx = area.getCentreX(), cy = area.getCentreY(), w = area.getWidth();

    if (! shouldDrawButtonAsDown)
    {
        g.setColour (ComicPalette::ink);
        g.fillPath (burst, juce::AffineTransform::translation (5.0f, 6.0f));
    }

    {
        // The fills cover the burst's bounding rectangle, so they need the clip; it ends with this
        // block because the stroke below straddles the edge and would lose its outer half.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (burst);
        const auto bounds = burst.getBounds();

        if (lit)
        {
            g.setColour (shouldDrawButtonAsHighlighted ? colour.brighter (0.12f) : colour);
            g.fillRect (bounds);
            fillHalftoneRamp (g, bounds, colour.darker (0.75f), 7.0f, 2.8f, { 0.8f, 1.0f });
            fillToFraction (g, bounds, { 0.9f, 1.0f }, 0.74f);
        }
        else
        {
            g.setColour (shouldDrawButtonAsHighlighted ? ComicPalette::white : ComicPalette::paper);
            g.fillRect (bounds);
            fillHalftoneRamp (g, bounds, colour.withAlpha ((juce::uint8) 0xd9), 7.0f, 2.9f, { -0.8f, -1.0f });
            fillToFraction (g, bounds, { 0.9f, 1.0f }, 0.86f);
        }
    }

    g.setColour (ComicPalette::ink);
    g.strokePath (burst, juce::PathStrokeType (lit ? 5.0f : 3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto wordFill = lit ? ComicPalette::yellow : ComicPalette::white;
    const auto [line1, line2] = wordLines (getButtonText());

    if (line2.isNotEmpty())
    {
        drawFittedText (g, line1, { cx - 3.0f, cy - 16.0f }, 30.0f, 0.62f * w, wordFill, -6.0f);
        drawFittedText (g, line2, { cx + 3.0f, cy + 14.0f }, 26.0f, 0.62f * w, wordFill, -6.0f);
    }
    else
    {
        drawFittedText (g, line1, { cx, cy - 2.0f }, 30.0f, 0.66f * w, wordFill, -6.0f);
    }

    const auto plate = plateArea();
    g.setColour (ComicPalette::ink);
    g.fillRect (plate.translated (3.0f, 3.0f));
    g.setColour (lit ? ComicPalette::yellow : ComicPalette::paper);
    g.fillRect (plate);
    g.setColour (ComicPalette::ink);
    g.drawRect (plate, 2.5f);
    g.setFont (comicFont (18.0f));
    // The text rectangle starts 4 px inside the plate and is 8 px narrower, so the text stays
    // centred on it.
    g.drawFittedText (lit ? juce::String::fromUTF8 ("\xe2\x9c\x93 ") + label : label,
                      juce::Rectangle<float> (18.0f, plate.getY(), plate.getWidth() - 8.0f, plate.getHeight()).toNearestInt(),
                      juce::Justification::centred, 1, 0.6f);
}

} // namespace Plonkwerk::UI
