#pragma once

#include "ui/closeup/CloseUpKnob.h"
#include "ui/closeup/CloseUpTexts.h"
#include "ui/edit/DropEditController.h"
#include "ui/look/ComicLook.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PlonkwerkAudioProcessor;

namespace Plonkwerk::UI
{

/** The band of the page that shows the selected block up close: a tilted ink header panel that
    names the block, says where it sits and carries its buttons, and a row of rotary knobs, one per
    parameter of the selected Zorp or Blort, each on a tilted white panel with its title and value.
    With nothing selected it shows the five macro knobs, bound to the processor's parameters; with
    the vocal selected, the vocal's trim and no knobs.

    The row never writes the drop itself: block knobs go through the DropEditController inside
    edit gestures (a drag is one gesture from press to release; wheel steps and resets gather into
    one gesture that ends 300 ms after the last of them), macro knobs through parameter
    attachments. The editor calls `refresh` whenever the drop or the selection may have changed.

    Message thread only. The controller and the processor outlive the row. */
class CloseUpRow : public juce::Component,
                   private juce::Timer,
                   public juce::AsyncUpdater
{
public:
    class Button;
    class TargetSwitch;

    /** One knob of the shown block: its spec, its slot (the Zorp's parameter index, or the Blort
        field's slot) and its slider. */
    struct KnobEntry
    {
        pk::drop::EffectParamSpec spec;
        int slot = 0;
        std::unique_ptr<CloseUpKnob> slider;
    };

    /** What the replace-sample dialog opens with, and what runs with the file the user chose.
        `onChosen` holds the row weakly and the sample path as it was when the dialog was built. */
    struct ReplaceSampleDialog
    {
        juce::String title;
        juce::File startFolder; // none: the dialog's own default
        juce::String filePatterns;
        juce::String oldPath;
        std::function<void (const juce::File&)> onChosen;
    };

    CloseUpRow (DropEditController& controller, PlonkwerkAudioProcessor& processor);
    ~CloseUpRow() override;

    /** Brings the row in line with the controller's selection and working copy: the same block
        keeps its sliders and only takes the values, another one gets new knobs on page 1. */
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Ends a knob change gesture 300 ms (on the row's clock) after its last change. */
    void timerCallback() override;
    /** Deletes the sliders that rebuilds retired. */
    void handleAsyncUpdate() override;

    /** The clock of the 300 ms gesture, in milliseconds (JUCE's high-resolution counter unless a
        test sets another). */
    void setClock (std::function<double()> newClock);

    //==============================================================================
    // Knobs and pages

    void rebuildKnobs();
    void addKnob (const pk::drop::EffectParamSpec& spec, int slot, double skewCentre);
    void updateKnobValues();
    void setPage (int newPage);
    void layoutKnobs();
    int pageCount() const noexcept;
    int lastPage() const noexcept;
    int knobsOnPage() const noexcept;
    /** The width of a knob column on the current page. */
    float columnWidth() const noexcept;
    int getPage() const noexcept { return page; }

    /** The value as the knob so described shows it ("80 Hz", "+2.5 dB", "L 50", "BUILD-UP" ...). */
    static juce::String knobValueText (const pk::drop::EffectParamSpec& spec, double value);
    /** The label up to its first " (", trimmed, in capitals. */
    static juce::String knobTitle (const juce::String& label);
    /** The row's look for a knob: rotary vertical drag, no text box, 5π/4 to 11π/4. */
    static void styleKnob (juce::Slider& slider);

    /** The gap between the knobs' columns, the widest column, the knobs a page. */
    static constexpr int knobColumnsLeft = 356, knobColumnGap = 12, maxColumnWidth = 200, knobsPerPage = 12;
    static constexpr int valueGestureMs = 300;
    static constexpr float switchedOffOpacity = 0.45f;

    //==============================================================================
    // Header texts and controls

    void updateHeader();
    bool isShownSampleMissing() const;
    /** The dialog for the shown sample Blort, or nothing when no Blort of the working copy is shown. */
    std::optional<ReplaceSampleDialog> makeReplaceSampleDialog();
    /** Opens the replace-sample dialog without blocking (a previous one is closed). */
    void replaceMissingSample();

    const juce::String& getTitleText() const noexcept { return title; }
    const juce::String& getSubtitleText() const noexcept { return subtitle; }
    const juce::String& getInfoText() const noexcept { return infoText; }
    const juce::String& getLaneText() const noexcept { return laneText; }

    //==============================================================================
    // What tests and the editor may look at

    Selection getShownSelection() const noexcept { return shownSelection; }
    int getShownBlockKind() const noexcept { return shownBlockKind; }
    bool isDragGestureOpen() const noexcept { return dragGestureOpen; }
    bool isValueGestureOpen() const noexcept { return valueGestureOpen; }
    bool isGestureTimerRunning() const noexcept { return isTimerRunning(); }
    const std::vector<KnobEntry>& getKnobs() const noexcept { return knobs; }
    const std::vector<std::unique_ptr<CloseUpKnob>>& getRetiredKnobs() const noexcept { return retiredKnobs; }
    juce::Slider& getMacroKnob (int index) const { return *macroKnobs.at ((size_t) index); }
    bool hasMacroAttachment (int index) const { return macroAttachments.at ((size_t) index) != nullptr; }
    Button& getEnabledButton() const noexcept { return *enabledButton; }
    Button& getDeleteButton() const noexcept { return *deleteButton; }
    Button& getReplaceButton() const noexcept { return *replaceButton; }
    Button& getPrevPageButton() const noexcept { return *prevPageButton; }
    Button& getNextPageButton() const noexcept { return *nextPageButton; }
    Button& getLaneButton() const noexcept { return *laneButton; }
    TargetSwitch& getTargetSwitch() const noexcept { return *targetSwitch; }

private:
    void refreshOnce();
    void knobDragStarted (CloseUpKnob& knob);
    void knobDragEnded (CloseUpKnob& knob);
    void knobValueChanged (CloseUpKnob& knob);
    KnobEntry* findKnob (const juce::Slider& slider) noexcept;
    /** Stops the timer and ends an open value gesture (the buttons' edits come after it). */
    void closePendingValueGesture();
    void closeOpenGestures();
    bool showsZorp() const noexcept;
    bool showsBlort() const noexcept;
    const pk::drop::EffectBlock* shownZorp() const noexcept;
    const pk::drop::SoundBlock* shownBlort() const noexcept;
    void createControls();
    void onEnabledClicked();
    void onDeleteClicked();
    void onLaneClicked();
    void onTargetClicked();
    void applyControlRules();
    static void sampleChosen (juce::Component::SafePointer<CloseUpRow> row, const juce::String& oldPath,
                              const juce::File& chosen);
    void paintHeader (juce::Graphics& g);
    void paintKnobPanel (juce::Graphics& g, int column, const juce::String& knobName, const juce::String& valueText);

    DropEditController& controller;
    PlonkwerkAudioProcessor& processor;
    ComicLook look;
    Selection shownSelection;
    int shownBlockKind = -1;
    bool knobsBuilt = false;
    bool dragGestureOpen = false;
    bool valueGestureOpen = false;
    int page = 0;
    juce::String title, subtitle, infoText, laneText;
    std::vector<KnobEntry> knobs;
    std::vector<std::unique_ptr<CloseUpKnob>> retiredKnobs;
    std::vector<std::unique_ptr<juce::Slider>> macroKnobs;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> macroAttachments;
    std::unique_ptr<Button> enabledButton, deleteButton, replaceButton, prevPageButton, nextPageButton, laneButton;
    std::unique_ptr<TargetSwitch> targetSwitch;
    std::unique_ptr<juce::FileChooser> sampleChooser;

    std::function<double()> clock;
    double valueGestureDeadlineMs = 0.0;
    bool refreshing = false, refreshRequested = false, destroying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseUpRow)
};

/** A button of the header panel: a flat face with a white shadow, an ink outline and comic
    lettering, coloured by its kind (0 ON/OFF, 1 DELETE, 2 REPLACE SAMPLE, 3 page buttons and
    MOVE). It never toggles itself. */
class CloseUpRow::Button : public juce::Button
{
public:
    Button (const juce::String& buttonText, int colourKind);

