/*
 * Draws a flat comic-style button and works out where its lettering goes. The setters store
 * display flags and ask for a repaint on a real change. A paint runs from paintButton to
 * paintFace, which takes its rectangle from faceArea and its colours from faceColours, then hands
 * over to paintLettering, which follows the plan made by layoutText. Style 6 branches off to
 * paintToggle before the colour, progress and layout steps. No geometry is kept between paints, so
 * it follows the current size, text and flags.
 */
#include "ui/widgets/InkButton.h"

#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
// The shrink loops in layoutText step down by 1 while the height is above this: 30 can end at 12,
// 12.5 can still drop to 11.5, and a height set at or below 12 is not shrunk.
constexpr float smallestTextHeight = 12.0f;
const juce::Colour highlightedWhite { 0xfffff3c4 };

// The result none tells layoutText that the first character is ordinary text and has to stay in
// the label.
IconType iconForSymbol (juce::juce_wchar symbol) noexcept
{
    switch (symbol)
    {
        case 0x25b6: return IconType::play;     // ▶
        case 0x25a0: return IconType::stop;     // ■
        case 0x2b07: return IconType::download; // ⬇
        case 0x25cf: return IconType::record;   // ●
        default: return IconType::none;
    }
}

float textWidth (const juce::String& text, float height)
{
    return comicFontSpaced (height).getStringWidthFloat (text);
}

// An icon square of 0.62 h plus a gap of 10 before the text, 28.6 at height 30. layoutText uses
// the same factors to place the icon, so change them together.
float iconWidth (IconType icon, float h) noexcept
{
    return icon == IconType::none ? 0.0f : 0.62f * h + 10.0f;
}

// The arrow is 0.7 of the icon's size with its gap in front: 13.02 + 10 = 23.02 at height 30.
float arrowWidth (bool arrow, float h) noexcept
{
    return arrow ? 0.7f * 0.62f * h + 10.0f : 0.0f;
}

// Returns true when the value really changed, which lets the setters skip needless repaints.
template <typename Value>
bool changeTo (Value& field, Value newValue)
{
    if (field == newValue)
        return false;

    field = newValue;
    return true;
}
} // namespace

// The style is clamped once here, so 9 becomes the toggle (6) and -1 becomes 0; later code relies
// on the range 0 to 6.
InkButton::InkButton (const juce::String& buttonText, int buttonStyle)
    : juce::Button (buttonText), style (juce::jlimit (0, 6, buttonStyle))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

void InkButton::setLit (bool shouldBeLit)
{
    if (changeTo (lit, shouldBeLit))
        repaint();
}

void InkButton::setProgress (float newProgress)
{
    // The negated test also catches NaN, which is unequal to itself and would otherwise count as a
    // change on every call. Negative values all become -1, so going from -0.2 to -0.7 repaints
    // nothing. Values above 1 are stored as they are and limited in paintFace.
    if (! (newProgress >= 0.0f))
        newProgress = -1.0f;

    if (changeTo (progress, newProgress))
        repaint();
}

void InkButton::setTextHeight (float newHeight)
{
    // Infinity has to stay out: subtracting 1 leaves it infinite, so the shrink loops in
    // layoutText could not end.
    if (std::isfinite (newHeight) && changeTo (textHeight, newHeight))
        repaint();
}

void InkButton::setTwoLines (bool shouldUseTwoLines)
{
    if (changeTo (twoLines, shouldUseTwoLines))
        repaint();
}

