// What the pointer and the wheel do on the drop strip: hit tests, presses in their order of
// precedence, block, phrase-edge and fade drags (one edit gesture each), the scrollbars, the
// wheel, and stepping the selection from block to block.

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
// dragFade passes these two numbers to setBlortParam as the parameter's index, so they have to
// agree with the numbering the controller uses for a Blort.
constexpr int fadeInSlot = 6;
constexpr int fadeOutSlot = 7;
} // namespace

//==============================================================================
// Hit tests

bool DropStrip::isSelectionValid (Selection s) const noexcept
{
    // A selection is only an index, and it can outlast its block when the treatment changes.
    // Callers therefore test it here against the working treatment before they read effects or
    // sounds with it. The vocal and the empty selection give false, since neither stands for a
    // block.
    const auto& treatment = controller.getWorking();
    if (s.isZorp())
        return s.index >= 0 && (std::size_t) s.index < treatment.effects.size();
    if (s.isBlort())
        return s.index >= 0 && (std::size_t) s.index < treatment.sounds.size();
    return false;
}

// Returns a copy, not a pointer into placed, because selecting or refreshing afterwards can
// rebuild that list while the caller still needs the block.
std::optional<PlacedBlock> DropStrip::blockAt (juce::Point<float> p) const
{
    if (! isInsideLanes (p))
        return std::nullopt;

    const auto lane = laneAt (p.y);
    // The search runs backwards, so where blocks overlap the one placed last wins. Overlaps can
    // arise because layoutBlocks widens very short blocks. The lane is compared as well as the
    // bounds: a Zorp scrolled out of its lane keeps bounds that reach over a neighbouring lane and
    // must not be hit there.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        if (it->lane == lane && it->bounds.contains (p) && isSelectionValid (it->selection))
            return *it;
    return std::nullopt;
}

// Splits a block into edge and body zones by its width on screen. With 24 pixels or more, 8 at
// each end trim and the rest moves: in a block from 100 to 140, x = 107 is the start edge, 120
// moves and 133 is the end edge.
DragPart DropStrip::blockEdgePart (float x1, float x2, float x) noexcept
{
    const float fromStart = x - x1, fromEnd = x2 - x;

    if (x2 - x1 >= 24.0f)
    {
        if (fromStart <= 8.0f)
            return DragPart::startEdge;
        if (fromEnd <= 8.0f)
            return DragPart::endEdge;
        return DragPart::move;
    }

    // A narrower block keeps a body only where both edges are more than 4 pixels away. At a width
    // of 12 the middle still moves it; at 6 no such point exists, and the nearer edge is taken,
    // the start edge on a tie.
    if (fromStart > 4.0f && fromEnd > 4.0f)
        return DragPart::move;
    return fromStart <= fromEnd ? DragPart::startEdge : DragPart::endEdge;
}

//==============================================================================
// Press

