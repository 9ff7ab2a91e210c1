#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** The heavy ink frame around the drop strip; teal inside it while an accepted file is dragged
    over the drop zone. */
class PanelFrame : public juce::Component
{
public:
    PanelFrame();

    /** Repaints only when the value changes. */
    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }

    void paint (juce::Graphics& g) override;

private:
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelFrame)
};

} // namespace Plonkwerk::UI
