// The drop strip's drawing: the ground, the header, the ruler, the lane frame, the vocal lane with
// its waveform bars, the phrase handles, the playhead and the scrollbars. The blocks are drawn in
// DropStripBlocks.cpp.

#include "ui/strip/DropStrip.h"

#include "ui/look/ComicDrawing.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
constexpr double slantDegrees = 25.0;
constexpr float slantSpacing = 9.0f;
constexpr int mostRulerTicks = 4096; // far more than any strip width shows

// Guards the painters that round to whole pixels or loop over a distance, where an infinite or NaN
// coordinate gives no usable pixel or loop limit.
bool isFiniteRect (juce::Rectangle<float> r) noexcept
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
}

// Rounds each edge on its own, so two areas that share an edge also share the pixel boundary, with
// no gap or overlap. A left edge at 10.6 becomes 11, where rounding outwards would give 10.
juce::Rectangle<int> nearestPixels (juce::Rectangle<float> r) noexcept
{
    return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                                     juce::roundToInt (r.getRight()), juce::roundToInt (r.getBottom()));
}

/** A 1 px line at x or y in the white of the lane frame. */
const juce::Colour frameLine = ComicPalette::white.withAlpha ((juce::uint8) 0x0f);
} // namespace

//==============================================================================
// Small painters

