#pragma once

#include "ui/widgets/CaptionTag.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** The splash panel at the top of the page: the banner picture in an ink frame, teal inside it
    while a file is dragged over the page outside the drop zone. It owns the caption tag, which the
    editor places on the page itself. */
class SplashPanel : public juce::Component
{
public:
    /** The banner is decoded once from the bytes (JUCE's image cache, keyed by their address, so
        the bytes must outlive the panel, as embedded data does). Undecodable bytes, or fewer
        than 5, leave the panel its ink-filled inner area. */
    SplashPanel (const void* bannerData, size_t bannerSize);

    /** The caption text shown over the drop strip; an empty text shows the default caption. Does
        nothing when text, second line and alert all equal the last ones. */
    void setCaption (const juce::String& text, const juce::String& secondLine, bool alert);

    /** Repaints only when the value changes. */
    void setDragHint (bool shouldShowHint);
    bool isDragHintShown() const noexcept { return dragHint; }

    CaptionTag& getCaptionTag() noexcept { return caption; }
    const juce::Image& getBanner() const noexcept { return banner; }

    /** The banner's source rectangle for the current size: its full width and the band of rows
        that fills the inner area at that width; empty without a valid banner or inner area. */
    juce::Rectangle<int> bannerSourceArea() const;

    void paint (juce::Graphics& g) override;

    /** "MEANWHILE, IN THE BOOTH…" */
    static juce::String defaultCaption();

private:
    juce::Image banner;
    juce::Image band; // the shown band of the banner at device resolution
    juce::Rectangle<int> bandSource;
    CaptionTag caption;
    juce::String lastText, lastSecondLine;
    bool lastAlert = false;
    bool dragHint = false;

    static constexpr int maxBandPixels = 8192;

    juce::Rectangle<int> innerArea() const;
    void drawBanner (juce::Graphics& g, juce::Rectangle<int> inner, juce::Rectangle<int> source);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplashPanel)
};

} // namespace Plonkwerk::UI
