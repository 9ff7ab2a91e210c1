// The close-up row's life: construction with the macro knobs and their parameter attachments,
// refresh, the 300 ms value gesture, the deferred deletion of retired sliders, and teardown.

#include "ui/closeup/CloseUpRow.h"

#include "processor/PluginProcessor.h"

namespace Plonkwerk::UI
{

// The controls are created first because the closing refresh sets the state of the buttons and the
// target switch.
CloseUpRow::CloseUpRow (DropEditController& editController, PlonkwerkAudioProcessor& audioProcessor)
    : controller (editController),
      processor (audioProcessor),
      clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    setTitle ("Close-up");
    createControls();

    for (const auto& macro : MacroTable)
    {
        auto slider = std::make_unique<juce::Slider>();
        styleKnob (*slider);
        slider->setLookAndFeel (&look);
        slider->setComponentID (macro.id);
        slider->setTitle (macro.title);
        slider->setTooltip (macro.description);
        slider->setDescription (macro.description);
        slider->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
        // The attachment carries the value to the parameter; the repaint is needed because paint
        // draws the value as text on the row itself.
        slider->onValueChange = [this] { repaint(); };
        addAndMakeVisible (*slider);

        std::unique_ptr<juce::SliderParameterAttachment> attachment;
        if (auto* parameter = processor.parameters.getParameter (macro.id))
            attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *slider, processor.parameters.undoManager);

        macroKnobs.push_back (std::move (slider));
        // Added even when null, for a parameter that wasn't found, so that attachments and knobs
        // keep matching indices.
        macroAttachments.push_back (std::move (attachment));
    }

    // The controls were created before the knobs but stand above them.
    for (juce::Component* control : { (juce::Component*) enabledButton.get(), (juce::Component*) deleteButton.get(),
                                      (juce::Component*) replaceButton.get(), (juce::Component*) prevPageButton.get(),
                                      (juce::Component*) nextPageButton.get(), (juce::Component*) laneButton.get(),
                                      (juce::Component*) targetSwitch.get() })
        addChildComponent (control);

    refresh();
}

CloseUpRow::~CloseUpRow()
{
    // Set before the gestures are closed: ending one can call refresh, which must not rebuild
    // knobs during teardown.
    destroying = true;
    cancelPendingUpdate();
    stopTimer();
    closeOpenGestures();
    sampleChooser.reset();
    // Each attachment refers to its slider and detaches from it when destroyed, so the attachments
    // go before the macro knobs.
    macroAttachments.clear();

    // The sliders let go of the row's look before they are deleted, so none still refers to it
    // when that member is destroyed.
    for (auto& knob : knobs)
        knob.slider->setLookAndFeel (nullptr);
    knobs.clear();
    for (auto& slider : retiredKnobs)
        slider->setLookAndFeel (nullptr);
    retiredKnobs.clear();
    for (auto& slider : macroKnobs)
        slider->setLookAndFeel (nullptr);
    macroKnobs.clear();
}

void CloseUpRow::setClock (std::function<double()> newClock)
{
    // An empty function is ignored and the old clock stays, since calling an empty std::function
    // throws.
    if (newClock != nullptr)
        clock = std::move (newClock);
}

//==============================================================================
void CloseUpRow::refresh()
{
    // The controller's change notices may come back here while the row itself ends a gesture
    // (an end reads the document back); such a call is taken up once the current one is done.
    if (destroying)
        return;
    if (refreshing)
    {
        refreshRequested = true;
        return;
    }

    const juce::ScopedValueSetter<bool> guard (refreshing, true);
    do
    {
        // Cleared before the pass, not after it, so a request made during refreshOnce survives and
        // causes another round.
        refreshRequested = false;
        refreshOnce();
    } while (refreshRequested);
}