InkButton::FaceColours InkButton::faceColours (bool highlighted) const
{
    static const juce::Colour fills[] = { ComicPalette::white, ComicPalette::teal, ComicPalette::red,
                                          ComicPalette::white, ComicPalette::white, ComicPalette::white };
    static const juce::Colour texts[] = { ComicPalette::ink, ComicPalette::ink, ComicPalette::white,
                                          ComicPalette::ink, ComicPalette::ink, ComicPalette::red };

    // The tables hold six entries, so style 6 is read as 5 to stay inside them.
    const int s = juce::jlimit (0, 5, style);
    FaceColours colours { fills[s], texts[s] };

    // Styles 0 and 5 look the same lit or not. Style 4 replaces the text colour too, because its
    // ink lettering would vanish on the ink fill.
    if (lit)
    {
        switch (s)
        {
            case 1: colours.fill = ComicPalette::yellow; break;
            case 2: colours.fill = ComicPalette::red.darker (0.55f); break;
            case 3: colours.fill = ComicPalette::yellow; break;
            case 4: colours = { ComicPalette::ink, ComicPalette::yellow }; break;
            default: break;
        }
    }

    const bool enabled = isEnabled();

    // This comes after the lit colours, so a lit style 1 button is brightened from yellow, not
    // teal. White cannot get any brighter and takes a fixed tint instead.
    if (highlighted && enabled)
        colours.fill = colours.fill == ComicPalette::white ? highlightedWhite : colours.fill.brighter (0.12f);

    // Applied last so that it also mutes a lit fill: a quarter of the saturation, then 35 percent
    // of the way to the paper colour.
    if (! enabled)
    {
        colours.fill = colours.fill.withMultipliedSaturation (0.25f).interpolatedWith (ComicPalette::paper, 0.35f);
        colours.text = colours.text.withAlpha (0.4f);
    }

    return colours;
}

// A press shifts the face by (3, 3.6) and keeps its size, so lettering laid out on it moves along
// unchanged. A 100 x 50 button has a 91 x 40 face; the rest is room for outline and shadow.
juce::Rectangle<float> InkButton::faceArea (bool down) const
{
    return { down ? 5.0f : 2.0f, down ? 5.6f : 2.0f, std::max (0.0f, (float) getWidth() - 9.0f),
             std::max (0.0f, (float) getHeight() - 10.0f) };
}

int InkButton::twoLineSplitIndex (const juce::String& text)
{
    const int n = text.length();
    const double middle = n / 2.0;
    int best = -1;

    // The loop bounds keep both lines from being empty, and the strict comparison keeps the
    // earlier space on a tie. "AB CD EF" has length 8 and middle 4; its spaces at 2 and 5 are 2
    // and 1 away, so the result is 5.
    for (int i = 1; i < n - 1; ++i)
        if (text[i] == ' ' && (best < 0 || std::abs (i - middle) < std::abs (best - middle)))
            best = i;

    return best;
}

