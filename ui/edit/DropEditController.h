#pragma once

#include "ui/edit/EditTypes.h"
#include "ui/timeline/TimelineGeometry.h"

#include "document/DropRecords.h"
#include "document/TreatmentOps.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <memory>

class PlonkwerkAudioProcessor;

namespace Plonkwerk
{
struct VocalData;
}

namespace Plonkwerk::UI
{

/** The only writer of the drop from the user interface, with the undo and redo history.

    It keeps a working copy of the document's Treatment and of the vocal's trims; every edit
    operation changes that copy through `commitEdit` and the copy is handed to the processor
    (`setTreatment`, or `setTrim` when the trims changed): at once outside a gesture, every 120 ms
    and once at the end inside one. Each committed edit outside a gesture, and each gesture with a
    change, is one undo step; changes that reach the document from elsewhere are taken over by
    `syncFromProcessor` as steps of their own. The views draw from the working copy.

    Message thread only. The processor outlives the controller. */
class DropEditController : public juce::Timer
{
public:
    explicit DropEditController (PlonkwerkAudioProcessor& processor);
    /** Hands over the edits of an open gesture that have not reached the processor yet. */
    ~DropEditController() override;

    /** Called after every change of the working copy or of the selection. */
    std::function<void()> onChanged;

    //==============================================================================
    // What the views read

    const pk::drop::Treatment& getWorking() const noexcept { return working; }
    /** The working trim pair (seconds within the vocal file; 0, 0 is the whole vocal). */
    TimeSpan getWorkingTrims() const noexcept { return { workingTrimStart, workingTrimEnd }; }
    Selection getSelection() const noexcept { return selection; }
    PlonkwerkAudioProcessor& getProcessor() const noexcept { return processor; }
    bool isInGesture() const noexcept { return inGesture; }
    int getUndoCount() const noexcept { return (int) undoStack.size(); }
    int getRedoCount() const noexcept { return (int) redoStack.size(); }

    /** The kept vocal phrase in seconds: the working trims fitted to the vocal, 3.0 without one. */
    double phraseLength() const;

    //==============================================================================
    // Selection, gestures, history

    /** Selects (an invalid selection selects none); calls `onChanged` only on a change. */
    void select (Selection s);
    /** None and the vocal always; a Zorp or Blort when its index is in the working copy. */
    bool isSelectionValid (Selection s) const noexcept;

    /** Opens an edit gesture: its edits become one undo step and reach the processor on the
        timer's ticks and at the end. Nothing when one is open. */
    void beginGesture();
    /** Closes the open gesture, hands its edits over and reads the document back. */
    void endGesture();

    /** Puts back the newest undo step; false inside a gesture or with none. */
    bool undo();
    /** Puts back the newest redo step; false inside a gesture or with none. */
    bool redo();

    /** Takes over changes that reached the document without the controller (a preset chosen by
        the host, a loaded project or state, a relinked sample); a changed Treatment becomes an
        undo step, changed trims alone do not. Nothing inside a gesture. */
    void syncFromProcessor();

    /** The 120 ms handover of an open gesture. */
    void timerCallback() override;

    /** The working copy and its trims as a history step. */
    EditSnapshot makeSnapshot() const;
    /** Makes the snapshot the document (its trims fitted to the vocal) and the working copy,
        rendering again when the drop plays or a render is pending. */
    void applySnapshot (EditSnapshot snapshot);
    /** Hands what the edits changed to the processor and reads back what it stored. */
    void flushToProcessor();

    //==============================================================================
    // Edit operations. A refused call (a value that is not finite, an index out of range, a full
    // list, no change) leaves no undo step, no handover and no `onChanged`.