void DropStrip::mouseDown (const juce::MouseEvent& e)
{
    // A drag whose release never arrived is closed first, so its gesture ends before another one
    // can begin.
    endDrag();
    // While the left button is down, layoutBlocks keeps the old highlight. Otherwise selecting a
    // block on press would resize the rows and shift the block away from the pointer.
    highlightFrozen = ! e.mods.isRightButtonDown();
    caption.hide();

    const auto& treatment = controller.getWorking();
    // The hit tests below read placed, so it is brought up to date with the treatment first. The
    // layout is skipped only when nothing is placed and there is nothing to place.
    if (! placed.empty() || ! treatment.effects.empty() || ! treatment.sounds.empty())
        layoutBlocks();

    const auto p = e.position;
    pressPosition = p;
    // Both flags start false for each press: moved waits for the drag threshold, movingInTime for
    // a sideways one.
    moved = false;
    movingInTime = false;

    // A right press never sets a drag mode, so the drag events that follow do nothing. On empty
    // ground it leaves the selection as it was.
    if (e.mods.isRightButtonDown())
    {
        if (const auto block = blockAt (p))
        {
            // The block is selected before the menu callback runs, so the menu opens on the
            // current selection.
            controller.select (block->selection);
            if (onBlockMenu)
                onBlockMenu (block->selection, p.toInt());
        }
        refreshStrip();
        return;
    }

    const float w = (float) getWidth(), h = (float) getHeight();
    // The whole bar takes the press, not just its thumb. A press beside the thumb does not jump;
    // the view moves only with the drag, relative to the start stored here.
    const juce::Rectangle<float> timeBar (labelColumnWidth, h - timeScrollbarHeight, std::max (w - labelColumnWidth - rightMargin, 0.0f), timeScrollbarHeight);
    if (isTimeScrollbarShown() && timeBar.contains (p))
    {
        pressViewStart = viewStart;
        dragMode = StripDragMode::timeScroll;
        return;
    }

    // The thumb is only 6 pixels wide, so 4 more on each side count as part of it. It is tested
    // before the lanes because it lies over them at the right.
    if (zorpScrollRange() > 0.0f && zorpThumbRect().expanded (4.0f).contains (p))
    {
        pressZorpScroll = zorpScroll;
        dragMode = StripDragMode::zorpScroll;
        return;
    }

    // These small targets come before the block beneath them, or blockAt would swallow the press.
    // Both functions store their press values and set dragMode; the gesture is opened here, once,
    // for whichever of them matched.
    if (pressPhraseEdge (p) || pressFadeHandle (p))
    {
        beginEditDrag();
        return;
    }

    // Trim handles reach outside their block, so they are tested before blockAt, which could find
    // a neighbour there. startBlockDrag has already opened the gesture when this returns true.
    if (pressTrimHandle (p))
        return;

    if (const auto block = blockAt (p))
    {
        startBlockDrag (*block, blockEdgePart (block->bounds.getX(), block->bounds.getRight(), p.x));
        return;
    }

    controller.select (Selection::none());
    refreshStrip();
}

bool DropStrip::pressPhraseEdge (juce::Point<float> p)
{
    if (vocal() == nullptr || ! isInsideLanes (p) || laneAt (p.y) != StripLane::vocal)
        return false;

    // The start edge is tested first and wins where the two zones overlap. Each zone is 10 pixels
    // wide plus 3 on either side.
    for (const bool endEdge : { false, true })
        if (phraseEdgeRect (endEdge).expanded (3.0f, 0.0f).contains (p))
        {
            controller.select (Selection::vocal());
            // The drag works from this span and view start, not from the values of the previous
            // event, so its steps cannot add up rounding errors.
            pressVocalSpan = workingVocalSpan();
            pressViewStart = viewStart;
            phraseEndEdge = endEdge;
            dragMode = StripDragMode::phraseEdge;
            return true;
        }
    return false;
}

bool DropStrip::pressFadeHandle (juce::Point<float> p)
{
    const auto& sounds = controller.getWorking().sounds;
    // fadeHandleRect is empty for a Blort that is not selected, so in effect only the selected
    // Blort can match.
    for (int b = (int) sounds.size(); --b >= 0;)
    {
        const auto* block = findPlaced (Selection::blort (b));
        if (block == nullptr || laneAt (p.y) != block->lane)
            continue;

        for (const bool fadeOut : { false, true })
        {
            const auto handle = fadeHandleRect (b, fadeOut);
            // The handle is drawn into a 10 pixel square, but a 16 pixel square around the same
            // centre takes the press.
            if (handle.isEmpty() || ! juce::Rectangle<float> (16.0f, 16.0f).withCentre (handle.getCentre()).contains (p))
                continue;

            fadeBlort = b;
            fadeOutSide = fadeOut;
            pressFadeValue = fadeOut ? sounds[(std::size_t) b].fadeOutSeconds : sounds[(std::size_t) b].fadeInSeconds;
            controller.select (Selection::blort (b));
            dragMode = StripDragMode::fade;
            return true;
        }
    }
    return false;
}