InkButton::TextLayout InkButton::layoutText (juce::Rectangle<float> face) const
{
    TextLayout layout;
    layout.text = getButtonText();

    // At least one character must follow the symbol and its space; otherwise the symbol stays as
    // the label.
    if (layout.text.length() > 2 && layout.text[1] == ' ')
        if ((layout.icon = iconForSymbol (layout.text[0])) != IconType::none)
            layout.text = layout.text.substring (2);

    const auto dropDown = juce::String::fromUTF8 (" \xe2\x96\xbe"); // " ▾"

    // Tested after the icon is cut off, so "▶ PLAY ▾" ends up as the play icon, the text "PLAY"
    // and an arrow. The length check leaves at least one character of text.
    if (layout.text.length() >= 3 && layout.text.endsWith (dropDown))
    {
        layout.arrow = true;
        layout.text = layout.text.dropLastCharacters (2);
    }

    const float available = face.getWidth() - 20.0f;
    const float centreX = face.getCentreX();
    const float centreY = face.getCentreY();
    float h = textHeight;

    const auto oneLineWidth = [&] (float height) {
        return iconWidth (layout.icon, height) + textWidth (layout.text, height) + arrowWidth (layout.arrow, height);
    };

    const int split = twoLineSplitIndex (layout.text);
    // Decided at the full, unshrunk height: a text with a usable space is broken before it is made
    // smaller, and one that fits stays on one line even when two are allowed.
    layout.twoLines = twoLines && split >= 0 && oneLineWidth (h) > available;

    if (! layout.twoLines)
    {
        // The lower limit on h ends the loop even when the available width is negative; the text
        // may then still be too wide, but stays centred.
        while (oneLineWidth (h) > available && h > smallestTextHeight)
            h -= 1.0f;

        const float width = textWidth (layout.text, h);
        // Icon, text and arrow are centred as one group. This is the group's left edge, and the
        // parts are placed rightwards from it.
        float x = centreX - oneLineWidth (h) / 2.0f;

        if (layout.icon != IconType::none)
        {
            layout.iconArea = { x, centreY - 0.31f * h, 0.62f * h, 0.62f * h };
            x += 0.62f * h + 10.0f;
        }

        // The box starts exactly where the text should, hence the left-justified drawing later;
        // the extra 2 pixels are slack beyond the measured width.
        layout.textArea = { x, face.getY(), width + 2.0f, face.getHeight() };

        if (layout.arrow)
        {
            const float s = 0.7f * 0.62f * h;
            const float ax = x + width + 10.0f;
            layout.arrowPoints = { juce::Point<float> { ax, centreY - 0.3f * s },
                                   juce::Point<float> { ax + s, centreY - 0.3f * s },
                                   juce::Point<float> { ax + s / 2.0f, centreY + 0.45f * s } };
        }

        layout.height = h;
        return layout;
    }

    layout.arrow = false; // two lines carry no arrow
    layout.line1 = layout.text.substring (0, split);
    layout.line2 = layout.text.substring (split + 1);

    const auto widestLine = [&] (float height) {
        return std::max (iconWidth (layout.icon, height) + textWidth (layout.line1, height), textWidth (layout.line2, height));
    };

    while (widestLine (h) > available && h > smallestTextHeight)
        h -= 1.0f;

    // The lines meet at the face's centre: at height 30 each is 32.4 high and the first starts
    // 32.4 above it.
    const float lineHeight = 1.08f * h;
    const float top = centreY - lineHeight;
    const float width1 = textWidth (layout.line1, h);
    const float width2 = textWidth (layout.line2, h);

    float x = centreX - (iconWidth (layout.icon, h) + width1) / 2.0f;

    if (layout.icon != IconType::none)
    {
        layout.iconArea = { x, top + lineHeight / 2.0f - 0.31f * h, 0.62f * h, 0.62f * h };
        x += 0.62f * h + 10.0f;
    }

    layout.textArea = { x, top, width1 + 2.0f, lineHeight };
    layout.line2Area = { centreX - width2 / 2.0f, top + lineHeight, width2 + 2.0f, lineHeight };
    layout.height = h;
    return layout;
}

void InkButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    paintFace (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, hasKeyboardFocus (false));
}

// Paints from back to front, so the order of the steps decides what stays visible.
void InkButton::paintFace (juce::Graphics& g, bool highlighted, bool down, bool focused)
{
    const auto face = faceArea (down);

    // A pressed face moves towards the place of the shadow, which is therefore left out.
    if (! down)
    {
        g.setColour (ComicPalette::ink);
        g.fillRect (juce::Rectangle<float> (5.0f, 6.0f, std::max (0.0f, (float) getWidth() - 5.0f),
                                            std::max (0.0f, (float) getHeight() - 6.0f)));
    }

    if (style == 6)
    {
        paintToggle (g, face, highlighted, focused);
        return;
    }

    const auto colours = faceColours (highlighted);
    g.setColour (colours.fill);
    g.fillRect (face);

    if (style == 2)
        fillHalftone (g, face, ComicPalette::black.withAlpha (0.16f), 6.0f, 1.4f);

    // Drawn over the fill and dots but under outline and lettering, so the label stays readable on
    // the bar. A progress of 1.5 fills the face and no more.
    if (progress >= 0.0f)
    {
        g.setColour (ComicPalette::purple);
        g.fillRect (face.withWidth (face.getWidth() * juce::jlimit (0.0f, 1.0f, progress)));
    }

    // drawRect keeps its 4 pixel line inside the enlarged rectangle, so half of it lies outside
    // the face and half covers the face's edge.
    g.setColour (ComicPalette::ink);
    g.drawRect (face.expanded (2.0f), 4.0f);

    if (focused)
    {
        g.setColour (ComicPalette::purple);
        g.drawRect (face.reduced (5.0f), 2.0f);
    }

    paintLettering (g, face, colours.text);
}