    int getColourKind() const noexcept { return colourKind; }

    /** Fill and text colour for the state. */
    struct Colours
    {
        juce::Colour fill, text;
    };
    Colours coloursFor (bool highlighted) const;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** The paint with the keyboard focus given (paintButton asks the component). */
    void paintFace (juce::Graphics& g, bool highlighted, bool down, bool focused);

private:
    int colourKind = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

/** The switch ON VOCAL / ON BLORTS of a Zorp: two halves, the active one lit (yellow on the
    vocal, orange on all Blorts), neither while the Zorp works on one Blort. A press remembers
    where it was, so the click knows which half was meant. Its toggle state (all Blorts) is set by
    the row only. */
class CloseUpRow::TargetSwitch : public juce::Button
{
public:
    TargetSwitch();

    /** Set while the shown Zorp works on one Blort; repaints on a change. */
    void setOneBlort (bool shouldBeOneBlort);
    bool isOneBlort() const noexcept { return oneBlort; }

    /** The x of the last press inside the switch, or -1; reading it forgets it. */
    float takeLastDownX() noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** The paint with the focus and the pointer's x (or -1 when it is elsewhere) given. */
    void paintFace (juce::Graphics& g, bool highlighted, bool focused, float pointerX);

private:
    bool oneBlort = false;
    float lastDownX = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetSwitch)
};

/** A comic panel turned by the angle (degrees, clockwise on screen) about its centre: a soft black
    shadow, an ink shadow, the fill, with the flag a teal dot screen, and a 6 px ink outline inside
    its edge. The rotation stays on the graphics context: the caller's saved state ends it, so what
    the caller draws next turns with the panel. An area or angle that is not finite draws nothing. */
void drawTiltedPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float angleDegrees, bool halftone);

} // namespace Plonkwerk::UI