bool DropStrip::pressTrimHandle (juce::Point<float> p)
{
    const auto* block = findPlaced (controller.getSelection());
    if (block == nullptr || ! isSelectionValid (block->selection))
        return false;

    // findPlaced points into placed, which layoutBlocks clears on the refresh at the start of a
    // drag. The copy stays valid throughout.
    const auto copy = *block;
    for (const bool endEdge : { false, true })
    {
        const auto handle = trimHandleRect (endEdge);
        if (handle.isEmpty() || ! handle.contains (p) || laneAt (p.y) != copy.lane)
            continue;

        // On a narrow block the handles overlap it; a press inside it grabs the block itself.
        if (copy.bounds.getWidth() < 2.0f * handle.getWidth() && copy.bounds.contains (p))
            continue;

        startBlockDrag (copy, endEdge ? DragPart::endEdge : DragPart::startEdge);
        return true;
    }
    return false;
}

void DropStrip::beginEditDrag()
{
    // The flag is set before the refresh because updateView leaves scale and view start alone
    // while it is true. In the other order the strip could refit at the moment of the press.
    dragging = true;
    controller.beginGesture();
    refreshStrip();
}

// Stores what dragBlock needs for the whole drag, then opens the gesture. dragMode is set before
// beginEditDrag because endDrag uses it to decide whether a gesture has to be closed.
void DropStrip::startBlockDrag (const PlacedBlock& block, DragPart part)
{
    if (! isSelectionValid (block.selection))
        return;

    const auto& treatment = controller.getWorking();
    const auto index = (std::size_t) block.selection.index;
    if (block.selection.isZorp())
    {
        const auto& zorp = treatment.effects[index];
        // A Zorp that spans the vocal is shown from 0 to the phrase's end whatever its own start
        // and end say, so the drag has to begin from that shown span.
        pressSpan = zorp.spansVocal ? TimeSpan { 0.0, controller.phraseLength() } : TimeSpan { zorp.start, zorp.end };
    }
    else
    {
        pressSpan = { treatment.sounds[index].start, treatment.sounds[index].end };
    }

    dragSelection = block.selection;
    dragPart = part;
    controller.select (block.selection);
    pressViewStart = viewStart;
    dragMode = StripDragMode::block;
    beginEditDrag();
}

//==============================================================================
// Drag

void DropStrip::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const float dx = p.x - pressPosition.x, dy = p.y - pressPosition.y;

    switch (dragMode)
    {
        case StripDragMode::none: return;

        case StripDragMode::timeScroll:
        {
            autoFit = false;
            const auto content = contentRange();
            const double track = std::max (std::max ((double) getWidth() - labelColumnWidth - rightMargin, 0.0), 1.0);
            // Pixels along the track become a share of the whole content. With 10 seconds of
            // content and a track of 500 pixels, dragging by 50 moves the view by 1 second.
            // updateView limits the result during the refresh.
            const double start = (content.end - content.start) * (double) dx / track + pressViewStart;
            if (std::isfinite (start))
                desiredStart = start;
            refreshStrip();
            return;
        }

        case StripDragMode::zorpScroll:
        {
            // The same proportion for the Zorp rows: with 200 pixels of content in a lane of 100,
            // each pointer pixel scrolls 2. layoutBlocks limits the result.
            const float scroll = dy * laneHeights.zorpContent / std::max (laneHeights.zorpVisible, 1.0f) + pressZorpScroll;
            if (std::isfinite (scroll))
                zorpScroll = scroll;
            refreshStrip();
            return;
        }

        case StripDragMode::block:
        case StripDragMode::phraseEdge:
        case StripDragMode::fade:
        default: break;
    }

    if (! moved)
    {
        // Small jitters of a click must not edit anything. Vertical movement counts only for
        // blocks, since phrase edges and fades have no use for it.
        const bool farEnough = std::abs (dx) >= dragThreshold || (dragMode == StripDragMode::block && std::abs (dy) >= dragThreshold);
        if (! farEnough)
            return;
        moved = true;
    }
    // Once set, this stays set until the next press. A purely vertical drag thus changes row or
    // lane without shifting the block in time, while a sideways drag brought back to its origin
    // returns the block to its old time.
    if (std::abs (dx) >= dragThreshold)
        movingInTime = true;

    double delta = movingInTime ? (double) dx / pixelsPerSecond : 0.0;
    if (! std::isfinite (delta))
        delta = 0.0;

    if (dragMode == StripDragMode::phraseEdge)
        dragPhraseEdge (delta);
    else if (dragMode == StripDragMode::fade)
        dragFade (delta);
    else
        dragBlock (e, delta);
}

