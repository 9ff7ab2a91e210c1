#pragma once

#include "document/DropRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** One of the 25 Zorp tiles of the palette: a purple tile with a dot ramp and an inked far
    corner, yellow while its Zorp is in the drop, lettered with the Zorp's label. */
class ZorpTile : public juce::Button
{
public:
    explicit ZorpTile (const juce::String& buttonText);

    /** The button text of a kind: its catalogue label in capitals. */
    static juce::String textFor (pk::drop::ZorpKind kind);

    /** Repaints only when the value changes. */
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }

    /** The tile for the button's size: (2, 2, W − 9, H − 9), at (5, 5) while down. */
    juce::Rectangle<float> tileArea (bool down) const;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorpTile)
};

} // namespace Plonkwerk::UI
