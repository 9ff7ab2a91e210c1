// The drop strip's blocks: Zorps and Blorts with their captions, fades, handles and the marks of
// the disabled and the selected block.

#include "ui/strip/DropStrip.h"

#include "ui/look/ComicDrawing.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
// A block can be thousands of times wider than the strip (an hour-long Zorp at 800 px/s). Its
// box is drawn only over the strip and this margin, with its left edge moved right by whole
// multiples of 40 px (so the 5 px dots and the 8 px hatching stay where they would be); what
// lies outside never shows, and the drawing routines refuse coordinates that far out.
constexpr float offScreenMargin = 80.0f;
// The least common multiple of 5 and 8 is 40, so a pattern with another spacing keeps its place
// only if this stays a multiple of that spacing too.
constexpr float patternPeriod = 40.0f;
// How far a burst word may run past its block's end.
constexpr float burstOverrun = 40.0f;

// Cuts a block's box down to a drawable width without moving its patterns. With a left limit of 0,
// a box that starts at -1010 moves right by floor (1010 / 40) = 25 periods and starts at -10.
juce::Rectangle<float> visiblePart (juce::Rectangle<float> bounds, float stripWidth) noexcept
{
    const float leftLimit = DropStrip::labelColumnWidth - offScreenMargin;
    const float rightLimit = stripWidth + offScreenMargin;
    float left = bounds.getX(), right = bounds.getRight();

    // Rounding down leaves the new left edge at the limit or less than one period before it, so
    // the moved edge never appears inside the strip.
    if (left < leftLimit)
        left += patternPeriod * std::floor ((leftLimit - left) / patternPeriod);
    // A block that lies far to the left keeps its own right edge and so ends up with a negative
    // width, which mayShow turns down.
    right = std::min (right, std::max (rightLimit, left + 1.0f));
    return juce::Rectangle<float>::leftTopRightBottom (left, bounds.getY(), right, bounds.getBottom());
}

// The cheap test before any drawing. The width and height tests also fail for NaN and for inverted
// boxes, and callers enlarge the area first by whatever they draw outside it.
bool mayShow (juce::Graphics& g, juce::Rectangle<float> area)
{
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f && std::isfinite (area.getX()) && std::isfinite (area.getRight())
        && g.getClipBounds().toFloat().intersects (area);
}

/** Lettering drawn left-aligned from x: skipped when none of it can reach the clip. */
bool textMayShow (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x)
{
    const auto clip = g.getClipBounds().toFloat();
    // The 4 px of slack make the test err towards drawing, which also covers the 1.5 px offset of
    // the shadow under Blort labels.
    return std::isfinite (x) && x < clip.getRight() && x + font.getStringWidthFloat (text) + 4.0f > clip.getX();
}

// Rounds outwards, so a clip made from this never cuts a partly covered pixel at the edge.
juce::Rectangle<int> pixelsOf (juce::Rectangle<float> r) noexcept
{
    return r.getSmallestIntegerContainer();
}

// Perceived brightness from 0 to 1. The weights add up to 1, so white gives 1 and black 0, while
// pure green gives about 0.83 and pure red about 0.49.
float luminanceOf (juce::Colour c) noexcept
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

/** The teal 3 px frame around a selected block, drawn inside the enlarged rectangle. */
void drawSelectionFrame (juce::Graphics& g, juce::Rectangle<float> bounds, float grow)
{
    // The line is drawn inwards from the enlarged rectangle, so with a grow of 5 it covers the
    // band from 2 to 5 px outside the block.
    g.setColour (ComicPalette::teal);
    g.drawRect (bounds.expanded (grow), 3.0f);
}

/** Begins the 0.4 opacity layer of a disabled block, limited to what the block can touch. */
struct DisabledLayer
{
    // For an enabled block this does nothing, so painters can create it unconditionally and let
    // the scope decide what the layer covers.
    DisabledLayer (juce::Graphics& graphics, bool disabled, juce::Rectangle<float> area) : g (graphics), active (disabled)
    {
        if (! active)
            return;
        // The state is saved before the clip is reduced, so that the destructor's restore brings
        // back the caller's clip.
        g.saveState();
        g.reduceClipRegion (pixelsOf (area));
        g.beginTransparencyLayer (0.4f);
    }
    // Undoes the constructor's steps in reverse. The layer has to be closed before the state saved
    // ahead of it is restored, and any state saved inside the scope has to be restored by then.
    ~DisabledLayer()
    {
        if (! active)
            return;
        g.endTransparencyLayer();
        g.restoreState();
    }