void DropStrip::dragPhraseEdge (double delta)
{
    const double length = vocalLength();
    double s0 = pressVocalSpan.start, s1 = pressVocalSpan.end;
    // An empty or reversed span cannot be trimmed, so the drag then starts from the whole vocal.
    if (! (s0 < s1))
        s0 = 0.0, s1 = length;

    double newStart = s0, newEnd = s1;
    // Only the dragged edge moves, and it stops shortestPhrase away from the other one. The inner
    // min and max keep that limit inside the vocal when less than shortestPhrase is left.
    if (phraseEndEdge)
        newEnd = keptWithin (s1 + delta, std::min (s0 + shortestPhrase, length), length);
    else
        newStart = keptWithin (s0 + delta, 0.0, std::max (s1 - shortestPhrase, 0.0));

    if (std::isfinite (newStart) && std::isfinite (newEnd))
    {
        if (vocal() != nullptr)
        {
            // The range goes through the same vocalSpan function as workingVocalSpan, so the
            // stored trims and the span read back follow one rule.
            const auto span = pk::drop::vocalSpan (newStart, newEnd, length);
            newStart = span.start;
            newEnd = span.end;
        }
        controller.setPhraseRange (newStart, newEnd);
    }

    // The timeline's zero moves with the trim; the kept audio stays where it was on screen.
    const double start = pressViewStart - (workingVocalSpan().start - pressVocalSpan.start);
    // viewStart is written directly because updateView does nothing during the drag. If the start
    // edge moves 1 second later, the view start drops by 1 second.
    if (std::isfinite (start))
        viewStart = start;
    refreshStrip();
}

void DropStrip::dragFade (double delta)
{
    const auto& sounds = controller.getWorking().sounds;
    if (fadeBlort < 0 || (std::size_t) fadeBlort >= sounds.size())
        return;

    const auto& sound = sounds[(std::size_t) fadeBlort];
    const double other = fadeOutSide ? sound.fadeInSeconds : sound.fadeOutSeconds;
    // A fade-out grows when its handle goes left, hence the minus. From 0.3 seconds, a drag of
    // -0.4 seconds gives 0.7.
    const double value = fadeOutSide ? pressFadeValue - delta : pressFadeValue + delta;
    // The two fades together may not exceed the block. A Blort of 2 seconds with a fade-in of 0.5
    // allows a fade-out of up to 1.5.
    const double maximum = std::max (std::max (sound.end - sound.start, 0.0) - other, 0.0);
    controller.setBlortParam (fadeBlort, fadeOutSide ? fadeOutSlot : fadeInSlot, (float) keptWithin (value, 0.0, maximum));
    refreshStrip();
}

void DropStrip::dragBlock (const juce::MouseEvent& e, double delta)
{
    const float dy = e.position.y - pressPosition.y;

    // The row or lane change comes before the time change. dragZorpRow may give the Zorp a new
    // index, and setBlockSpan below has to use that one.
    if (dragPart == DragPart::move && std::abs (dy) >= dragThreshold && isSelectionValid (dragSelection))
    {
        if (dragSelection.isZorp())
        {
            dragZorpRow (e.position.y);
        }
        else
        {
            // The middle of the vocal lane divides over from under, so a Blort changes sides as
            // soon as the pointer crosses it.
            const bool under = e.position.y >= vocalLaneY() + laneHeights.vocal / 2.0f;
            controller.setBlortLane (dragSelection.index, under ? pk::drop::BlortLane::under : pk::drop::BlortLane::over);
        }
    }

    if (movingInTime && isSelectionValid (dragSelection))
    {
        // The snap distance is fixed in pixels and so shrinks in seconds as the zoom grows.
        // Holding Alt sets it to zero.
        const double tolerance = e.mods.isAltDown() ? 0.0 : (double) snapPixels / pixelsPerSecond;
        const auto span = dragSpanWithSnap (pressSpan, dragPart, delta, blockSnapTimes(), tolerance);
        if (std::isfinite (span.start) && std::isfinite (span.end))
            controller.setBlockSpan (dragSelection, span.start, span.end);
    }

    refreshStrip();
}

