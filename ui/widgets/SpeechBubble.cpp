/*
 * Draws a text bubble sized to the component, repainting when the text changes and letting mouse
 * clicks through. The body is painted first, the tail over its lower edge, and the text last.
 */
#include "ui/widgets/SpeechBubble.h"

#include "ui/look/ComicDrawing.h"

namespace Plonkwerk::UI
{

SpeechBubble::SpeechBubble()
{
    setInterceptsMouseClicks (false, false);
}

void SpeechBubble::setText (const juce::String& newText)
{
    if (text == newText)
        return;

    text = newText;
    repaint();
}

void SpeechBubble::paint (juce::Graphics& g)
{
    const float w = std::max (0.0f, (float) getWidth() - 8.0f);
    // The 30 pixels kept back leave room for the tail. At a height of 110, h is 80: the body ends
    // at y 84 and the tail runs from 82 to its tip at 104.
    const float h = std::max (0.0f, (float) getHeight() - 30.0f);
    const juce::PathStrokeType outline (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path body;
    body.addRoundedRectangle (4.0f, 4.0f, w, h, 0.45f * h);
    g.setColour (ComicPalette::white);
    g.fillPath (body);
    g.setColour (ComicPalette::ink);
    g.strokePath (body, outline);

    // An open path: filled, it covers the body's outline where the tail opens into it; stroked,
    // only its two slanted edges show.
    juce::Path tail;
    tail.startNewSubPath (48.0f, h + 2.0f);
    tail.lineTo (28.0f, h + 24.0f);
    tail.lineTo (80.0f, h + 2.0f);
    g.setColour (ComicPalette::white);
    g.fillPath (tail);
    g.setColour (ComicPalette::ink);
    g.strokePath (tail, outline);

    g.setFont (smallPrintFont (21.0f));
    // The side inset grows with h to keep the text clear of the rounded ends: 24 pixels each side
    // at h 80.
    g.drawFittedText (text, juce::Rectangle<float> (4.0f + 0.3f * h, 10.0f, w - 0.6f * h, h - 12.0f).toNearestInt(),
                      juce::Justification::centred, 3, 0.85f);
}

} // namespace Plonkwerk::UI
