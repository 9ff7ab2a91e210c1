#pragma once

#include "ui/look/ComicDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Plonkwerk::UI
{

/** The ink buttons of the transport, vocal and palette areas: a flat face with a hard ink shadow,
    comic lettering, an optional leading icon ("▶ ", "■ ", "⬇ ", "● ") and trailing drop-down arrow
    (" ▾"), an optional progress bar, and in style 6 an OFF/ON switch.

    Styles: 0 white/ink, 1 teal/ink (lit: yellow), 2 red/white with dots (lit: red darker),
    3 white/ink (lit: yellow), 4 white/ink (lit: ink/yellow), 5 white/red, 6 the toggle. */
class InkButton : public juce::Button
{
public:
    InkButton (const juce::String& buttonText, int buttonStyle);

    int getStyle() const noexcept { return style; }

    // Display flags: setting the value a flag already has does nothing; a change repaints.
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }
    /** The bar's share of the face, 0..1; a negative value (or one that is not a number) hides it. */
    void setProgress (float newProgress);
    float getProgress() const noexcept { return progress; }
    void setTextHeight (float newHeight);
    float getTextHeight() const noexcept { return textHeight; }
    void setTwoLines (bool shouldUseTwoLines);
    bool usesTwoLines() const noexcept { return twoLines; }

    /** Face and text colour of styles 0 to 5, with lit, highlight and disabled applied. */
    struct FaceColours
    {
        juce::Colour fill, text;
    };
    FaceColours faceColours (bool highlighted) const;

    /** Where the lettering of styles 0 to 5 goes on a face. */
    struct TextLayout
    {
        IconType icon = IconType::none;
        bool arrow = false;
        juce::String text;   // the text without its icon symbol and arrow
        float height = 0.0f; // the font height after shrinking
        bool twoLines = false;
        juce::String line1, line2;                        // with twoLines
        juce::Rectangle<float> iconArea;                  // empty without an icon
        juce::Rectangle<float> textArea;                  // the text (line 1 with twoLines), drawn centred left
        juce::Rectangle<float> line2Area;                 // with twoLines
        std::array<juce::Point<float>, 3> arrowPoints {}; // with arrow
    };
    TextLayout layoutText (juce::Rectangle<float> face) const;

    /** The face for the button's size: (2, 2, W − 9, H − 10), or at (5, 5.6) while down (sizes
        at least 0). */
    juce::Rectangle<float> faceArea (bool down) const;

    /** Where a text is split over two lines: the index of the space nearest its middle (length / 2),
        the earlier one on equal distance; spaces at the first and last positions do not count.
        -1 when there is none. */
    static int twoLineSplitIndex (const juce::String& text);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The paint with the keyboard focus given (paintButton asks the component). */
    void paintFace (juce::Graphics& g, bool highlighted, bool down, bool focused);

private:
    int style = 0;
    bool lit = false;
    float progress = -1.0f;
    float textHeight = 30.0f;
    bool twoLines = false;

    void paintLettering (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour textColour) const;
    void paintToggle (juce::Graphics& g, juce::Rectangle<float> face, bool highlighted, bool focused) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InkButton)
};

} // namespace Plonkwerk::UI
