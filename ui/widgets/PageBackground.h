#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** The page behind every widget: paper with a red dot screen, the hard shadows of the six page
    regions, and the chapter-tab, palette and transport panels. Opaque and buffered to an image,
    so repaints of the widgets above it do not redraw it. */
class PageBackground : public juce::Component
{
public:
    PageBackground();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageBackground)
};

} // namespace Plonkwerk::UI
