#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** The look of the sample picker's window: a dark purple ground, paper lists and boxes with ink
    text, yellow titles and highlights, comic fonts, and ink-outlined yellow buttons that sink
    onto their shadow when pressed. It has no data of its own; the editor owns one. */
class SamplePickerLook : public juce::LookAndFeel_V4
{
public:
    SamplePickerLook();

    // Button
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    // FileBrowserComponent
    juce::AttributedString createFileChooserHeaderText (const juce::String& title,
                                                        const juce::String& instructions) override;

    // ComboBox
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    // PopupMenu
    juce::Font getPopupMenuFont() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePickerLook)
};

/** Gives the look to one chooser window: its look-and-feel when it has another, its background
    colour (opaque when that colour is), a repaint, the look change told to it and its children,
    and its content laid out again. */
void applyLookToFileChooser (juce::FileChooserDialogBox& box, juce::LookAndFeel& look);

/** applyLookToFileChooser for every chooser window at or inside `root`; returns how many. */
int applyLookToFileChoosersWithin (juce::Component& root, juce::LookAndFeel& look);

/** applyLookToFileChooser for every chooser window on the desktop, or inside a window on the
    desktop (a chooser with a parent component lives inside its parent's window). True when at
    least one was found; headless there is none. Message thread. */
bool applyLookToFileChoosers (juce::LookAndFeel& look);

} // namespace Plonkwerk::UI