    juce::Graphics& g;
    bool active;
};
} // namespace

// The space a caption leaves for the start handle, which only the selected block has. Half the
// handle's width is enough to move the text clear of the half that reaches into the block.
float DropStrip::handleIndent (const PlacedBlock& block) const
{
    if (controller.getSelection() != block.selection)
        return 0.0f;
    return trimHandleRect (false).getWidth() / 2.0f;
}

//==============================================================================
// Zorps

void DropStrip::paintZorpBlock (juce::Graphics& g, const PlacedBlock& block)
{
    // The index relies on paint having passed the block through isSelectionValid first.
    const auto& zorp = controller.getWorking().effects[(std::size_t) block.selection.index];
    const auto full = block.bounds;
    const auto box = visiblePart (full, (float) getWidth());
    // The 8 px take in the selection frame, which reaches 5 px past the box.
    if (! mayShow (g, box.expanded (8.0f)))
        return;

    const bool onVocal = zorp.target == pk::drop::ZorpTarget::vocal;
    const float x = box.getX(), y = box.getY(), bw = box.getWidth(), bh = box.getHeight();

    {
        // The layer ends with this scope, so the box, caption and hatching are dimmed together as
        // one picture while the selection frame below keeps its full strength.
        const DisabledLayer layer (g, ! zorp.enabled, box.expanded (6.0f));

        drawInkBox (g, box, onVocal ? ComicPalette::yellow : ComicPalette::orange, 0.0f, 3.0f, { 4.0f, 4.0f });
        fillHalftone (g, { x + 3.0f, y + 3.0f, bw - 6.0f, bh - 6.0f },
                      (onVocal ? ComicPalette::red : ComicPalette::ink).withAlpha ((juce::uint8) 0x59), 5.0f, 1.3f);

        const auto text = zorpBlockCaption (zorp, controller.getWorking(), controller.phraseLength(), true);
        const auto font = comicFont (juce::jlimit (13.0f, 24.0f, block.rowHeight - 10.0f)).withExtraKerningFactor (0.04f);
        // The start comes from the full block, not the cut box, and is held at the label column.
        // The caption of a long Zorp whose start has scrolled away therefore stays readable at the
        // left of the lanes.
        const float tx = std::max (labelColumnWidth, full.getX() + handleIndent (block)) + 9.0f;
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (pixelsOf ({ x + 3.0f, y + 1.0f, bw - 6.0f, bh - 2.0f }));
            if (! g.isClipEmpty() && textMayShow (g, font, text, tx))
            {
                g.setColour (ComicPalette::ink);
                g.setFont (font);
                // With at least 400 px of room, a caption on a narrow block is cut off by the clip
                // instead of being shortened to an ellipsis.
                g.drawText (text, juce::Rectangle<float> (tx, y, std::max (box.getRight() - tx, 400.0f), bh),
                            juce::Justification::centredLeft, true);
            }
        }

        if (! zorp.enabled)
            drawHatch (g, box);
    }

    if (controller.getSelection() == block.selection)
        drawSelectionFrame (g, box, 5.0f);
}

//==============================================================================
// Blorts