    /** A Zorp of the kind on the current target (the selected Blort, else the whole vocal). */
    bool addEffect (pk::drop::ZorpKind kind);
    /** A Blort of the kind at its default place; a "sample" with a path is as long as its file. */
    bool addBlort (pk::drop::BlortKind kind, const juce::String& samplePath);
    /** A sample Blort of the file starting at the time, in the lane. */
    bool addSampleBlortAt (const juce::File& file, double time, pk::drop::BlortLane lane);
    /** Removes the selected Zorp, or the selected Blort with its Zorps. */
    void removeSelected();
    /** Copies the selected block to just after itself (a Blort with its Zorps, up to 8). */
    void duplicateSelected();
    void setBlockEnabled (Selection block, bool enabled);
    /** Moves or resizes a block; a Zorp on one Blort moves its Blort. */
    void setBlockSpan (Selection block, double start, double end);
    /** Parameter p of Zorp z, kept within the parameter's range. */
    void setEffectParam (int zorp, int parameter, float value);
    /** Switches a Zorp between the vocal and all Blorts (never onto one Blort). */
    void setEffectTarget (int zorp, pk::drop::ZorpTarget target);
    void setBlortLane (int blort, pk::drop::BlortLane lane);
    /** Moves a Zorp in the processing list; returns its new index (`from` when refused). */
    int moveEffect (int from, int to);
    /** Blort parameter slots: 0 levelDb, 1 pan, 2 width, 3 filterHz, 4 reverbSend, 5 echoSend,
        6 fadeInSeconds, 7 fadeOutSeconds, 8 stretch, 9 panEnd, 10 pitchSemitones. */
    void setBlortParam (int blort, int slot, float value);
    /** The kept part of the vocal file; the blocks move with it and the vocal is selected. */
    void setPhraseRange (double trimStart, double trimEnd);
    void setDropLength (bool autoLength, double seconds);
    /** A preset's recipe blocks, keeping the user's macros and length; hands over without a
        render (the editor decides what to play). */
    RecipeResult applyRecipe (int index);
    void clearEffects();
    void clearBlorts();
    void clearAll();
    /** Removes the Zorps of the kind on the current target; whether any went. */
    bool removeEffectsOfKind (pk::drop::ZorpKind kind);
    /** Removes every Blort of the kind with its Zorps; whether any went. */
    bool removeBlortsOfKind (pk::drop::BlortKind kind);

    //==============================================================================
    // Queries

    /** The target of the Zorp tiles: the selected Blort, or the Blort of the selected Zorp that
        sits on one; -1 for the vocal side. */
    int selectedBlortIndex() const noexcept;
    /** The Zorps of the kind on the current target. */
    int countEffectsOfKind (pk::drop::ZorpKind kind) const noexcept;
    int countBlortsOfKind (pk::drop::BlortKind kind) const noexcept;
    /** Where a new Blort of the kind goes on a phrase of length L. */
    static TimeSpan defaultBlortSpan (pk::drop::BlortKind kind, double phraseLength) noexcept;

    /** The longest history kept in each direction. */
    static constexpr int maxHistorySteps = 50;
    /** The handover interval of an open gesture. */
    static constexpr int gestureHandoverMs = 120;

private:
    bool commitEdit (const std::function<bool()>& edit);
    void pushUndo (EditSnapshot snapshot);
    /** Undo or redo: the newest step of `from` is applied and the present goes onto `to`. */
    bool restoreStep (std::deque<EditSnapshot>& from, std::deque<EditSnapshot>& to);
    /** Copies the document's Treatment and trims into `applied`, under the document lock. */
    void readBack();
    /** `working` and its trims take the applied ones. */
    void adoptApplied();
    /** An invalid selection becomes none, without a call of its own. */
    void dropInvalidSelection() noexcept;
    std::shared_ptr<const Plonkwerk::VocalData> currentVocal() const;
    double phraseLengthOf (double trimStart, double trimEnd) const;
    void changed();

    PlonkwerkAudioProcessor& processor;
    pk::drop::Treatment working;
    pk::drop::Treatment applied;
    double workingTrimStart = 0.0, workingTrimEnd = 0.0;
    double appliedTrimStart = 0.0, appliedTrimEnd = 0.0;
    bool rerenderOnFlush = true;
    bool treatmentDirty = false, trimsDirty = false;
    bool inGesture = false;
    bool gestureUndoPushed = false;
    EditSnapshot gestureStart;
    Selection selection;
    std::deque<EditSnapshot> undoStack, redoStack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropEditController)
};

} // namespace Plonkwerk::UI