void InkButton::paintLettering (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour textColour) const
{
    const auto layout = layoutText (face);
    g.setColour (textColour);

    if (layout.icon != IconType::none)
        drawIcon (g, layout.icon, layout.iconArea);

    g.setFont (comicFontSpaced (layout.height));
    g.drawText (layout.twoLines ? layout.line1 : layout.text, layout.textArea, juce::Justification::centredLeft, false);

    if (layout.twoLines)
        g.drawText (layout.line2, layout.line2Area, juce::Justification::centredLeft, false);

    if (layout.arrow)
    {
        juce::Path arrow;
        arrow.addTriangle (layout.arrowPoints[0], layout.arrowPoints[1], layout.arrowPoints[2]);
        g.fillPath (arrow);
    }
}

// Draws the label above a two-part OFF/ON switch. Its colours do not come from faceColours, so
// disabling the button just drops the highlight here.
void InkButton::paintToggle (juce::Graphics& g, juce::Rectangle<float> face, bool highlighted, bool focused) const
{
    g.setColour (highlighted && isEnabled() ? highlightedWhite : ComicPalette::white);
    g.fillRect (face);
    g.setColour (ComicPalette::ink);
    g.drawRect (face.expanded (2.0f), 4.0f);

    // The height left after 5 pixel margins is shared out: a face 60 high gives inner 50, a label
    // of 20, a gap of 3 and a switch row of 27.
    const float inner = std::max (0.0f, face.getHeight() - 10.0f);
    g.setFont (comicFontSpaced (std::min (0.95f * 0.4f * inner, textHeight)));
    g.drawText (getButtonText(), juce::Rectangle<float> (face.getX() + 6.0f, face.getY() + 5.0f, face.getWidth() - 12.0f, 0.4f * inner),
                juce::Justification::centred, false);

    const juce::Rectangle<float> row (face.getX() + 6.0f, face.getY() + 5.0f + 0.4f * inner + 3.0f, face.getWidth() - 12.0f,
                                      std::max (0.0f, 0.6f * inner - 3.0f));
    // removeFromLeft cuts the left half off this copy, which leaves the right half in it; row
    // itself stays whole for the frame.
    auto right = row;
    const auto left = right.removeFromLeft (row.getWidth() / 2.0f);

    // The active side gets the strong fill: ink under OFF when unlit, yellow under ON when lit.
    // The other side is white with faded lettering.
    g.setColour (lit ? ComicPalette::white : ComicPalette::ink);
    g.fillRect (left);
    g.setColour (lit ? ComicPalette::yellow : ComicPalette::white);
    g.fillRect (right);
    g.setColour (ComicPalette::ink);
    g.drawRect (row, 3.0f);
    g.drawLine (left.getRight(), row.getY(), left.getRight(), row.getBottom(), 3.0f);

    const auto dim = ComicPalette::ink.withAlpha (0.3f);
    g.setFont (comicFontSpaced (std::min (0.8f * row.getHeight(), 0.8f * textHeight)));
    g.setColour (lit ? dim : ComicPalette::yellow);
    g.drawText ("OFF", left, juce::Justification::centred, false);
    g.setColour (lit ? ComicPalette::ink : dim);
    g.drawText ("ON", right, juce::Justification::centred, false);

    if (focused)
    {
        g.setColour (ComicPalette::purple);
        g.drawRect (face.reduced (3.0f), 2.0f);
    }
}

} // namespace Plonkwerk::UI