void DropStrip::paintBlortBlock (juce::Graphics& g, const PlacedBlock& block, const juce::StringArray& missingSamples)
{
    const auto& blort = controller.getWorking().sounds[(std::size_t) block.selection.index];
    const auto full = block.bounds;
    const auto box = visiblePart (full, (float) getWidth());
    // The negative trim widens the area to the right, so a block just off the left side is still
    // painted while its burst word reaches into view.
    if (! mayShow (g, box.expanded (8.0f).withTrimmedRight (-burstOverrun)))
        return;

    using pk::drop::BlortKind;
    // The length is passed along, so the conversion does not depend on a terminating zero.
    const auto path = juce::String::fromUTF8 (blort.samplePath.data(), (int) blort.samplePath.size());
    const bool missing = blort.kind == BlortKind::sample && path.isNotEmpty() && missingSamples.contains (path);
    // Short synthesised blocks get the slanted burst word, all others a plain label. The small
    // excess over 2 keeps a block of exactly 2 in this group despite rounding in the subtraction.
    const bool burstStyle = ! missing && blort.kind != BlortKind::reese && blort.kind != BlortKind::sample
        && blort.end - blort.start <= 2.000001;

    const float x = box.getX(), y = box.getY(), bw = box.getWidth(), bh = box.getHeight();
    const float g0 = handleIndent (block);
    const float rowTop = block.rowBounds.getY(), rowHeight = block.rowBounds.getHeight();

    {
        // The layer clips what is drawn inside it, so its area has to include the overrun or a
        // disabled block would lose the end of its word.
        const DisabledLayer layer (g, ! blort.enabled, box.expanded (6.0f).withTrimmedRight (-burstOverrun));

        const auto fill = missing ? ComicPalette::red : blortBlockColour (blort);
        drawInkBox (g, box, fill, 0.0f, 3.0f, { 4.0f, 4.0f });
        // Light fills get dark dots and dark fills white ones, so the pattern shows on either.
        const auto dots = luminanceOf (fill) > 0.55f ? ComicPalette::ink : ComicPalette::white;
        fillHalftone (g, { x + 3.0f, y + 3.0f, bw - 6.0f, bh - 6.0f }, dots.withAlpha ((juce::uint8) 0x4c), 5.0f, 1.3f);

        // The full block is passed because the slopes depend on its true ends; the cut box would
        // put the fades in the wrong place.
        paintFadeShading (g, full.reduced (1.5f), blort);

        if (burstStyle)
        {
            // The word is held at the label column, so without this test it would stay there after
            // its block had scrolled away to the left.
            if (full.getRight() > labelColumnWidth)
            {
                const float tx = std::max (labelColumnWidth, full.getX() + g0);
                const float right = std::min (full.getRight() + burstOverrun, (float) getWidth() + offScreenMargin);
                const juce::Graphics::ScopedSaveState saved (g);
                // The clip takes the row's height and reaches past the block's end, so the word
                // may run on sideways but not into the rows above and below.
                g.reduceClipRegion (pixelsOf ({ tx, rowTop, right - tx, rowHeight }));
                if (! g.isClipEmpty())
                    drawShearedText (g, blortBurstWord (blort.kind), { tx + 4.0f, rowTop + rowHeight / 2.0f - 1.0f },
                                     juce::jlimit (8.0f, 28.0f, rowHeight - 6.0f), ComicPalette::yellow, -2.0f, -8.0f);
            }
        }
        else
        {
            const auto fileName = sampleFileName (blort);
            juce::String label;
            if (missing)
                label = "MISSING: " + fileName;
            else if (blort.kind == BlortKind::sample)
                label = fileName.isEmpty() ? juce::String ("SAMPLE") : fileName;
            else
                label = blortBurstWord (blort.kind);

            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (pixelsOf ({ x + 3.0f, y + 3.0f, bw - 6.0f, bh - 6.0f }));
            const auto font = comicFont (juce::jlimit (10.0f, 18.0f, 0.8f * bh)).withExtraKerningFactor (0.04f);
            // Unlike a Zorp's caption, this label is not held at the label column and scrolls away
            // with the block's start.
            const float tx = full.getX() + 9.0f + g0;
            if (! g.isClipEmpty() && textMayShow (g, font, label, tx))
            {
                const float width = std::max (bw, 400.0f);
                g.setFont (font);
                // The ink copy goes first, 1.5 px down and right, so that the coloured copy lies
                // over it as a drop shadow.
                g.setColour (ComicPalette::ink);
                g.drawText (label, juce::Rectangle<float> (tx + 1.5f, y + 1.5f, width, bh), juce::Justification::centredLeft, true);
                g.setColour (missing ? ComicPalette::paper : ComicPalette::yellow);
                g.drawText (label, juce::Rectangle<float> (tx, y, width, bh), juce::Justification::centredLeft, true);
            }
        }

        paintFadeHandles (g, block.selection.index);

        if (! blort.enabled)
            drawHatch (g, box);
    }

    if (controller.getSelection() == block.selection)
        drawSelectionFrame (g, box, 5.0f);
}