// Turns the pointer's height into a place in the processing order, and keeps the Zorp among those
// of its own stage.
void DropStrip::dragZorpRow (float pointerY)
{
    const auto& treatment = controller.getWorking();
    const float rowsTop = zorpLaneY() - zorpScroll;
    // Above the first row the result is -1, which the limit below turns into the first allowed
    // position.
    const int row = pointerY < rowsTop ? -1 : rowAt (zorpRowEdges, pointerY - rowsTop);

    const auto order = pk::drop::zorpProcessingOrder (treatment);
    const auto stageOf = [&treatment] (std::size_t z) { return pk::drop::catalogueEntry (treatment.effects[z].kind).stage; };
    const auto dragged = (std::size_t) dragSelection.index;
    const auto stage = stageOf (dragged);

    int first = -1, last = -1;
    for (int position = 0; position < (int) order.size(); ++position)
        if (order[(std::size_t) position] < treatment.effects.size() && stageOf (order[(std::size_t) position]) == stage)
        {
            if (first < 0)
                first = position;
            last = position;
        }
    if (first < 0)
        return;

    // If positions 1 to 3 share the dragged Zorp's stage, a pointer over row 0 gives position 1
    // and one over row 5 gives position 3.
    const int target = (int) order[(std::size_t) keptWithin (row, first, last)];
    if (target != dragSelection.index)
        dragSelection.index = controller.moveEffect (dragSelection.index, target);
}

std::vector<double> DropStrip::blockSnapTimes() const
{
    // The dragged block is no candidate, and neither are the blocks that move with it: the Zorps
    // on a dragged Blort, or a dragged Zorp's Blort and that Blort's other Zorps. They stand where
    // the last pointer event put the block, and snapping to them would hold it there.
    auto treatment = controller.getWorking();
    int skipZorp = dragSelection.isZorp() ? dragSelection.index : -1;
    int skipBlort = dragSelection.isBlort() ? dragSelection.index : -1;

    if (skipZorp >= 0 && (std::size_t) skipZorp < treatment.effects.size())
    {
        const auto& zorp = treatment.effects[(std::size_t) skipZorp];
        if (zorp.target == pk::drop::ZorpTarget::blort && zorp.sound >= 0 && (std::size_t) zorp.sound < treatment.sounds.size())
        {
            skipBlort = zorp.sound;
            // The dragged Zorp is erased along with the others on its Blort. Its old index would
            // then name another effect, or none, so it is dropped.
            skipZorp = -1;
        }
    }

    if (skipBlort >= 0)
        std::erase_if (treatment.effects, [skipBlort] (const pk::drop::EffectBlock& z) {
            return z.target == pk::drop::ZorpTarget::blort && z.sound == skipBlort;
        });

    return snapTimes (treatment, controller.phraseLength(), skipZorp, skipBlort);
}

//==============================================================================
// Release, hover and wheel

void DropStrip::mouseUp (const juce::MouseEvent&)
{
    // endDrag comes first: it clears dragging, without which the refresh would leave the view
    // untouched. Unfreezing the highlight before the refresh lets the rows take their sizes for
    // the new selection.
    endDrag();
    highlightFrozen = false;
    refreshStrip();
}

// Closes the gesture in exactly the modes that beginEditDrag serves. Afterwards the mode is none,
// so a second call, from mouseDown or the destructor, does nothing.
void DropStrip::endDrag()
{
    if (dragMode == StripDragMode::phraseEdge)
        desiredStart = viewStart;

    if (dragMode == StripDragMode::block || dragMode == StripDragMode::phraseEdge || dragMode == StripDragMode::fade)
    {
        dragging = false;
        controller.endGesture();
    }

    dragMode = StripDragMode::none;
}

