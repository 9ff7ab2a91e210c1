// The drop strip's members, geometry, view and zoom, overview, block layout, handles, scrollbar
// thumbs, caption and playhead timer.

#include "ui/strip/DropStrip.h"
#include "ui/strip/StripMath.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace Plonkwerk::UI
{
using strip::keptWithin;

namespace
{
/** Whether two references name the same vocal object, alive or gone (empty names none). */
bool sameVocal (const std::weak_ptr<const Plonkwerk::VocalData>& seen, const std::shared_ptr<const Plonkwerk::VocalData>& now)
{
    // Compares owners, not addresses, so a new vocal placed at a freed one's address still counts
    // as different. It also works after the seen vocal has expired, which lets the strip remember
    // it without keeping it alive.
    return ! seen.owner_before (now) && ! now.owner_before (seen);
}

TimeSpan zorpSpanOn (const pk::drop::EffectBlock& zorp, double phraseLength) noexcept
{
    // The Zorp's own start and end are ignored while it spans the vocal. startBlockDrag applies
    // the same rule.
    return zorp.spansVocal ? TimeSpan { 0.0, phraseLength } : TimeSpan { zorp.start, zorp.end };
}

// A very short block would otherwise shrink to a sliver that cannot be seen or grabbed when zoomed
// out.
constexpr float shortestBlockPixels = 10.0f;
} // namespace

//==============================================================================
DropStrip::DropStrip (DropEditController& c, PlonkwerkAudioProcessor& p)
    : controller (c), processor (p)
{
    setComponentID ("dropStrip");

    struct ButtonSetting
    {
        InkButton& button;
        const char* title;
        const char* tooltip;
        const char* id;
    };
    const ButtonSetting settings[] = {
        { zoomInButton, "Zoom in", "Zoom in", "zoomIn" },
        { zoomOutButton, "Zoom out", "Zoom out", "zoomOut" },
        { fitButton, "Zoom to the phrase", "Fit the phrase with room before and after", "zoomFit" },
    };
    for (const auto& s : settings)
    {
        s.button.setTextHeight (22.0f);
        s.button.setTitle (s.title);
        s.button.setTooltip (s.tooltip);
        s.button.setComponentID (s.id);
        // The buttons leave the keyboard focus where it is, so a click on zoom does not take the
        // keys away from another component.
        s.button.setWantsKeyboardFocus (false);
        s.button.setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (s.button);
    }

    // The middle is worked out at each click, not here, because the strip has no final width yet.
    const auto middle = [this] { return labelColumnWidth + laneWidth() / 2.0f; };
    zoomInButton.onClick = [this, middle] { zoomAround (zoomInFactor, middle()); };
    zoomOutButton.onClick = [this, middle] { zoomAround (zoomOutFactor, middle()); };
    fitButton.onClick = [this] { zoomToFit(); };

    // An opaque component promises JUCE that its paint covers the whole area, since nothing behind
    // it is drawn.
    setOpaque (true);
    // The caption is added hidden and appears only through showAt.
    addChildComponent (caption);
    startTimer (playheadTimerMs);
}

DropStrip::~DropStrip()
{
    stopTimer();
    // A strip deleted in mid-drag still closes its gesture. The controller must therefore be alive
    // at this point.
    endDrag();
    onBlockMenu = nullptr;
}

//==============================================================================
// Geometry

float DropStrip::laneWidth() const noexcept
{
    // At least 1 pixel, so that scale and scroll sums remain usable before the strip has a size.
    return std::max ((float) getWidth() - labelColumnWidth - rightMargin, 1.0f);
}

float DropStrip::laneBottom() const noexcept
{
    return std::max ((float) getHeight() - timeScrollbarHeight, lanesTop);
}

float DropStrip::vocalLaneY() const noexcept
{
    // The lanes are stacked from lanesTop: Blorts over the vocal, the vocal, the Zorps, then the
    // Blorts under it. Each top adds the heights from the latest layoutBlocks, so these values are
    // stale until it has run.
    return lanesTop + laneHeights.blorts;
}

float DropStrip::zorpLaneY() const noexcept
{
    return vocalLaneY() + laneHeights.vocal;
}

float DropStrip::underLaneY() const noexcept
{
    return zorpLaneY() + laneHeights.zorpVisible;
}

// Each y gets a lane, even one above the lanes or in the scrollbar area. Callers that care about
// those areas combine it with isInsideLanes.
StripLane DropStrip::laneAt (float y) const noexcept
{
    if (y < vocalLaneY())
        return StripLane::blorts;
    if (y < zorpLaneY())
        return StripLane::vocal;
    if (y < underLaneY())
        return StripLane::zorp;
    return StripLane::under;
}

bool DropStrip::isInsideLanes (juce::Point<float> p) const noexcept
{
    return p.x >= labelColumnWidth && p.y >= rulerBottom && p.y < laneBottom();
}

//==============================================================================
// The processor's vocal

std::shared_ptr<const Plonkwerk::VocalData> DropStrip::vocal() const
{
    return processor.getVocal();
}

double DropStrip::vocalLength() const
{
    const auto v = vocal();
    // No vocal, a negative length and a length that is not finite all give 0. The local pointer
    // keeps the vocal alive while it is read.
    return v != nullptr && std::isfinite (v->lengthSeconds) ? std::max (v->lengthSeconds, 0.0) : 0.0;
}

TimeSpan DropStrip::workingVocalSpan() const
{
    const auto trims = controller.getWorkingTrims();
    return pk::drop::vocalSpan (trims.start, trims.end, vocalLength());
}

//==============================================================================
// View and zoom

void DropStrip::refreshStrip()
{
    // The order matters. updateView sets the scale and view start with which layoutBlocks turns
    // times into pixels, and the caption looks up the block under the pointer in the new layout.
    updateVocalOverview();
    updateView();
    layoutBlocks();

    if (caption.isVisible())
        updateHoverCaption (lastPointer);

    repaint();
}

void DropStrip::setVocalChapterOpen (bool isOpen)
{
    if (vocalChapterOpen == isOpen)
        return;

    vocalChapterOpen = isOpen;
    refreshStrip();
}

TimeSpan DropStrip::contentRange() const
{
    const auto& treatment = controller.getWorking();
    const double phrase = controller.phraseLength();
    const auto v = vocal();

    // The range covers both the normal view and everything in the drop, plus a quarter second at
    // each end. It sets how far the view can scroll, so the scrollbar and updateView share it.
    auto range = viewExtent (treatment, phrase);
    const auto extent = v != nullptr ? dropExtent (treatment, phrase, workingVocalSpan().start, vocalLength())
                                     : dropExtent (treatment, phrase, 0.0, 0.0);
    extendTimeRange (range, extent.start, extent.end);
    return { range.start - 0.25, range.end + 0.25 };
}

TimelineView DropStrip::fitView() const
{
    return fitToWidth (viewExtent (controller.getWorking(), controller.phraseLength()), laneWidth(), minimumScale);
}

// Two flags decide the view: manualZoom picks the scale and autoFit picks the start. After a
// sideways scroll autoFit is off while the scale still follows the fit.
void DropStrip::updateView()
{
    // During an edit drag the view has to stand still, or the block would slide away from the
    // pointer as its edit changed the fit. Scrollbar drags do not set the flag and pass through.
    if (dragging)
        return;

    const auto v = vocal();
    const auto span = workingVocalSpan();
    // A new vocal or a changed trim fits the view again, unless the user has chosen a zoom.
    if (! sameVocal (viewVocal, v) || ! (span == viewVocalSpan))
    {
        viewVocal = v;
        viewVocalSpan = span;
        if (! manualZoom)
            autoFit = true;
    }

    const auto content = contentRange();
    const auto fit = fitView();
    const bool manualScaleUsable = std::isfinite (manualScale) && manualScale > 0.0;
    pixelsPerSecond = manualZoom && manualScaleUsable ? manualScale : fit.pixelsPerSecond;

    if (autoFit || ! std::isfinite (desiredStart))
        desiredStart = fit.viewStart;

    // With content from -0.25 to 10.25 and 5 seconds visible, the latest start is 5.25. If
    // everything fits, the max makes it the content's start.
    const double latest = std::max (content.start, content.end - laneWidth() / pixelsPerSecond);
    viewStart = keptWithin (desiredStart, content.start, latest);
    // The limited value is stored back, so a wish beyond the end does not linger and pull the view
    // later when the content grows.
    desiredStart = viewStart;
}

void DropStrip::zoomAround (double factor, float anchorX)
{
    // Zooming is refused during a drag, because the drag's pixel distances were measured at the
    // old scale.
    if (dragMode != StripDragMode::none || ! std::isfinite (factor) || ! (factor > 0.0) || ! std::isfinite (anchorX))
        return;

    const double oldScale = pixelsPerSecond;
    const double newScale = keptWithin (oldScale * factor, minimumScale, maximumScale);
    autoFit = false;
    manualScale = newScale;
    manualZoom = true;

    const double anchor = (double) anchorX - (double) labelColumnWidth;
    // Keeps the time under the anchor in place. With a view start of 1, an anchor at 200 pixels
    // and a scale going from 100 to 200, the new start is 2 + 1 - 1 = 2, and second 3 stays under
    // the pointer.
    desiredStart = anchor / oldScale + viewStart - anchor / newScale;
    refreshStrip();
}

void DropStrip::zoomToFit()
{
    if (dragMode != StripDragMode::none)
        return;

    // Clearing manualZoom gives the scale back to the fit, and autoFit does the same for the
    // start. Both are needed.
    manualZoom = false;
    autoFit = true;
    refreshStrip();
}

//==============================================================================
// Overview

void DropStrip::updateVocalOverview()
{
    const auto v = vocal();
    // refreshStrip runs on many pointer events, so the overview is computed again only when the
    // vocal itself is another one.
    if (sameVocal (overviewVocal, v))
        return;

    overviewVocal = v;
    overview = {};
    if (v != nullptr)
        overview = makeVocalOverview (v->samples);
}

//==============================================================================
// Layout

void DropStrip::layoutBlocks()
{
    // Everything is rebuilt from the treatment, which ends the life of any pointer that findPlaced
    // has returned.
    placed.clear();

    const auto& treatment = controller.getWorking();
    const double phrase = controller.phraseLength();
    const int zorpCount = (int) treatment.effects.size();
    const int blortCount = (int) treatment.sounds.size();

    // Each Zorp's position in the processing order is its row.
    std::vector<int> zorpRow ((std::size_t) zorpCount, 0);
    {
        const auto order = pk::drop::zorpProcessingOrder (treatment);
        for (std::size_t position = 0; position < order.size(); ++position)
            if (order[position] < zorpRow.size())
                zorpRow[order[position]] = (int) position;
    }

    // The Blorts over and under the vocal, each group packed into rows.
    std::vector<int> blortRow ((std::size_t) blortCount, 0);
    int overRows = 0, underRows = 0;
    for (const auto lane : { pk::drop::BlortLane::over, pk::drop::BlortLane::under })
    {
        std::vector<int> members;
        std::vector<TimeSpan> spans;
        for (int b = 0; b < blortCount; ++b)
            if (treatment.sounds[(std::size_t) b].lane == lane)
            {
                members.push_back (b);
                spans.push_back ({ treatment.sounds[(std::size_t) b].start, treatment.sounds[(std::size_t) b].end });
            }

        const auto rows = packIntoRows (spans);
        int rowCount = 0;
        for (std::size_t i = 0; i < members.size(); ++i)
        {
            // members and spans grow together, so entry i of the packed rows belongs to Blort
            // members[i]. Rows 0, 1, 0 make a row count of 2.
            blortRow[(std::size_t) members[i]] = rows[i];
            rowCount = std::max (rowCount, rows[i] + 1);
        }
        (lane == pk::drop::BlortLane::over ? overRows : underRows) = rowCount;
    }

    const auto laneOfBlort = [&treatment] (int b) {
        return treatment.sounds[(std::size_t) b].lane == pk::drop::BlortLane::over ? StripLane::blorts : StripLane::under;
    };

    // Skipped while a button holds the rows still. Otherwise a valid selected block decides the
    // highlight, and the open vocal chapter counts only when there is none.
    if (! highlightFrozen)
    {
        highlight = {};
        highlightedRow = -1;
        const auto selection = controller.getSelection();

        if (selection.isZorp() && isSelectionValid (selection))
        {
            highlight = { StripLane::zorp, true };
            highlightedRow = zorpRow[(std::size_t) selection.index];
        }
        else if (selection.isBlort() && isSelectionValid (selection))
        {
            highlight = { laneOfBlort (selection.index), true };
            highlightedRow = blortRow[(std::size_t) selection.index];
        }
        else if (selection.kind == selectionVocal || vocalChapterOpen)
        {
            highlight = { StripLane::vocal, true };
        }
    }

    // The heights come first: zorpScrollRange and the lane tops used below are all computed from
    // them.
    laneHeights = stripLaneHeights (overRows, zorpCount, underRows, laneBottom() - lanesTop,
                                    vocalChapterOpen ? openVocalLanePixels : 0.0f, highlight);
    // Rows may have gone or the lane may have grown since the last scroll, so the offset is
    // limited again on each layout.
    zorpScroll = keptWithin (zorpScroll, 0.0f, zorpScrollRange());

    const auto highlightedRowOf = [this] (StripLane lane) {
        return highlight.active && highlight.lane == lane ? highlightedRow : -1;
    };

    const auto place = [this] (Selection selection, StripLane lane, TimeSpan span, float rowTop, float rowHeight, float insetShare) {
        // The gap scales with the row but stays between 2 and 5 pixels. A Zorp row of 50 pixels
        // with a share of 0.08 gets 4 above and below, which leaves a block 42 high.
        const float inset = keptWithin (insetShare * rowHeight, 2.0f, 5.0f);
        const float x1 = timeToX (span.start);
        const float x2 = std::max (timeToX (span.end), x1 + shortestBlockPixels);
        PlacedBlock block;
        block.selection = selection;
        block.bounds = { x1, rowTop + inset, x2 - x1, std::max (rowHeight - 2.0f * inset, 1.0f) };
        block.rowHeight = rowHeight;
        block.lane = lane;
        // Keeps the full row height beside the inset bounds; hit tests use only the latter.
        block.rowBounds = { x1, rowTop, x2 - x1, rowHeight };
        placed.push_back (block);
    };

    // Asking for at least one row keeps the edges usable without any Zorp. They are a member
    // because dragZorpRow looks up the pointer's row in them.
    zorpRowEdges = rowEdges (std::max (zorpCount, 1), highlightedRowOf (StripLane::zorp), laneHeights.zorpContent);
    const float zorpRowsTop = zorpLaneY() - zorpScroll;
    // There is one edge more than rows: edges 0, 30, 80 describe two rows, so the last row is 3 -
    // 2 = 1, 50 pixels high.
    const int lastZorpRow = (int) zorpRowEdges.size() - 2;

    for (int z = 0; z < zorpCount; ++z)
    {
        const int row = keptWithin (zorpRow[(std::size_t) z], 0, lastZorpRow);
        const float top = zorpRowsTop + zorpRowEdges[(std::size_t) row];
        const float height = zorpRowEdges[(std::size_t) row + 1] - zorpRowEdges[(std::size_t) row];
        place (Selection::zorp (z), StripLane::zorp, zorpSpanOn (treatment.effects[(std::size_t) z], phrase), top, height, 0.08f);
    }

    // A lane with no rows needs no special case, since no Blort then looks up its edges.
    const auto overEdges = rowEdges (overRows, highlightedRowOf (StripLane::blorts), laneHeights.blorts);
    const auto underEdges = rowEdges (underRows, highlightedRowOf (StripLane::under), laneHeights.under);

    for (int b = 0; b < blortCount; ++b)
    {
        const auto lane = laneOfBlort (b);
        const auto& edges = lane == StripLane::blorts ? overEdges : underEdges;
        const float laneTop = lane == StripLane::blorts ? lanesTop : underLaneY();
        const int row = keptWithin (blortRow[(std::size_t) b], 0, (int) edges.size() - 2);
        const float top = laneTop + edges[(std::size_t) row];
        const float height = edges[(std::size_t) row + 1] - edges[(std::size_t) row];
        const auto& blort = treatment.sounds[(std::size_t) b];
        place (Selection::blort (b), lane, { blort.start, blort.end }, top, height, 0.14f);
    }
}

const PlacedBlock* DropStrip::findPlaced (Selection s) const noexcept
{
    // The vocal and the empty selection have no placed block. A returned pointer holds only until
    // the next layoutBlocks.
    if (! s.isZorp() && ! s.isBlort())
        return nullptr;

    for (const auto& block : placed)
        if (block.selection == s)
            return &block;
    return nullptr;
}

float DropStrip::zorpScrollRange() const noexcept
{
    const float hidden = laneHeights.zorpContent - laneHeights.zorpVisible;
    // A remainder of up to half a pixel is rounding, not hidden content, and must not bring up a
    // scrollbar.
    return hidden > 0.5f ? hidden : 0.0f;
}

//==============================================================================
// Handles

juce::Rectangle<float> DropStrip::trimHandleRect (bool endEdge) const
{
    const auto* block = findPlaced (controller.getSelection());
    if (block == nullptr || ! isSelectionValid (block->selection))
        return {};

    const auto b = block->bounds;
    // The handle follows the block's height within 30 to 40 pixels: a height of 28 gives 35. It is
    // centred on the edge, so half of it lies outside the block.
    const float side = keptWithin (1.25f * b.getHeight(), 30.0f, 40.0f);
    const juce::Point<float> centre { endEdge ? b.getRight() : b.getX(), b.getY() + b.getHeight() / 2.0f };
    return juce::Rectangle<float> (side, side).withCentre (centre);
}

juce::Rectangle<float> DropStrip::fadeHandleRect (int blort, bool fadeOut) const
{
    const auto selection = Selection::blort (blort);
    if (controller.getSelection() != selection || ! isSelectionValid (selection))
        return {};

    const auto* block = findPlaced (selection);
    // The block must hold two squares of 10 pixels with room between them. This also guarantees
    // that the limits for x below are in order.
    if (block == nullptr || block->bounds.getWidth() < 30.0f || block->bounds.getHeight() < 10.0f)
        return {};

    const auto& sound = controller.getWorking().sounds[(std::size_t) blort];
    const auto b = block->bounds;
    constexpr float side = 10.0f;
    const double fade = fadeOut ? sound.fadeOutSeconds : sound.fadeInSeconds;
    const double offset = fade * pixelsPerSecond;
    // The inner side of each square marks where the fade meets the full level. For a block from
    // 100 to 200 at 50 pixels per second, a fade of 0.5 puts the fade-in square at 125 and the
    // fade-out square at 165, its right side at 175.
    const double left = fadeOut ? (double) b.getRight() - offset - side : (double) b.getX() + offset;
    const float x = keptWithin ((float) left, b.getX(), b.getRight() - side);
    return { x, b.getY(), side, side };
}

juce::Rectangle<float> DropStrip::phraseEdgeRect (bool endEdge) const
{
    if (vocal() == nullptr)
        return {};

    constexpr float width = 10.0f;
    // Both edges lie inside the phrase: the start edge runs right from time 0, the end edge stops
    // at the phrase's end.
    const float x = endEdge ? timeToX (controller.phraseLength()) - width : timeToX (0.0);
    return { x, vocalLaneY(), width, laneHeights.vocal };
}

//==============================================================================
// Scrollbars

bool DropStrip::isTimeScrollbarShown() const
{
    const auto content = contentRange();
    return (content.end - content.start) * pixelsPerSecond > (double) laneWidth() + 0.5;
}

juce::Rectangle<float> DropStrip::timeThumbRect() const
{
    const auto content = contentRange();
    const double lane = laneWidth();
    const double visible = lane / pixelsPerSecond;
    const double length = std::max (content.end - content.start, 1.0e-6);
    // The thumb's share of the lane equals the visible share of the content, but never below 24
    // pixels so it can still be grabbed.
    const double width = std::max (std::min (visible / length, 1.0) * lane, 24.0);
    // The position is a share of the distance the view can travel, not of the whole content, so
    // the thumb touches the lane's end exactly at the latest start. The tiny minimum avoids a
    // division by zero when everything fits.
    const double fraction = keptWithin ((viewStart - content.start) / std::max (length - visible, 1.0e-6), 0.0, 1.0);
    const double x = (double) labelColumnWidth + (lane - width) * fraction;
    return { (float) x, (float) getHeight() - 10.0f, (float) width, 6.0f };
}

juce::Rectangle<float> DropStrip::zorpThumbRect() const noexcept
{
    const float visible = laneHeights.zorpVisible;
    // At least 24 pixels, yet never taller than the lane. With 100 of 200 pixels visible the thumb
    // is 50 high, and a scroll of 50 puts it 25 below the lane's top.
    const float height = std::min (std::max (std::min (visible / std::max (laneHeights.zorpContent, 1.0f), 1.0f) * visible, 24.0f), visible);
    const float fraction = keptWithin (zorpScroll / std::max (zorpScrollRange(), 0.001f), 0.0f, 1.0f);
    const float y = zorpLaneY() + (visible - height) * fraction;
    return { (float) getWidth() - 9.0f, y, 6.0f, height };
}

//==============================================================================
// Captions

juce::String DropStrip::blockCaption (const PlacedBlock& block) const
{
    if (! isSelectionValid (block.selection))
        return {};

    const auto& treatment = controller.getWorking();
    const double phrase = controller.phraseLength();
    if (block.selection.isZorp())
        return zorpBlockCaption (treatment.effects[(std::size_t) block.selection.index], treatment, phrase, false);
    return blortBlockCaption (treatment.sounds[(std::size_t) block.selection.index], phrase);
}

void DropStrip::updateHoverCaption (juce::Point<float> pointer)
{
    // Kept so that refreshStrip can look again when blocks move under a resting pointer.
    lastPointer = pointer;
    if (const auto block = blockAt (pointer))
        caption.showAt (blockCaption (*block), pointer, getLocalBounds());
    else
        caption.hide();
}

juce::String DropStrip::headerTitle() const
{
    const auto& treatment = controller.getWorking();
    // A fixed length is shown with one decimal, so 8 seconds reads 8.0 SEC.
    const auto length = treatment.autoLength ? juce::String ("AUTO") : juce::String (treatment.lengthSeconds, 1) + " SEC";
    // The text holds bytes beyond ASCII, which a juce::String takes correctly only through
    // fromUTF8.
    return "THE DROP" + juce::String::fromUTF8 (" \xc2\xb7 ") + length;
}

//==============================================================================
// Timer and size

void DropStrip::timerCallback()
{
    // This poll picks up a vocal that changed without any pointer event or edit on the strip.
    if (! sameVocal (overviewVocal, vocal()))
        refreshStrip();

    // A value of -1 stands for no playhead, both here and in lastPlayheadX.
    float x = -1.0f;
    if (processor.playing.load())
    {
        lastPlaying = true;
        x = timeToX ((double) processor.playheadSeconds.load());
        // A playhead that names no place on the page is not drawn; it counts as gone.
        if (! std::isfinite (x) || std::abs (x) > 1.0e6f)
            x = -1.0f;
    }
    else if (lastPlaying)
    {
        // The first tick after playback stops goes on with x = -1, so the old line is repainted
        // away. Later ticks return early.
        lastPlaying = false;
    }
    else
    {
        return;
    }

    if (x == lastPlayheadX)
        return;

    const float height = std::max ((float) getHeight() - timeScrollbarHeight, rulerBottom) - rulerTop;
    // Only 16 pixels around the old and the new line are repainted, which keeps the timer cheap.
    // The old place has to be included or its line would remain.
    for (const float at : { lastPlayheadX, x })
        if (at >= 0.0f)
            repaint (juce::Rectangle<float> (at - 8.0f, rulerTop, 16.0f, height).getSmallestIntegerContainer());
    lastPlayheadX = x;
}

void DropStrip::placeButtons()
{
    const int w = getWidth();
    // Placed from the right edge with 6 pixels between the buttons and 12 after the last: 180 - 46
    // = 134, and the next starts at 128.
    zoomOutButton.setBounds (w - 180, 3, 46, 34);
    zoomInButton.setBounds (w - 128, 3, 46, 34);
    fitButton.setBounds (w - 76, 3, 64, 34);
}

void DropStrip::resized()
{
    placeButtons();
    // The fit and the lane heights depend on the size, so a resize needs the full refresh and not
    // just a repaint.
    refreshStrip();
}

} // namespace Plonkwerk::UI