// Darkens the part of the block that each fade takes away and draws the slope as a white line. A
// fade narrower than 1 px is left out.
void DropStrip::paintFadeShading (juce::Graphics& g, juce::Rectangle<float> area, const pk::drop::SoundBlock& blort)
{
    const float aw = area.getWidth(), ah = area.getHeight();
    // The length is limited to the block's width before the cast to float: 0.5 s at 100 px/s is 50
    // px, but only 30 on an area 30 px wide.
    const float fadeIn = (float) std::min ((double) blort.fadeInSeconds * pixelsPerSecond, (double) aw);
    const float fadeOut = (float) std::min ((double) blort.fadeOutSeconds * pixelsPerSecond, (double) aw);
    // Written as negated comparisons so that a NaN length also counts as no fade.
    if (! (fadeIn >= 1.0f) && ! (fadeOut >= 1.0f))
        return;

    const float x = area.getX(), y = area.getY();
    const juce::Graphics::ScopedSaveState saved (g);
    // The triangles use uncut coordinates, so this clip keeps them to the visible part of the
    // block.
    g.reduceClipRegion (pixelsOf (visiblePart (area, (float) getWidth())));
    if (g.isClipEmpty())
        return;

    const auto paintTriangle = [&g] (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Line<float> edge) {
        if (! mayShow (g, juce::Rectangle<float>::findAreaContainingPoints (std::array { a, b, c }.data(), 3)))
            return;
        juce::Path triangle;
        triangle.addTriangle (a, b, c);
        g.setColour (ComicPalette::ink.withAlpha ((juce::uint8) 0x73));
        g.fillPath (triangle);
        g.setColour (ComicPalette::white);
        g.drawLine (edge, 2.0f);
    };

    // The fade-in line climbs from the bottom left corner to the top edge at the fade's end, with
    // the shading above it; the fade-out below is its mirror image.
    if (fadeIn >= 1.0f)
        paintTriangle ({ x, y }, { x + fadeIn, y }, { x, y + ah }, { x, y + ah, x + fadeIn, y });
    if (fadeOut >= 1.0f)
        paintTriangle ({ x + aw - fadeOut, y }, { x + aw, y }, { x + aw, y + ah }, { x + aw - fadeOut, y, x + aw, y + ah });
}

void DropStrip::paintFadeHandles (juce::Graphics& g, int blort)
{
    for (const bool fadeOut : { false, true })
    {
        const auto handle = fadeHandleRect (blort, fadeOut);
        // An empty rectangle from fadeHandleRect means that there is no handle to draw for this
        // corner.
        if (handle.isEmpty() || ! mayShow (g, handle.expanded (2.0f)))
            continue;
        g.setColour (ComicPalette::white);
        g.fillRect (handle);
        g.setColour (ComicPalette::ink);
        g.drawRect (handle, 1.5f);
    }
}

//==============================================================================
// Trim handles

void DropStrip::paintTrimHandles (juce::Graphics& g)
{
    // Looks the selection up among the placed blocks, so nothing is drawn when no block is
    // selected or the selected one has no place in the strip.
    const auto* block = findPlaced (controller.getSelection());
    if (block == nullptr || ! isSelectionValid (block->selection))
        return;

    // A Zorp scrolled out of the ZORP band shows no handles: they would float over other lanes,
    // where a press does not grab them.
    const juce::Rectangle<float> band (0.0f, zorpLaneY(), (float) getWidth(), laneHeights.zorpVisible);
    if (block->selection.isZorp() && ! band.intersects (block->bounds))
        return;

    const auto box = visiblePart (block->bounds, (float) getWidth());
    if (mayShow (g, box.expanded (4.0f)))
    {
        g.setColour (ComicPalette::teal);
        // This frame covers 0 to 3 px outside the box and drawSelectionFrame 2 to 5, so together
        // they form one solid band. Being painted after all blocks, it also shows over neighbours.
        g.drawRect (box.expanded (3.0f), 3.0f);
    }

    for (const bool endEdge : { false, true })
    {
        const auto r = trimHandleRect (endEdge);
        if (r.isEmpty() || ! mayShow (g, r.expanded (3.0f)))
            continue;

        // The arrow scales with the handle: at a diameter of 20, e is 4.4, which puts the tip 4.4
        // px from the centre and the base about 3.1 px on the other side.
        const float d = r.getWidth(), e = 0.22f * d;
        const float cx = r.getCentreX(), cy = r.getCentreY();

        g.setColour (ComicPalette::ink);
        g.fillEllipse (r.translated (2.0f, 2.0f));
        g.setColour (ComicPalette::orange);
        g.fillEllipse (r);
        g.setColour (ComicPalette::ink);
        g.drawEllipse (r.reduced (1.0f), 2.5f);

        juce::Path arrow;
        // The arrow points outwards from the block, to the right at its end and to the left at its
        // start.
        if (endEdge)
            arrow.addTriangle (cx + e, cy, cx - 0.7f * e, cy - e, cx - 0.7f * e, cy + e);
        else
            arrow.addTriangle (cx - e, cy, cx + 0.7f * e, cy - e, cx + 0.7f * e, cy + e);
        g.fillPath (arrow);
    }
}

} // namespace Plonkwerk::UI