void CloseUpRow::refreshOnce()
{
    const auto& working = controller.getWorking();

    for (size_t i = 0; i < macroKnobs.size() && i < working.macros.size(); ++i)
    {
        const float stored = working.macros[i];
        // Replaces the reset value of 0 from the constructor: a double-click on a macro knob now
        // returns to the value stored in the drop.
        macroKnobs[i]->setDoubleClickReturnValue (true, std::isfinite (stored) ? (double) stored : 0.0,
                                                  juce::ModifierKeys::altModifier);
    }

    const auto selection = controller.getSelection();
    // Stays -1 when no block is selected or the index is stale; showsZorp and showsBlort read that
    // as nothing to show.
    int blockKind = -1;
    int expectedCount = 0;

    if (selection.isZorp() && selection.index >= 0 && selection.index < (int) working.effects.size())
    {
        // Kinds above the last are held to it, so the catalogue is asked for a kind it has. If
        // there were 12 kinds, a stored 15 would become 11.
        blockKind = std::min ((int) working.effects[(size_t) selection.index].kind, pk::drop::numZorpKinds - 1);
        expectedCount = pk::drop::catalogueEntry (blockKind).paramCount;
    }
    else if (selection.isBlort() && selection.index >= 0 && selection.index < (int) working.sounds.size())
    {
        const auto kind = working.sounds[(size_t) selection.index].kind;
        blockKind = (int) kind;
        expectedCount = blortKnobCount (kind);
    }

    // The same block with the same knobs only gets new values. Rebuilding here would take the
    // slider from under the pointer and end the drag whose own change caused this refresh.
    if (knobsBuilt && selection == shownSelection && blockKind == shownBlockKind && expectedCount == (int) knobs.size())
    {
        updateKnobValues();
    }
    else
    {
        // Stored before the rebuild, because rebuildKnobs finds its block through shownZorp and
        // shownBlort, which read these two fields.
        shownSelection = selection;
        shownBlockKind = blockKind;
        rebuildKnobs();
    }

    updateHeader();
    repaint();
}

void CloseUpRow::resized()
{
    // The header controls have fixed places that paintHeader's text boxes are fitted around, so
    // move both together. The knob columns alone follow the row's width.
    enabledButton->setBounds (20, 113, 70, 32);
    deleteButton->setBounds (98, 113, 100, 32);
    replaceButton->setBounds (204, 113, 124, 32);
    prevPageButton->setBounds (224, 19, 36, 32);
    nextPageButton->setBounds (292, 19, 36, 32);
    laneButton->setBounds (180, 79, 112, 30);
    targetSwitch->setBounds (20, 79, 308, 30);
    layoutKnobs();
}

//==============================================================================
void CloseUpRow::timerCallback()
{
    // Driven by a test or fired by JUCE: the gesture ends only once its quiet time has passed on
    // the row's clock; before that the timer waits for the rest.
    const double now = clock();
    if (valueGestureOpen && std::isfinite (now) && now < valueGestureDeadlineMs)
    {
        // Rounded up and at least 1 ms, so the timer doesn't fire early again: 0.6 ms left becomes
        // 1. A clock that isn't finite skips the wait and ends the gesture now.
        startTimer (std::max (1, (int) std::ceil (valueGestureDeadlineMs - now)));
        return;
    }

    stopTimer();
    if (valueGestureOpen)
    {
        // The flag drops before the controller is called, so a call coming back from endGesture
        // can't end the same gesture twice.
        valueGestureOpen = false;
        controller.endGesture();
    }
}

void CloseUpRow::handleAsyncUpdate()
{
    // Runs later from the message loop, when the slider callback that led to the rebuild has
    // returned and its slider can be deleted.
    for (auto& slider : retiredKnobs)
        slider->setLookAndFeel (nullptr);
    retiredKnobs.clear();
}

void CloseUpRow::closePendingValueGesture()
{
    // Ends the value gesture without waiting for its deadline; the timer stops even when no
    // gesture is open.
    stopTimer();
    if (valueGestureOpen)
    {
        valueGestureOpen = false;
        controller.endGesture();
    }
}

void CloseUpRow::closeOpenGestures()
{
    // Leaves neither kind of gesture open, which both the rebuild and the destructor need before
    // sliders go away.
    closePendingValueGesture();
    if (dragGestureOpen)
    {
        dragGestureOpen = false;
        controller.endGesture();
    }
}

//==============================================================================
bool CloseUpRow::showsZorp() const noexcept
{
    return shownSelection.isZorp() && shownBlockKind >= 0;
}

bool CloseUpRow::showsBlort() const noexcept
{
    return shownSelection.isBlort() && shownBlockKind >= 0;
}

const pk::drop::EffectBlock* CloseUpRow::shownZorp() const noexcept
{
    // The index is checked against the current list, which may have shrunk since the last refresh.
    // The result points into the working drop, so fetch it again after an edit instead of keeping
    // it.
    const auto& effects = controller.getWorking().effects;
    if (showsZorp() && shownSelection.index >= 0 && shownSelection.index < (int) effects.size())
        return &effects[(size_t) shownSelection.index];
    return nullptr;
}

const pk::drop::SoundBlock* CloseUpRow::shownBlort() const noexcept
{
    const auto& sounds = controller.getWorking().sounds;
    if (showsBlort() && shownSelection.index >= 0 && shownSelection.index < (int) sounds.size())
        return &sounds[(size_t) shownSelection.index];
    return nullptr;
}

} // namespace Plonkwerk::UI