void DropStrip::drawHatch (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Draws 45° lines that rise to the right, clipped to the area.
    if (! isFiniteRect (area) || area.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (nearestPixels (area));
    if (g.isClipEmpty())
        return;

    const auto clip = g.getClipBounds().toFloat();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    constexpr float step = 8.0f;

    // The lines start at x - h and step by 8; only those that can cross the clip are made.
    float x0 = x - h;
    // Skips whole steps, so the lines stay on the same grid whatever part is repainted. With x0 =
    // -40, h = 40 and a clip from 100, it moves on by floor (100 / 8) = 12 steps to 56, just
    // before the first line that can reach the clip.
    if (clip.getX() - h > x0)
        x0 += step * std::floor ((clip.getX() - h - x0) / step);
    // Each line runs right from its foot, so one whose foot is at or past this point has nothing
    // left to show.
    const float end = std::min (x + w, clip.getRight());

    juce::Path lines;
    for (; x0 < end; x0 += step)
        lines.addLineSegment ({ x0, y + h, x0 + h, y }, 2.0f);

    g.setColour (ComicPalette::ink.withAlpha ((juce::uint8) 0x8c));
    g.fillPath (lines);
}

// Builds the dashes by hand and only where the clip can see them, so the cost depends on the
// visible stretch and not on the length of the box, which for a zoomed-in vocal can be far wider
// than the strip.
void DropStrip::drawDashedBox (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thickness)
{
    // The negated comparison also turns down a NaN thickness.
    if (! isFiniteRect (area) || area.isEmpty() || ! (thickness > 0.0f) || ! std::isfinite (thickness))
        return;

    const auto clip = g.getClipBounds().toFloat().expanded (thickness + 1.0f);
    // The sums run in double because a box that reaches far outside the strip would lose fractions
    // of a pixel in float.
    const double left = area.getX(), top = area.getY(), right = area.getRight(), bottom = area.getBottom();
    const double half = thickness / 2.0;
    // Each period is 6 px of dash followed by 4 px of gap.
    constexpr double on = 6.0, period = 10.0;

    // The four edges clockwise from the top-left corner; the pattern runs on around the corners.
    struct Edge
    {
        bool horizontal;
        double fixed;       // the edge's y (horizontal) or x (vertical)
        double from, to;    // where it starts and ends along its axis
        double perimeterAt; // the pattern's distance at its start
    };
    const double w = right - left, h = bottom - top;
    // For a box 100 wide and 50 high the edges start at 0, 100, 150 and 250 along the outline. The
    // bottom and left edges run backwards, so their from is larger than their to.
    const Edge edges[] = {
        { true, top, left, right, 0.0 },
        { false, right, top, bottom, w },
        { true, bottom, right, left, w + h },
        { false, left, bottom, top, 2.0 * w + h },
    };

    juce::Path dashes;
    for (const auto& edge : edges)
    {
        const double clipLo = edge.horizontal ? clip.getX() : clip.getY();
        const double clipHi = edge.horizontal ? clip.getRight() : clip.getBottom();
        const double acrossLo = edge.horizontal ? clip.getY() : clip.getX();
        const double acrossHi = edge.horizontal ? clip.getBottom() : clip.getRight();
        // The edge lies wholly above, below or beside the clip, even with half its thickness
        // added.
        if (edge.fixed + half < acrossLo || edge.fixed - half > acrossHi)
            continue;

        // The visible stretch of the edge as distances from its start.
        const double direction = edge.to >= edge.from ? 1.0 : -1.0;
        const double length = std::abs (edge.to - edge.from);
        // For an edge that runs backwards, the far side of the clip comes first. A bottom edge
        // from 100 to 0 with a clip from 20 to 60 is visible from distance 40 to 80.
        const double a = std::max (0.0, direction > 0 ? clipLo - edge.from : edge.from - clipHi);
        const double b = std::min (length, direction > 0 ? clipHi - edge.from : edge.from - clipLo);
        if (a >= b)
            continue;

        // Starts at the dash that holds the first visible point, counted from the outline's start
        // so that the pattern does not shift with the clip. An edge that begins at 150 and shows
        // from distance 40 starts at k = 19.
        for (double k = std::floor ((edge.perimeterAt + a) / period); k * period < edge.perimeterAt + b; k += 1.0)
        {
            const double s0 = std::max (k * period, edge.perimeterAt + a) - edge.perimeterAt;
            // Carrying that example on, s0 is 40 and s1 is min (196, 230) - 150 = 46, so on the
            // backward edge from 100 the dash covers 54 to 60.
            const double s1 = std::min (k * period + on, edge.perimeterAt + b) - edge.perimeterAt;
            // The visible stretch began in this period's gap: from distance 47 in the same
            // example, s0 is 47 and s1 is 46.
            if (s1 <= s0)
                continue;

            const double p0 = edge.from + direction * s0, p1 = edge.from + direction * s1;
            // Sorted because a backward edge gives its end points in falling order, and a
            // rectangle needs a positive width.
            const double lo = std::min (p0, p1), hi = std::max (p0, p1);
            if (edge.horizontal)
                dashes.addRectangle ((float) lo, (float) (edge.fixed - half), (float) (hi - lo), thickness);
            else
                dashes.addRectangle ((float) (edge.fixed - half), (float) lo, thickness, (float) (hi - lo));
        }
    }

    // One fill for all dashes, so a translucent colour does not darken where two edges overlap at
    // a corner.
    g.setColour (colour);
    g.fillPath (dashes);
}

//==============================================================================
// Paint

void DropStrip::paint (juce::Graphics& g)
{
    const auto& treatment = controller.getWorking();
    // The layout runs before anything that reads placed. It also runs for a treatment without
    // blocks as long as placed still holds some, and is left out only when both are empty.
    if (! placed.empty() || ! treatment.effects.empty() || ! treatment.sounds.empty())
        layoutBlocks();

    paintBackground (g);
    paintHeader (g);
    paintRuler (g);
    paintLaneFrame (g);

    {
        const float w = (float) getWidth();
        const juce::Graphics::ScopedSaveState lanes (g);
        // Nothing painted in this scope can spill over the label column, the ruler or the space
        // below the lanes.
        g.reduceClipRegion (nearestPixels ({ labelColumnWidth, rulerBottom, w - labelColumnWidth, laneBottom() - rulerBottom }));

        paintVocalLane (g);

        {
            const juce::Graphics::ScopedSaveState band (g);
            // The Zorp rows scroll, so they get a second, narrower clip that cuts them off at the
            // edges of their band.
            g.reduceClipRegion (nearestPixels ({ 0.0f, zorpLaneY(), w, laneHeights.zorpVisible }));
            for (const auto& block : placed)
                if (block.selection.isZorp() && isSelectionValid (block.selection))
                    paintZorpBlock (g, block);
        }

        // Fetched once for the whole pass, so all blocks are judged against the same list.
        const auto missing = processor.getMissingSamples();
        // The Blorts come after the Zorps, so where the two overlap, a burst word that runs past
        // its lane's edge included, the Blort is on top.
        for (const auto& block : placed)
            if (block.selection.isBlort() && isSelectionValid (block.selection))
                paintBlortBlock (g, block, missing);

        // The handles are painted after all blocks so that no neighbouring block covers them.
        paintTrimHandles (g);
        paintPhraseHandles (g);
    }

    // These two come after the lane clip is lifted, because the playhead's marker sits up in the
    // ruler and the scrollbars run along the strip's edges.
    paintPlayhead (g);
    paintScrollbars (g);
}

void DropStrip::paintBackground (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // The gradient reaches ink at 55 % of its way and keeps it to the end, so the lighter ground
    // shows only towards the top left corner.
    juce::ColourGradient ground (Colours::ground, 0.0f, 0.0f, ComicPalette::ink, 0.35f * w, h, false);
    ground.addColour (0.55, ComicPalette::ink);
    g.setGradientFill (ground);
    g.fillAll();

    // Slanted lines 25° from vertical, 9 px apart; they never overlap, so one path holds them all.
    const float lean = (float) std::tan (juce::degreesToRadians (slantDegrees)) * h;
    juce::Path lines;
    // A line starts at the bottom edge and leans right by lean, about 93 px for a height of 200.
    // Starting at -lean therefore covers the top left corner as well.
    for (float m = -lean; m < w; m += slantSpacing)
        lines.addLineSegment ({ m, h, m + lean, 0.0f }, 2.0f);
    g.setColour (ComicPalette::white.withAlpha ((juce::uint8) 0x08));
    g.fillPath (lines);
}

void DropStrip::paintHeader (juce::Graphics& g)
{
    const auto title = headerTitle();
    const auto font = comicFont (26.0f).withExtraKerningFactor (0.06f);
    // Stops 30 px short of the zoom button's position, and never goes below zero on a narrow
    // strip.
    const float titleWidth = std::max ((float) zoomOutButton.getX() - 30.0f, 0.0f);

    g.setFont (font);
    g.setColour (ComicPalette::red);
    // The red copy lies 3 px right of and below the white one that follows, which makes it the
    // title's shadow.
    g.drawText (title, juce::Rectangle<float> (17.0f, 9.0f, titleWidth, 32.0f), juce::Justification::centredLeft, false);
    g.setColour (ComicPalette::white);
    g.drawText (title, juce::Rectangle<float> (14.0f, 6.0f, titleWidth, 32.0f), juce::Justification::centredLeft, false);

    const float hintX = font.getStringWidthFloat (title) + 54.0f;
    // The hint starts 40 px after the title's end and stops 16 px before the zoom button. With the
    // button at 800 and a title 300 px wide, it runs from 354 to 784.
    const float hintWidth = titleWidth + 14.0f - hintX;
    // With 60 px or less there is no room for a useful hint, so it is left out altogether.
    if (hintWidth <= 60.0f)
        return;

    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto hint = juce::StringArray { "drag blocks", "drag orange handles to trim", "drag corners to fade",
                                          "right-click for more", "shift+wheel scrolls sideways" }
                          .joinIntoString (dot);
    g.setFont (smallPrintFont (14.0f));
    g.setColour (Colours::hintText);
    g.drawText (hint, juce::Rectangle<float> (hintX, 6.0f, hintWidth, 32.0f), juce::Justification::centredRight, true);
}

void DropStrip::paintRuler (juce::Graphics& g)
{
    const float w = (float) getWidth();
    g.setColour (Colours::rulerBase);
    g.fillRect (juce::Rectangle<float> (labelColumnWidth, 56.0f, w - labelColumnWidth, 2.0f));

    const juce::Graphics::ScopedSaveState saved (g);
    // Ticks and numbers near the left side are cut at the label column instead of running into it.
    g.reduceClipRegion (nearestPixels ({ labelColumnWidth, rulerTop, w - labelColumnWidth, rulerBottom - rulerTop }));
    g.setColour (Colours::rulerTicks);
    g.setFont (smallPrintFont (12.0f));

    // Half-second ticks appear from 160 px/s, where they are 80 px apart and leave room for their
    // numbers.
    const double step = pixelsPerSecond < 160.0 ? 1.0 : 0.5;
    // The tiny addition keeps a tick that falls exactly on the right edge from being lost to
    // rounding.
    const double last = xToTime (w) + 1.0e-9;
    // Rounds up to a multiple of the step, so ticks stay on round times while the view scrolls.
    // With viewStart 3.2, 100 px/s and a step of 1, the first tick is ceil (2.8) = 3.
    double t = step * std::ceil ((viewStart - 40.0 / pixelsPerSecond) / step);

    // The counter ends the loop even if the last time comes out absurdly large.
    for (int n = 0; t <= last && n < mostRulerTicks; ++n, t += step)
    {
        const float x = timeToX (t);
        const bool whole = std::abs (t - std::round (t)) < 1.0e-6;
        // Whole seconds get a tick from 48 to 56 and half seconds one from 52 to 56, so both stand
        // on the base line.
        g.fillRect (juce::Rectangle<float> (x - 1.0f, whole ? 48.0f : 52.0f, 2.0f, whole ? 8.0f : 4.0f));

        // The tick itself is hidden behind the label column's edge here, so it gets no number
        // either.
        if (x + 2.0f < labelColumnWidth)
            continue;

        juce::String label;
        // Zero alone carries the unit, and testing it with a tolerance keeps a rounding remainder
        // from changing its label.
        if (whole)
            label = std::abs (t) < 1.0e-6 ? juce::String ("0s") : juce::String (juce::roundToInt (t));
        else
            label = juce::String (t, 1);
        g.drawText (label, juce::Rectangle<float> (x + 3.0f, rulerTop, 40.0f, 12.0f), juce::Justification::centredLeft, false);
    }
}

void DropStrip::paintLaneFrame (juce::Graphics& g)
{
    const float w = (float) getWidth(), bottom = laneBottom();
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (nearestPixels ({ 0.0f, rulerBottom, w, bottom - rulerBottom }));

    g.setColour (frameLine);
    // One line at the top of each lane but the first, which borders on the ruler.
    for (const float y : { vocalLaneY(), zorpLaneY(), underLaneY() })
        g.fillRect (juce::Rectangle<float> (labelColumnWidth, y, w - labelColumnWidth, 1.0f));

    for (const double t : { 0.0, controller.phraseLength() })
    {
        // Marks the phrase's start and end, each only while it lies strictly between the label
        // column and the right edge.
        const float x = timeToX (t);
        if (x > labelColumnWidth && x < w)
            g.fillRect (juce::Rectangle<float> (x, lanesTop, 1.0f, bottom - lanesTop));
    }

    // 5 px drawn and 4 px left out; the 2 passed with the array is its number of entries.
    const float dashes[] = { 5.0f, 4.0f };
    g.setColour (Colours::labelColumnLine);
    g.drawDashedLine ({ labelColumnWidth, rulerBottom, labelColumnWidth, bottom }, dashes, 2, 2.0f);

    // The ZORP label stays beside the first row, at the lane's unscrolled top.
    float zorpLabelHeight = laneHeights.zorpVisible;
    // Finds the lowest Zorp row; without Zorps the label has the whole visible band.
    for (const auto& block : placed)
        if (block.selection.isZorp())
            zorpLabelHeight = std::min (zorpLabelHeight, block.rowHeight);
    // The outer limit wins: a row height of 18 is raised to 22, but in a band only 15 px high the
    // label gets 15.
    zorpLabelHeight = std::min (std::max (zorpLabelHeight, 22.0f), laneHeights.zorpVisible);

    struct Label
    {
        const char* text;
        float y, height;
    };
    const Label labels[] = {
        { "BLORTS", lanesTop, laneHeights.blorts },
        { "VOCAL", vocalLaneY(), laneHeights.vocal },
        { "ZORP", zorpLaneY(), zorpLabelHeight },
        { "UNDER", underLaneY(), laneHeights.under },
    };

    g.setColour (ComicPalette::yellow);
    g.setFont (comicFont (18.0f).withExtraKerningFactor (0.06f));
    for (const auto& label : labels)
    {
        // A lane squeezed to no height gives an empty box, and its label is skipped.
        const auto box = nearestPixels ({ 12.0f, label.y, 82.0f, label.height });
        if (! box.isEmpty())
            g.drawFittedText (label.text, box, juce::Justification::centredLeft, 1, 0.8f);
    }
}

//==============================================================================
// The vocal lane

void DropStrip::paintVocalLane (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float laneY = vocalLaneY(), laneH = laneHeights.vocal;

    // Without a vocal, the lane shows an empty frame from 0 to 3 s with a prompt in it.
    if (vocal() == nullptr)
    {
        const float x0 = timeToX (0.0), x3 = timeToX (3.0);
        drawDashedBox (g, { x0, laneY + 6.0f, x3 - x0, laneH - 12.0f }, Colours::vocalBox, 2.0f);

        const float left = std::max (x0, labelColumnWidth);
        // The prompt gets at least 360 px from the frame's start even when 3 s are narrower than
        // that, but it ends at the strip's right edge.
        const float right = std::min (std::max (x3, x0 + 360.0f), w);
        g.setColour (ComicPalette::paper.withAlpha ((juce::uint8) 0xcc));
        g.setFont (comicFont (std::min (0.42f * laneH, 22.0f)).withExtraKerningFactor (0.05f));
        g.drawText (juce::String::fromUTF8 ("LOAD A VOCAL \xe2\x80\x94 OR DRAG ONE HERE"),
                    juce::Rectangle<float> (left + 12.0f, laneY, std::max (right - left - 24.0f, 0.0f), laneH),
                    juce::Justification::centredLeft, true);
        return;
    }

    const auto span = workingVocalSpan();
    const double length = vocalLength();
    const double phrase = controller.phraseLength();
    // Time zero is where the working span starts in the file. With a span start of 2 and a length
    // of 10 s, the file runs from -2 to 8 on the strip.
    const float xa = timeToX (-span.start), xb = timeToX (length - span.start);
    const float x0 = timeToX (0.0), xL = timeToX (phrase);

    const juce::Rectangle<float> dimArea (xa, laneY + 10.0f, xb - xa, laneH - 20.0f);
    // The parts outside the phrase are drawn dim and in a lower area. All three calls pass xa as
    // the file's start, so their bars stand on one common grid.
    drawWaveBars (g, xa, xa, x0, dimArea, false, span, length);
    drawWaveBars (g, xa, xL, xb, dimArea, false, span, length);
    drawDashedBox (g, { xa, laneY + 6.0f, xb - xa, laneH - 12.0f }, Colours::vocalBox, 2.0f);
    // Drawn last so that the bright bars, which have more height to fill, lie over the dashed box.
    drawWaveBars (g, xa, x0, xL, { 0.0f, laneY + 2.0f, w, laneH - 4.0f }, true, span, length);
}

// Draws one 2 px bar every 5 px between fromX and toX, each spanning the lowest and highest value
// of the overview columns that fall in its 5 px.
void DropStrip::drawWaveBars (juce::Graphics& g, float fileStartX, float fromX, float toX, juce::Rectangle<float> area,
                              bool bright, TimeSpan span, double length)
{
    const auto& columns = overview.columns;
    if (columns.empty() || ! (length > 0.0) || ! std::isfinite (fileStartX) || ! std::isfinite (fromX) || ! std::isfinite (toX))
        return;

    constexpr double grid = 5.0;
    const double xa = fileStartX;
    // The grid is counted from the file's start, so bars keep their place in the audio when the
    // view scrolls. With xa = 12 and a start at 100, the first bar is at 12 + 5 * 18 = 102.
    const double first = xa + grid * std::ceil ((std::max ((double) labelColumnWidth, (double) fromX) - xa) / grid);
    const double limit = std::min ((double) getWidth(), (double) toX);
    // A bar is drawn only if its full 2 px fit before the limit.
    if (! (limit >= first + 2.0))
        return;

    const int count = (int) columns.size();
    const double perSecond = (double) count / length;
    const float cy = area.getCentreY(), a = area.getHeight() / 2.0f;
    const float gain = overview.gain;
    const auto barColour = bright ? ComicPalette::teal : Colours::vocalBox.withAlpha ((juce::uint8) 0x99);
    const auto outerGlow = ComicPalette::teal.withAlpha ((juce::uint8) 0x1a);
    const auto innerGlow = ComicPalette::teal.withAlpha ((juce::uint8) 0x38);

    for (double x = first; limit >= x + 2.0; x += grid)
    {
        // Turns the strip's time into a position in the file, the reverse of the shift that placed
        // xa.
        const double t1 = xToTime (x) + span.start, t2 = xToTime (x + grid) + span.start;
        // The value is held within ±1e9 before the cast, because converting a double that does not
        // fit an int is undefined; the outer limit then brings it into the column range.
        const int c0 = juce::jlimit (0, count - 1, (int) std::max (std::min (std::floor (t1 * perSecond), 1.0e9), -1.0e9));
        // The end is exclusive and at least one past c0, so even a deep zoom reads one column. At
        // 100 columns per second, 2.004 to 2.05 s covers columns 200 to 204.
        const int c1 = juce::jlimit (c0 + 1, count, (int) std::max (std::min (std::ceil (t2 * perSecond), 1.0e9), -1.0e9));

        // Starting from zero makes every bar touch the centre line, even if its columns lie wholly
        // on one side.
        float lo = 0.0f, hi = 0.0f;
        for (int c = c0; c < c1; ++c)
        {
            lo = std::min (lo, columns[(std::size_t) c].min);
            hi = std::max (hi, columns[(std::size_t) c].max);
        }

        // Screen y grows downwards, so the highest value gives the top. With gain 2, hi 0.3, lo
        // -0.6 and a = 20, the top is 12 px above the centre and the bottom is held at 20 px
        // below.
        float top = cy - std::min (gain * hi, 1.0f) * a;
        const float bottom = cy - std::max (gain * lo, -1.0f) * a;
        const float height = std::max (bottom - top, 2.0f);
        // Silence still shows as a 2 px mark centred on the line.
        if (height <= 2.0f)
            top = cy - 1.0f;

        const float bx = (float) x;
        if (bright)
        {
            // Two translucent layers, the wider one first, add up towards the bar. The next bar's
            // outer glow begins at bx + 2, right where this bar ends, so it does not tint it.
            g.setColour (outerGlow);
            g.fillRect (juce::Rectangle<float> (bx - 3.0f, top - 3.0f, 8.0f, height + 6.0f));
            g.setColour (innerGlow);
            g.fillRect (juce::Rectangle<float> (bx - 1.5f, top - 1.5f, 5.0f, height + 3.0f));
        }
        g.setColour (barColour);
        g.fillRect (juce::Rectangle<float> (bx, top, 2.0f, height));
    }
}

void DropStrip::paintPhraseHandles (juce::Graphics& g)
{
    if (vocal() == nullptr)
        return;

    // Only the frame around the handles depends on the selection; the handles themselves show
    // whenever there is a vocal.
    const bool selected = controller.getSelection().kind == selectionVocal;
    for (const bool endEdge : { false, true })
    {
        const auto r = phraseEdgeRect (endEdge);
        // The 4 px take in both the 2 px shadow and the 3 px reach of the selection frame.
        if (! isFiniteRect (r) || ! g.clipRegionIntersects (r.expanded (4.0f).getSmallestIntegerContainer()))
            continue;

        g.setColour (ComicPalette::ink);
        g.fillRect (r.translated (2.0f, 2.0f));
        g.setColour (ComicPalette::orange);
        g.fillRect (r);
        g.setColour (ComicPalette::ink);
        g.drawRect (r, 2.0f);

        const float cy = r.getCentreY();
        // Three grip lines, 4 px apart; the 0.75 is half their thickness and centres them on the
        // handle.
        for (const float u : { -4.0f, 0.0f, 4.0f })
            g.fillRect (juce::Rectangle<float> (r.getX() + 3.0f, cy + u - 0.75f, 4.0f, 1.5f));

        if (selected)
        {
            g.setColour (ComicPalette::teal);
            // The fixed width of 16 leaves 3 px on both sides of a handle 10 px wide, so it has to
            // change along with the width that phraseEdgeRect gives.
            g.drawRect (juce::Rectangle<float> (r.getX() - 3.0f, r.getY() - 3.0f, 16.0f, r.getHeight() + 6.0f), 2.0f);
        }
    }
}

//==============================================================================
// Playhead and scrollbars

void DropStrip::paintPlayhead (juce::Graphics& g)
{
    if (! processor.playing.load())
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    // The position is read once, so the line and its marker agree even if playback moves on
    // meanwhile.
    const float x = timeToX ((double) processor.playheadSeconds.load());
    // The negated form also leaves out a NaN position.
    if (! (x >= labelColumnWidth && x <= labelColumnWidth + (w - labelColumnWidth)))
        return;

    g.setColour (ComicPalette::white);
    // Ends above the time scrollbar's strip, but on a very low component still reaches the ruler's
    // bottom.
    g.fillRect (juce::Rectangle<float> (x - 1.0f, 44.0f, 2.0f, std::max (h - timeScrollbarHeight, rulerBottom) - 44.0f));
    juce::Path marker;
    // The marker points down, with its tip on the line at the height where the whole-second ticks
    // begin.
    marker.addTriangle (x - 6.0f, rulerTop, x + 6.0f, rulerTop, x, 48.0f);
    g.fillPath (marker);
}

void DropStrip::paintScrollbars (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // Both scrollbars share this thumb, which is drawn after the track so that it lies over it.
    const auto paintThumb = [&g] (juce::Rectangle<float> thumb) {
        g.setColour (ComicPalette::orange);
        g.fillRoundedRectangle (thumb, 3.0f);
        g.setColour (ComicPalette::ink);
        g.drawRoundedRectangle (thumb, 3.0f, 1.0f);
    };

    // The Zorp scrollbar appears only if there is something to scroll. Its track covers the height
    // of all lanes, not just the Zorp band.
    if (zorpScrollRange() > 0.0f)
    {
        g.setColour (Colours::ground);
        g.fillRoundedRectangle (juce::Rectangle<float> (w - 7.0f, lanesTop, 2.0f, laneBottom() - lanesTop), 1.0f);
        paintThumb (zorpThumbRect());
    }

    if (isTimeScrollbarShown())
    {
        g.setColour (Colours::ground);
        g.fillRoundedRectangle (juce::Rectangle<float> (labelColumnWidth, h - 9.0f, laneWidth(), 4.0f), 2.0f);
        paintThumb (timeThumbRect());
    }
}

} // namespace Plonkwerk::UI
