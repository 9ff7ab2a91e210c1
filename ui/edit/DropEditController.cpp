// The edit controller's frame: the working copy, the history, gestures, the handover to the
// processor and the adoption of outside changes. The edit operations are in EditOperations.cpp
// and BlockEditOperations.cpp.

#include "ui/edit/DropEditController.h"

#include "processor/PluginProcessor.h"

#include <cmath>
#include <utility>

namespace Plonkwerk::UI
{

// The document is read first, since adoptApplied only copies the applied fields and these hold
// nothing of the document until readBack has filled them. Neither call touches the history, so a
// new controller has nothing to undo.
DropEditController::DropEditController (PlonkwerkAudioProcessor& p) : processor (p)
{
    readBack();
    adoptApplied();
}

DropEditController::~DropEditController()
{
    onChanged = nullptr; // no view is called back any more
    stopTimer();
    flushToProcessor(); // edits of an open gesture that were not handed over yet
}

//==============================================================================
std::shared_ptr<const Plonkwerk::VocalData> DropEditController::currentVocal() const
{
    return processor.getVocal();
}

double DropEditController::phraseLengthOf (double trimStart, double trimEnd) const
{
    // The local shared pointer keeps the vocal alive until the length is worked out.
    const auto vocal = currentVocal();
    if (vocal == nullptr)
        return 3.0;
    return pk::drop::vocalSpan (trimStart, trimEnd, vocal->lengthSeconds).length();
}

double DropEditController::phraseLength() const
{
    return phraseLengthOf (workingTrimStart, workingTrimEnd);
}

void DropEditController::changed()
{
    if (onChanged)
        onChanged();
}

//==============================================================================
bool DropEditController::isSelectionValid (Selection s) const noexcept
{
    switch (s.kind)
    {
        case selectionNone:
        case selectionVocal:
            return true;
        case selectionZorp:
            return s.index >= 0 && (std::size_t) s.index < working.effects.size();
        case selectionBlort:
            return s.index >= 0 && (std::size_t) s.index < working.sounds.size();
        default:
            return false;
    }
}

void DropEditController::select (Selection s)
{
    if (! isSelectionValid (s))
        s = Selection::none();
    // Kinds without a list get one fixed index, so the comparison below treats the vocal with
    // index 3 and the vocal with index 0 as the same selection and no callback follows.
    if (s.kind == selectionNone)
        s.index = -1;
    else if (s.kind == selectionVocal)
        s.index = 0;

    if (s == selection)
        return;

    selection = s;
    changed();
}

// Stays silent because the edit, gesture, history and sync paths that use it call changed()
// themselves once their state is complete.
void DropEditController::dropInvalidSelection() noexcept
{
    if (! isSelectionValid (selection))
        selection = Selection::none();
}

//==============================================================================
EditSnapshot DropEditController::makeSnapshot() const
{
    return { working, workingTrimStart, workingTrimEnd };
}

// Clears the redo steps, as they no longer follow from the new state; restoreStep therefore pushes
// directly instead of calling this. With 50 steps stored, the next one pushes out the oldest at
// the front.
void DropEditController::pushUndo (EditSnapshot snapshot)
{
    undoStack.push_back (std::move (snapshot));
    while (undoStack.size() > (std::size_t) maxHistorySteps)
        undoStack.pop_front();
    redoStack.clear();
}

void DropEditController::readBack()
{
    const juce::ScopedLock sl (processor.documentLock);
    applied = processor.document.treatment;
    appliedTrimStart = processor.document.trimStart;
    appliedTrimEnd = processor.document.trimEnd;
}

void DropEditController::adoptApplied()
{
    working = applied;
    workingTrimStart = appliedTrimStart;
    workingTrimEnd = appliedTrimEnd;
}

// The edit has to finish its checks before it changes anything, because nothing is rolled back
// here when it returns false. It also has to set treatmentDirty or trimsDirty, or flushToProcessor
// returns without handing the change over.
bool DropEditController::commitEdit (const std::function<bool()>& edit)
{
    if (inGesture)
    {
        if (! edit())
            return false;
        working.syncBlortZorps();
        // The first accepted edit pushes the state from before the gesture and later ones push
        // nothing: a drag with 30 accepted moves is one step, a drag whose moves were all refused
        // is none.
        if (! gestureUndoPushed)
        {
            pushUndo (gestureStart);
            gestureUndoPushed = true;
        }
        changed();
        return true;
    }

    auto before = makeSnapshot();
    if (! edit())
        return false;
    // Synced before the handover, so the processor receives the Zorps on Blorts already in line
    // with their Blorts.
    working.syncBlortZorps();
    pushUndo (std::move (before));
    flushToProcessor();
    changed();
    return true;
}

void DropEditController::flushToProcessor()
{
    // Trims come first because setTrim is given the working treatment too, so one call covers both
    // kinds of change.
    if (trimsDirty)
        processor.setTrim ({ workingTrimStart, workingTrimEnd }, &working);
    else if (treatmentDirty)
        processor.setTreatment (working, rerenderOnFlush);
    else
        return;

    treatmentDirty = trimsDirty = false;
    // Brings applied level with what the document now holds; otherwise syncFromProcessor could
    // take the controller's own handover for an outside change.
    readBack();
    // Inside a gesture the working copy is left alone, so a tick of the timer does not replace
    // what the user is still dragging.
    if (! inGesture)
    {
        adoptApplied();
        dropInvalidSelection();
    }
}

void DropEditController::timerCallback()
{
    flushToProcessor();
}

//==============================================================================
void DropEditController::beginGesture()
{
    if (inGesture)
        return;
    gestureStart = makeSnapshot();
    inGesture = true;
    gestureUndoPushed = false;
    startTimer (gestureHandoverMs);
}

void DropEditController::endGesture()
{
    if (! inGesture)
        return;
    stopTimer();
    // Cleared before the flush, so that the flush also adopts what the processor stored. The read
    // after it covers a gesture with nothing left to hand over, where the flush returns at once.
    inGesture = false;
    flushToProcessor();
    readBack();
    adoptApplied();
    dropInvalidSelection();
    changed();
}

bool DropEditController::undo()
{
    return restoreStep (undoStack, redoStack);
}

bool DropEditController::redo()
{
    return restoreStep (redoStack, undoStack);
}

bool DropEditController::restoreStep (std::deque<EditSnapshot>& from, std::deque<EditSnapshot>& to)
{
    if (inGesture || from.empty())
        return false;

    // The present goes onto the other history, which is not emptied.
    to.push_back (makeSnapshot());
    while (to.size() > (std::size_t) maxHistorySteps)
        to.pop_front();

    // Taken out before pop_back destroys the element; applySnapshot then works on its own copy,
    // independent of both histories.
    auto step = std::move (from.back());
    from.pop_back();
    applySnapshot (std::move (step));
    return true;
}

void DropEditController::applySnapshot (EditSnapshot snapshot)
{
    // The trims, fitted to the vocal; the snapshot's blocks already sit where these trims put
    // them, so nothing is shifted.
    pk::drop::TimeSpan trims { snapshot.trimStart, snapshot.trimEnd };
    if (const auto vocal = currentVocal())
        trims = pk::drop::vocalSpan (trims.start, trims.end, vocal->lengthSeconds);
    else if (! std::isfinite (trims.start) || ! std::isfinite (trims.end))
        trims = {}; // the whole vocal
    {
        // The lock is held for the trims and the phrase length only and is released at the end of
        // this block, before the render calls and setTreatment.
        const juce::ScopedLock sl (processor.documentLock);
        processor.document.trimStart = trims.start;
        processor.document.trimEnd = trims.end;
        processor.updatePhraseLength();
    }

    if (processor.isPlaying() || processor.isRenderPending())
    {
        if (currentVocal() != nullptr)
            processor.startPreviewRender (false);
        else
            processor.requestPreviewRender();
    }

    processor.setTreatment (snapshot.treatment, true);

    readBack();
    adoptApplied();
    // The snapshot has replaced whatever was waiting for a handover, so nothing may be flushed on
    // top of it.
    treatmentDirty = trimsDirty = false;
    dropInvalidSelection();
    changed();
}

void DropEditController::syncFromProcessor()
{
    if (inGesture)
        return;

    // Compared under the lock without a copy, so the editor's tick costs little while nothing
    // changes; a NaN trim counts as a change.
    bool treatmentChanged = false, trimsChanged = false;
    pk::drop::Treatment documentTreatment;
    double trimStart = 0.0, trimEnd = 0.0;
    {
        const juce::ScopedLock sl (processor.documentLock);
        // The yardstick is applied, the state at the last read, and not the working copy.
        treatmentChanged = ! (processor.document.treatment == applied);
        trimsChanged = ! (processor.document.trimStart == appliedTrimStart)
            || ! (processor.document.trimEnd == appliedTrimEnd);
        if (! treatmentChanged && ! trimsChanged)
            return;
        if (treatmentChanged)
            documentTreatment = processor.document.treatment;
        trimStart = processor.document.trimStart;
        trimEnd = processor.document.trimEnd;
    }

    if (treatmentChanged)
    {
        // The state before the outside change becomes an undo step.
        pushUndo (makeSnapshot());
        applied = std::move (documentTreatment);
        working = applied;
    }
    appliedTrimStart = trimStart;
    appliedTrimEnd = trimEnd;
    // When only the trims changed, the working treatment and both histories stay as they are.
    if (trimsChanged)
    {
        workingTrimStart = trimStart;
        workingTrimEnd = trimEnd;
    }

    treatmentDirty = trimsDirty = false;
    dropInvalidSelection();
    changed();
}

} // namespace Plonkwerk::UI
