#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** One Blort burst of the palette: a jagged comic burst with the sound's word in it and a label
    plate below; filled in its colour while the Blort is in the drop. The button text is the word. */
class BlortBurst : public juce::Button
{
public:
    BlortBurst (const juce::String& word, const juce::String& label, juce::Colour colour);

    /** Word, label and colour of the burst of each Blort kind, 0 whoosh to 7 sample. */
    struct Spec
    {
        juce::String word, label;
        juce::Colour colour;
    };
    /** The kind is clamped to 0..7. */
    static Spec specFor (int blortKind);
    /** The tooltip of the burst of a kind. */
    static juce::String tooltipFor (int blortKind);

    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getColour() const noexcept { return colour; }

    /** Repaints only when the value changes. */
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }

    /** The burst outline of a word over an area: 26 points around the area's centre, jittered by a
        pseudo-random sequence seeded with the word's hash code plus 7, so the same word always
        gets the same outline. */
    static juce::Path outlineFor (const juce::String& word, juce::Rectangle<float> area);

    /** The word's lines: a word of more than 10 characters with a space (not at its start) splits
        at that first space into two lines; any other word is one line (the second is empty). */
    static std::pair<juce::String, juce::String> wordLines (const juce::String& word);

    /** The burst area for the button's size: (6, 6, W − 12, H − 42), at (9, 9) while down. */
    juce::Rectangle<float> burstArea (bool down) const;

    /** The label plate below the burst. */
    juce::Rectangle<float> plateArea() const;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::String label;
    juce::Colour colour;
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlortBurst)
};

} // namespace Plonkwerk::UI
