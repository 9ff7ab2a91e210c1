/*
 * Colours and draws the file chooser in the comic style, and pushes that style onto chooser
 * windows that are already open. The constructor fills the colour table that JUCE's stock drawing
 * reads, while the overrides replace the button faces, the fonts and the header text. The free
 * functions search from the desktop down through child components and restyle the choosers they
 * find. They take a plain LookAndFeel, so they depend on its colour table and not on this class.
 */
#include "ui/picker/SamplePickerLook.h"

#include "ui/look/ComicDrawing.h"
#include "ui/look/ComicFonts.h"
#include "ui/look/ComicPalette.h"

namespace Plonkwerk::UI
{

SamplePickerLook::SamplePickerLook()
{
    const auto ground = ComicPalette::purple.darker (0.55f); // 0xff3a1b56
    const auto& paper = ComicPalette::paper;
    const auto& ink = ComicPalette::ink;
    const auto& yellow = ComicPalette::yellow;

    setColour (juce::ResizableWindow::backgroundColourId, ground);
    setColour (juce::AlertWindow::backgroundColourId, ground);
    setColour (juce::FileChooserDialogBox::titleTextColourId, yellow);
    setColour (juce::Label::textColourId, yellow);

    // One loop for the paper surfaces and one for the ink lines and text keep the two groups in
    // step; an id added to a group needs no further call.
    for (const int id : std::initializer_list<int> { juce::ListBox::backgroundColourId, juce::TextEditor::backgroundColourId,
                                                     juce::ComboBox::backgroundColourId, juce::PopupMenu::backgroundColourId })
        setColour (id, paper);

    for (const int id : std::initializer_list<int> { juce::ListBox::outlineColourId, juce::TextEditor::outlineColourId, juce::ComboBox::outlineColourId,
                                                     juce::ComboBox::textColourId, juce::ComboBox::arrowColourId, juce::TextEditor::textColourId,
                                                     juce::PopupMenu::textColourId, juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        setColour (id, ink);

    setColour (juce::TextEditor::focusedOutlineColourId, ComicPalette::orange);
    setColour (juce::TextEditor::highlightColourId, yellow);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, yellow);
    setColour (juce::PopupMenu::highlightedTextColourId, ink);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, ink);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, yellow);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, ink);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, paper);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, ink);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, ink);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, paper);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, ink);
    setColour (juce::TextButton::buttonColourId, yellow);
    setColour (juce::ScrollBar::thumbColourId, ComicPalette::purple);
    setColour (juce::ScrollBar::trackColourId, paper.darker (0.08f)); // 0xffe0d6bc
}

void SamplePickerLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The face is 5 px smaller than the button: 1 px of margin and 3 px of shadow, or, pressed,
    // moved 2 px right and down onto its shadow.
    const float offset = shouldDrawButtonAsDown ? 3.0f : 1.0f;
    // Width 100 leaves 98 inside and a face of 95; width 4 leaves 2 inside, and the shadow's share
    // shrinks to 2, so the face is 0 and not negative.
    const auto faceSize = [] (int size) {
        const int inside = juce::jmax (0, size - 2);
        return inside - juce::jmin (3, inside);
    };

    auto colour = backgroundColour;
    // Disabled is tested first, so a disabled button under the pointer stays faded and doesn't
    // brighten.
    if (! button.isEnabled())
        colour = colour.withSaturation (0.2f).withAlpha (0.6f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.15f);

    // Both states end at the same pixel: for width 100, 1 + 95 + 3 = 99 at rest and 3 + 95 + 1 =
    // 99 when pressed. The button therefore appears to sink without growing past its bounds.
    const juce::Point<float> shadow = shouldDrawButtonAsDown ? juce::Point<float> (1.0f, 1.0f) : juce::Point<float> (3.0f, 3.0f);
    drawInkBox (g, { offset, offset, (float) faceSize (button.getWidth()), (float) faceSize (button.getHeight()) }, colour,
                0.0f, 2.5f, shadow);
}

juce::Font SamplePickerLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A 24 px button gets 14.88; from about 29 px upwards the cap of 18 applies.
    return comicFont (juce::jmin ((float) buttonHeight * 0.62f, 18.0f));
}

juce::AttributedString SamplePickerLook::createFileChooserHeaderText (const juce::String& title,
                                                                      const juce::String& instructions)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (title, comicFont (26.0f), ComicPalette::yellow);
    // The line break belongs to the instructions, so a title alone stays centred without an empty
    // line below it.
    if (instructions.isNotEmpty())
        text.append ("\n" + instructions, juce::Font (14.0f), ComicPalette::paper);
    return text;
}

juce::Font SamplePickerLook::getComboBoxFont (juce::ComboBox&)
{
    return { 15.0f, juce::Font::bold };
}

juce::Font SamplePickerLook::getPopupMenuFont()
{
    return { 15.0f, juce::Font::plain };
}

//==============================================================================
void applyLookToFileChooser (juce::FileChooserDialogBox& box, juce::LookAndFeel& look)
{
    // The box does not take ownership, so the look must outlive its use by the box.
    if (&box.getLookAndFeel() != &look)
        box.setLookAndFeel (&look);

    // A colour set on a component wins over its look-and-feel, so a background the box already
    // carries would hide the new one unless it is overwritten here.
    const auto background = look.findColour (juce::ResizableWindow::backgroundColourId);
    box.setColour (juce::ResizableWindow::backgroundColourId, background);
    // A translucent background leaves the opaque flag as it was.
    if (background.isOpaque())
        box.setOpaque (true);

    box.repaint();
    // Sent even when the look was already set, so that children refresh after a change of its
    // colours too.
    box.sendLookAndFeelChange();

    // The window keeps its size, so JUCE would not lay the content out again by itself, though new
    // fonts can change the space its parts need.
    if (auto* content = box.getContentComponent())
        content->resized();
}

int applyLookToFileChoosersWithin (juce::Component& root, juce::LookAndFeel& look)
{
    // The search ends at a chooser and does not descend into it, so a chooser counts once.
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (&root))
    {
        applyLookToFileChooser (*box, look);
        return 1;
    }

    // A root without choosers gives 0; one with two in separate branches gives 2.
    int found = 0;
    for (auto* child : root.getChildren())
        found += applyLookToFileChoosersWithin (*child, look);
    return found;
}

bool applyLookToFileChoosers (juce::LookAndFeel& look)
{
    auto& desktop = juce::Desktop::getInstance();
    int found = 0;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            found += applyLookToFileChoosersWithin (*window, look);
    return found > 0;
}

} // namespace Plonkwerk::UI
