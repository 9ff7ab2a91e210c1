/*
 * Paints the fixed backdrop of the page from back to front: paper and dots, then the region
 * shadows, then three framed panels on top of them. Positions come from PageLayout, and mouse
 * clicks pass through to whatever lies behind.
 */
#include "ui/widgets/PageBackground.h"

#include "ui/look/ComicDrawing.h"
#include "ui/look/PageLayout.h"

namespace Plonkwerk::UI
{
namespace
{
struct FilledPanel
{
    juce::Rectangle<int> region;
    juce::Colour fill;
    juce::Colour dots;
    float pitch;
    float radius;
};

void drawPanel (juce::Graphics& g, const FilledPanel& panel)
{
    const auto area = panel.region.toFloat();
    g.setColour (panel.fill);
    g.fillRect (area);
    fillHalftone (g, area, panel.dots, panel.pitch, panel.radius);
    g.setColour (ComicPalette::ink);
    // drawRect paints inwards from its rectangle, so growing it by 3 centres the 6 pixel line on
    // the region's edge.
    g.drawRect (area.expanded (3.0f), 6.0f);
}
} // namespace

PageBackground::PageBackground()
{
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
    setBufferedToImage (true);
}

void PageBackground::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // An opaque component must cover its whole area, which this fill does before anything else is
    // drawn.
    g.fillAll (ComicPalette::paper);
    fillHalftone (g, bounds, ComicPalette::red.withAlpha ((juce::uint8) 0x40), 8.0f, 1.5f);

    for (const auto& region : PageLayout::regions())
        dropShadow (g, region.toFloat().expanded (3.0f));

    const FilledPanel panels[] = {
        { PageLayout::chapterTabs(), ComicPalette::purple, ComicPalette::black.withAlpha ((juce::uint8) 0x80), 6.0f, 1.7f },
        { PageLayout::palette(), ComicPalette::paper.darker (0.04f), ComicPalette::red.withAlpha ((juce::uint8) 0x4c), 9.0f, 1.8f },
        { PageLayout::transport(), ComicPalette::orange, ComicPalette::black.withAlpha ((juce::uint8) 0x59), 6.0f, 1.6f },
    };

    for (const auto& panel : panels)
        drawPanel (g, panel);
}

} // namespace Plonkwerk::UI
