/*
 * Draws a caption in a box that fits its text. setText stores both lines and the alert flag and
 * asks for a repaint; paint then has boxBounds measure the stored text, so the box follows text
 * and size without being kept. A second line, when not empty, changes both the box height and the
 * text layout.
 */
#include "ui/widgets/CaptionTag.h"

#include "ui/look/ComicDrawing.h"

namespace Plonkwerk::UI
{
namespace
{
constexpr float captionHeight = 20.0f;
constexpr float secondLineHeight = 15.5f;
} // namespace

CaptionTag::CaptionTag()
{
    // Clicks go through to whatever lies beneath, for the tag and any children.
    setInterceptsMouseClicks (false, false);
}

void CaptionTag::setText (const juce::String& newText, const juce::String& newSecondLine, bool isAlert)
{
    if (text == newText && secondLine == newSecondLine && alert == isAlert)
        return;

    text = newText;
    secondLine = newSecondLine;
    alert = isAlert;
    repaint();
}

juce::Rectangle<float> CaptionTag::boxBounds() const
{
    const bool twoLines = secondLine.isNotEmpty();
    float t = comicFontSpaced (captionHeight).getStringWidthFloat (text);

    if (twoLines)
        t = std::max (t, smallPrintFont (secondLineHeight).getStringWidthFloat (secondLine));

    // The 16 px are the text's two 8 px margins, and the 3 px leave room for the shadow. In a 300
    // px component a 100 px text gives 116; in a 90 px one the box stops at 87.
    const float width = std::max (0.0f, std::min ((float) getWidth() - 3.0f, t + 16.0f));
    const float height = twoLines ? std::max (0.0f, (float) getHeight() - 3.0f) : 27.0f;
    return { 0.0f, 0.0f, width, height };
}

void CaptionTag::paint (juce::Graphics& g)
{
    // With only a second line the box is still drawn, its first row blank.
    if (text.isEmpty() && secondLine.isEmpty())
        return;

    const auto box = boxBounds();
    const bool twoLines = secondLine.isNotEmpty();

    g.setColour (ComicPalette::ink);
    g.fillRect (box.translated (3.0f, 3.0f));
    g.setColour (ComicPalette::yellow);
    g.fillRect (box);
    g.setColour (ComicPalette::ink);
    g.drawRect (box, 2.0f);

    g.setColour (alert ? ComicPalette::red : ComicPalette::ink);
    g.setFont (comicFontSpaced (captionHeight));
    g.drawFittedText (text,
                      juce::Rectangle<float> (box.getX() + 8.0f, box.getY() + 2.0f, box.getWidth() - 16.0f,
                                              twoLines ? 21.0f : box.getHeight() - 4.0f)
                          .toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.7f);

    if (twoLines)
    {
        g.setColour (ComicPalette::ink);
        g.setFont (smallPrintFont (secondLineHeight));
        g.drawFittedText (secondLine,
                          juce::Rectangle<float> (box.getX() + 8.0f, box.getY() + 21.0f, box.getWidth() - 16.0f,
                                                  box.getHeight() - 23.0f)
                              .toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.7f);
    }
}

} // namespace Plonkwerk::UI
