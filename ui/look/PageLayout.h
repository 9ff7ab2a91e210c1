#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Plonkwerk::UI
{

/** The editor page: a fixed 1672 × 1280 surface, scaled as a whole to the window. Rectangles
    are (x, y, width, height) in page units. */
struct PageLayout
{
    static constexpr int pageWidth = 1672;
    static constexpr int pageHeight = 1280;

    static juce::Rectangle<int> page() noexcept { return { 0, 0, pageWidth, pageHeight }; }
    static juce::Rectangle<int> splash() noexcept { return { 16, 16, 1640, 222 }; }
    static juce::Rectangle<int> chapterTabs() noexcept { return { 16, 254, 1640, 64 }; }
    static juce::Rectangle<int> dropStrip() noexcept { return { 16, 334, 1640, 372 }; }
    static juce::Rectangle<int> closeUps() noexcept { return { 16, 722, 1640, 170 }; }
    static juce::Rectangle<int> palette() noexcept { return { 16, 908, 1640, 176 }; }
    static juce::Rectangle<int> transport() noexcept { return { 16, 1108, 1640, 108 }; }

    /** The footer strip below the regions. */
    static juce::Rectangle<int> footer() noexcept { return { 0, 1236, 1672, 44 }; }

    /** The six regions from top to bottom: splash, chapter tabs, drop strip, close-ups,
        palette, transport. The page background draws their shadows in this order. */
    static std::array<juce::Rectangle<int>, 6> regions() noexcept
    {
        return { splash(), chapterTabs(), dropStrip(), closeUps(), palette(), transport() };
    }
};

} // namespace Plonkwerk::UI
