#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** A preset's picture card: the picture in an ink frame with a hard shadow, veiled unless active
    or under the pointer, teal-framed while active, and a fading "POW!" when its preset is chosen.
    Its name is the preset's, its tooltip the preset's description. */
class PresetCard : public juce::Button
{
public:
    /** The picture is decoded once from the bytes (JUCE's image cache, keyed by their address, so
        the bytes must outlive the card, as embedded data does); undecodable bytes leave the card
        its bare rectangle. The index is clamped to the presets for the texts; the component id is
        "card" followed by the index. */
    PresetCard (int presetIndex, const void* imageData, size_t imageSize);

    int getPresetIndex() const noexcept { return presetIndex; }
    const juce::Image& getImage() const noexcept { return image; }
    const juce::String& getDescription() const noexcept { return description; }

    /** Repaints only when the value changes. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** The "POW!" flash, limited to 0..1 (a value that is not a number counts as 0); repaints on a
        change. The editor sets 1 when the card's preset becomes current. */
    void setPop (float newPop);
    float getPop() const noexcept { return pop; }

    /** One tick of the editor's 33 ms timer: a pop above 0 loses 0.17 (never below 0) and the card
        repaints, so the flash lasts six ticks. */
    void advancePop();

    /** The card rectangle: (4, 8, W − 8, H − 14), at y 5 while active; while down at x 6 and 2 lower. */
    juce::Rectangle<float> cardArea (bool down) const;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The paint with the keyboard focus given (paintButton asks the component). */
    void paintFace (juce::Graphics& g, bool highlighted, bool down, bool focused);

private:
    int presetIndex = 0;
    juce::Image image;
    juce::String description;
    bool active = false;
    float pop = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCard)
};

} // namespace Plonkwerk::UI
