// The close-up row's block knobs: building them from the catalogue or the Blort table, their
// values, the drag gesture and the value gesture, and the pages and columns they stand in.

#include "ui/closeup/CloseUpRow.h"

#include <cmath>

namespace Plonkwerk::UI
{

namespace
{
/** The ids whose knobs move in whole steps. */
bool isWholeStepId (const juce::String& id)
{
    // A listed id gets a slider interval of 1 in addKnob; other ids get 0, which JUCE takes as
    // continuous.
    return id == "pattern" || id == "seed" || id == "bits" || id == "stretch" || id == "carrier_note" || id == "pitch_st";
}

/** The skew centre of a Blort knob: the filter's 1000 Hz and the fades' 1 s sit mid-travel. */
double blortSkewCentre (int slot)
{
    if (slot == 3)
        return 1000.0;
    if (slot == 6 || slot == 7)
        return 1.0;
    // Zero stands for no skew: addKnob then leaves the travel linear.
    return 0.0;
}
} // namespace

void CloseUpRow::styleKnob (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The knob turns from 1.25 pi to 2.75 pi, a sweep of 270 degrees with the gap at the bottom,
    // and stops at its ends instead of wrapping round.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setWantsKeyboardFocus (true);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

//==============================================================================
void CloseUpRow::rebuildKnobs()
{
    // Until this is set, refreshOnce rebuilds whatever the selection is, so the first refresh
    // can't mistake the initial state for an up-to-date one.
    knobsBuilt = true;
    // Gestures must end while the old knobs are still listed. Once a slider has left the list,
    // findKnob returns null for it and knobDragEnded would return without ending its gesture.
    closeOpenGestures();

    // A retired slider may be the one whose callback is running (its change came back through
    // the controller), so it is only hidden and detached here and deleted later.
    for (auto& knob : knobs)
    {
        knob.slider->setVisible (false);
        removeChildComponent (knob.slider.get());
        retiredKnobs.push_back (std::move (knob.slider));
    }
    // The entries hold null sliders after the moves, so the list is emptied before anything can
    // walk it again.
    knobs.clear();
    if (! retiredKnobs.empty())
        triggerAsyncUpdate();

    // Reset before the layout, since the old page may lie beyond the last page of the new block.
    page = 0;

    if (const auto* zorp = shownZorp())
    {
        const auto& entry = pk::drop::catalogueEntry (zorp->kind);
        // The second limit keeps the slot inside the block's fixed parameter array, whatever count
        // the catalogue gives.
        for (int i = 0; i < entry.paramCount && i < pk::drop::maxEffectParams; ++i)
            addKnob (entry.params[(size_t) i], i, 0.0);
    }
    else if (const auto* blort = shownBlort())
    {
        // A reese Blort has no stretch knob. The number of knobs added here must agree with
        // blortKnobCount, which refreshOnce compares with the list: a mismatch would rebuild the
        // knobs at every refresh.
        for (const auto& row : BlortKnobTable)
            if (! (row.slot == blortStretchSlot && blort->kind == pk::drop::BlortKind::reese))
                addKnob (row.spec, row.slot, blortSkewCentre (row.slot));
    }

    updateKnobValues();

    // Callbacks are attached after ranges and values are set, so nothing done while building can
    // reach knobValueChanged and open a gesture. They capture the slider itself, not its list
    // entry, because entries move when the list grows.
    for (auto& knob : knobs)
    {
        auto* slider = knob.slider.get();
        slider->onDragStart = [this, slider] { knobDragStarted (*slider); };
        slider->onDragEnd = [this, slider] { knobDragEnded (*slider); };
        slider->onValueChange = [this, slider] { knobValueChanged (*slider); };
    }

    layoutKnobs();
}

void CloseUpRow::addKnob (const pk::drop::EffectParamSpec& spec, int slot, double skewCentre)
{
    auto slider = std::make_unique<CloseUpKnob>();
    styleKnob (*slider);
    slider->setLookAndFeel (&look);

    const juce::String id (spec.id != nullptr ? spec.id : "");
    const juce::String label = spec.label != nullptr ? juce::String::fromUTF8 (spec.label) : juce::String();
    const double minimum = spec.minValue;
    // JUCE needs a range with some width, so an empty or reversed one is widened: 0 to 0 becomes 0
    // to 1.
    const double maximum = spec.maxValue > spec.minValue ? (double) spec.maxValue : minimum + 1.0;
    slider->setRange (minimum, maximum, isWholeStepId (id) ? 1.0 : 0.0);

    // The centre must lie strictly inside the range for the skew to be defined. On a range of 0 to
    // 4, a centre of 1 gives log 0.5 / log 0.25, a skew factor of 0.5.
    if (skewCentre > 0.0 && skewCentre > minimum && skewCentre < maximum)
        slider->setSkewFactorFromMidPoint (skewCentre);

    // The reset modifier must stay the one CloseUpKnob::mouseDown tests, or an Alt-click reset
    // would pass for a pointer drag.
    slider->setDoubleClickReturnValue (true, spec.defaultValue, juce::ModifierKeys::altModifier);
    slider->setTitle (knobTitle (label));
    slider->setTooltip (label);
    slider->setComponentID ("closeUp_" + id);
    addAndMakeVisible (*slider);

    knobs.push_back ({ spec, slot, std::move (slider) });
}

// Copies the shown block into the existing sliders. The values are set without notification;
// otherwise each refresh would come back through knobValueChanged as a new edit.
void CloseUpRow::updateKnobValues()
{
    bool enabled = true;

    if (const auto* zorp = shownZorp())
    {
        enabled = zorp->enabled;
        targetSwitch->setToggleState (zorp->target == pk::drop::ZorpTarget::blorts, juce::dontSendNotification);
        targetSwitch->setOneBlort (zorp->target == pk::drop::ZorpTarget::blort);
        for (auto& knob : knobs)
            knob.slider->setValue (knob.slot >= 0 && knob.slot < pk::drop::maxEffectParams ? zorp->params[(size_t) knob.slot] : 0.0f,
                                   juce::dontSendNotification);
    }
    else if (const auto* blort = shownBlort())
    {
        enabled = blort->enabled;
        for (auto& knob : knobs)
            knob.slider->setValue (blortSlotValue (*blort, knob.slot), juce::dontSendNotification);
    }

    enabledButton->setToggleState (enabled, juce::dontSendNotification);
    enabledButton->setButtonText (enabled ? "ON" : "OFF");

    // A switched-off block's knobs are merely dimmed; setAlpha leaves them usable.
    for (auto& knob : knobs)
        knob.slider->setAlpha (enabled ? 1.0f : switchedOffOpacity);
}

//==============================================================================
CloseUpRow::KnobEntry* CloseUpRow::findKnob (const juce::Slider& slider) noexcept
{
    // A retired slider isn't found, which is how the three callbacks below ignore notices that
    // arrive after a rebuild.
    for (auto& knob : knobs)
        if (knob.slider.get() == &slider)
            return &knob;
    return nullptr;
}

void CloseUpRow::knobDragStarted (CloseUpKnob& knob)
{
    if (findKnob (knob) == nullptr || ! knob.isPointerDrag())
        return;

    // A wheel step may have left its gesture waiting for the timer. It is ended first so that two
    // gestures don't overlap.
    closePendingValueGesture();
    dragGestureOpen = true;
    controller.beginGesture();
}

void CloseUpRow::knobDragEnded (CloseUpKnob& knob)
{
    // The test still passes on release because CloseUpKnob::mouseUp clears its pressed flag after
    // the base class has sent this notice.
    if (findKnob (knob) == nullptr || ! knob.isPointerDrag())
        return;

    if (dragGestureOpen)
    {
        dragGestureOpen = false;
        controller.endGesture();
    }
}

void CloseUpRow::knobValueChanged (CloseUpKnob& knob)
{
    const auto* entry = findKnob (knob);
    if (entry == nullptr)
        return;

    // During a drag the open drag gesture covers the change. Otherwise the first change opens a
    // value gesture and later ones join it until it times out.
    if (! dragGestureOpen && ! valueGestureOpen)
    {
        valueGestureOpen = true;
        controller.beginGesture();
    }

    // Value and slot are copied before the controller is called: its change notice can lead to a
    // rebuild, which destroys the entry.
    const double value = knob.getValue();
    const int slot = entry->slot;

    if (showsZorp())
    {
        if (std::isfinite (value))
            controller.setEffectParam (shownSelection.index, slot, (float) value);
    }
    else if (showsBlort())
    {
        controller.setBlortParam (shownSelection.index, slot, (float) value);
    }

    repaint();

    // Checked again because a rebuild during the controller call may have closed the gesture. Each
    // change moves the deadline: with 300 ms, changes at 1000 and 1200 end the gesture at 1500,
    // not 1300.
    if (valueGestureOpen)
    {
        const double now = clock();
        valueGestureDeadlineMs = (std::isfinite (now) ? now : 0.0) + valueGestureMs;
        startTimer (valueGestureMs);
    }
}

//==============================================================================
int CloseUpRow::pageCount() const noexcept
{
    // Rounds up, with at least one page for an empty list. If a page held six knobs, seven knobs
    // would give (7 + 5) / 6 = 2 pages.
    return std::max (1, ((int) knobs.size() + knobsPerPage - 1) / knobsPerPage);
}

int CloseUpRow::lastPage() const noexcept
{
    const int count = pageCount();
    return count < 2 ? 0 : count - 1;
}

int CloseUpRow::knobsOnPage() const noexcept
{
    // The macro knobs aren't paged: all of them stand in one row.
    if (shownSelection.kind == selectionNone)
        return (int) macroKnobs.size();
    return juce::jlimit (0, knobsPerPage, (int) knobs.size() - knobsPerPage * page);
}

void CloseUpRow::setPage (int newPage)
{
    const int target = newPage < 0 ? 0 : std::min (newPage, lastPage());
    if (target == page)
        return;

    // The page changes first because layoutKnobs reads it to choose which sliders to show.
    page = target;
    layoutKnobs();
    updateHeader();
    repaint();
}

float CloseUpRow::columnWidth() const noexcept
{
    const int n = knobsOnPage();
    const float width = getWidth() < 1 ? 1640.0f : (float) getWidth();
    const float d = (width - 372.0f - (float) (knobColumnGap * std::max (n - 1, 0))) / (float) std::max (n, 1);
    return std::min (d, (float) maxColumnWidth);
}

void CloseUpRow::layoutKnobs()
{
    // Everything is hidden first, so knobs of other pages, or of the other set, don't stay
    // visible.
    for (auto& slider : macroKnobs)
        slider->setVisible (false);
    for (auto& knob : knobs)
        knob.slider->setVisible (false);

    const int n = knobsOnPage();
    const float d = columnWidth();

    for (int i = 0; i < n; ++i)
    {
        juce::Slider* slider = shownSelection.kind == selectionNone ? macroKnobs[(size_t) i].get()
                                                                    : knobs[(size_t) (knobsPerPage * page + i)].slider.get();
        // Half the column less 43, half the slider's 86, centres the knob: in a column 100 wide it
        // starts 7 from the left.
        const float left = (float) knobColumnsLeft + (d + (float) knobColumnGap) * (float) i + d / 2.0f - 43.0f;
        slider->setBounds (juce::roundToInt (left), 15, 86, 86);
        slider->setVisible (true);
    }
}

} // namespace Plonkwerk::UI
