/*
 * Draws a tab button in one of three looks chosen by two flags. setState stores them, boxArea
 * turns the size and the active flag into a box, and paintButton fills it and writes the button
 * text on top. Active outranks done, so a finished chapter shows its teal only while it is not
 * active.
 */
#include "ui/widgets/ChapterButton.h"

#include "ui/look/ComicDrawing.h"

namespace Plonkwerk::UI
{

ChapterButton::ChapterButton (const juce::String& buttonText)
    : juce::Button (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ChapterButton::setState (bool shouldBeActive, bool isDone)
{
    if (active == shouldBeActive && done == isDone)
        return;

    active = shouldBeActive;
    done = isDone;
    repaint();
}

juce::Rectangle<float> ChapterButton::boxArea() const
{
    const float e = std::max (0.0f, (float) getWidth() - 12.0f);
    const float g = std::max (0.0f, (float) getHeight() - 8.0f);

    if (active)
        return { 6.0f, 4.0f, e, g };

    // The fractions add up to one (0.04 + 0.92 + 0.04), so the smaller box keeps the active one's
    // centre. At 212 by 58, e is 200 and g is 50: active gives (6, 4, 200, 50), this gives (14, 8,
    // 184, 42).
    return { 6.0f + 0.04f * e, 4.0f + 0.08f * g, 0.92f * e, 0.84f * g };
}

void ChapterButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto box = boxArea();
    const float rotation = active ? -2.0f : 0.0f;
    auto fill = active ? ComicPalette::yellow : (done ? ComicPalette::teal : ComicPalette::paper);
    const juce::Point<float> shadow = active ? juce::Point<float> (5.0f, 6.0f)
                                             : (shouldDrawButtonAsDown ? juce::Point<float>() : juce::Point<float> (3.0f, 3.0f));

    if (shouldDrawButtonAsHighlighted && ! active)
        fill = fill.brighter (0.15f);

    drawInkBox (g, box, fill, rotation, 4.0f, shadow);

    juce::Graphics::ScopedSaveState state (g);

    // Tilts the text along with the box; rotation is in degrees here, while AffineTransform takes
    // radians.
    if (rotation != 0.0f)
        g.addTransform (juce::AffineTransform::rotation (rotation * juce::MathConstants<float>::pi / 180.0f,
                                                         box.getCentreX(), box.getCentreY()));

    g.setColour (ComicPalette::ink);
    g.setFont (comicFont (active ? 32.0f : 26.0f));
    g.drawFittedText (getButtonText(),
                      juce::Rectangle<float> (box.getX() + 10.0f, box.getY() + 2.0f, box.getWidth() - 20.0f, box.getHeight() - 4.0f)
                          .toNearestInt(),
                      juce::Justification::centred, 1, 0.7f);
}

} // namespace Plonkwerk::UI