void DropStrip::mouseMove (const juce::MouseEvent& e)
{
    if (dragMode != StripDragMode::none)
        return;

    const auto& treatment = controller.getWorking();
    if (! placed.empty() || ! treatment.effects.empty() || ! treatment.sounds.empty())
        layoutBlocks();
    updateHoverCaption (e.position);
}

void DropStrip::mouseExit (const juce::MouseEvent&)
{
    caption.hide();
}

void DropStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (dragMode != StripDragMode::none)
        return;

    caption.hide();
    const double dx = std::isfinite (wheel.deltaX) ? wheel.deltaX : 0.0;
    const double dy = std::isfinite (wheel.deltaY) ? wheel.deltaY : 0.0;
    const double stepsY = dy / (double) wheelStepDelta;

    if (e.mods.isCtrlDown())
    {
        // The limit keeps one violent wheel event from zooming by more than four steps.
        const double steps = keptWithin (stepsY, -4.0, 4.0);
        if (steps != 0.0)
            zoomAround (std::pow (wheelZoomFactor, steps), e.position.x);
        return;
    }

    // A mainly vertical turn scrolls the Zorp rows while some are hidden, wherever the pointer is
    // on the strip. Shift, a sideways turn or fully visible rows leave the wheel to the timeline.
    if (! e.mods.isShiftDown() && std::abs (dx) <= std::abs (dy) && zorpScrollRange() > 0.0f)
    {
        const float scroll = zorpScroll - (float) (stepsY * (double) zorpScrollPerStep);
        if (std::isfinite (scroll))
            zorpScroll = scroll;
        refreshStrip();
        return;
    }

    const double d = std::abs (dx) > std::abs (dy) ? dx : dy;
    autoFit = false;
    // The step is a share of the lane's width, so a notch moves the same distance on screen at
    // every zoom level.
    const double start = viewStart - (double) laneWidth() * (d / (double) wheelStepDelta * sidewaysLaneSharePerStep) / pixelsPerSecond;
    if (std::isfinite (start))
        desiredStart = start;
    refreshStrip();
}

//==============================================================================
// Neighbour selection

bool DropStrip::selectAdjacentBlock (int direction)
{
    // Works on copies, since sorting placed itself would change which block blockAt finds first.
    std::vector<PlacedBlock> blocks;
    for (const auto& block : placed)
        if (isSelectionValid (block.selection))
            blocks.push_back (block);
    if (blocks.empty())
        return false;

    // Top row first, left to right; tops within half a pixel count as one row. An insertion sort
    // keeps equal blocks in their order and stays sound with this tolerant comparison.
    const auto before = [] (const PlacedBlock& a, const PlacedBlock& b) {
        // The half pixel makes this unfit for std::sort: tops at 0, 0.4 and 0.8 match pairwise in
        // sequence, yet the first lies above the last.
        if (std::abs (a.bounds.getY() - b.bounds.getY()) > 0.5f)
            return a.bounds.getY() < b.bounds.getY();
        return a.bounds.getX() < b.bounds.getX();
    };
    for (std::size_t i = 1; i < blocks.size(); ++i)
        for (std::size_t j = i; j > 0 && before (blocks[j], blocks[j - 1]); --j)
            std::swap (blocks[j], blocks[j - 1]);

    const auto selected = controller.getSelection();
    const int last = (int) blocks.size() - 1;
    int current = -1;
    for (int i = 0; i <= last; ++i)
        if (blocks[(std::size_t) i].selection == selected)
            current = i;

    int chosen;
    // With no block selected, going back starts at the last block and going forward at the first.
    // Otherwise the step stops at either end without wrapping round.
    if (current < 0)
        chosen = direction <= 0 ? last : 0;
    else
        chosen = keptWithin (current + (direction <= 0 ? -1 : 1), 0, last);

    if (blocks[(std::size_t) chosen].selection != selected)
        controller.select (blocks[(std::size_t) chosen].selection);

    refreshStrip();
    // True means that blocks exist, even if the selection was already at the end and did not move.
    return true;
}

} // namespace Plonkwerk::UI
