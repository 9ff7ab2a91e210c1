// The sample picker's look: its colours, its fonts and header text, its ink-outlined buttons
// painted and probed (plain, highlighted, pressed, disabled), and how it reaches a chooser window.

#include "PaintedImages.h"

#include "ui/look/ComicFonts.h"
#include "ui/look/ComicPalette.h"
#include "ui/picker/SamplePickerLook.h"

#include <gtest/gtest.h>

using namespace Plonkwerk::UI;

TEST (SamplePickerLook, SetsItsColours)
{
    SamplePickerLook look;
    // These two colours are written out as numbers, while the others are taken from ComicPalette.
    const juce::Colour ground (0xff3a1b56), track (0xffe0d6bc);
    const auto& paper = ComicPalette::paper;
    const auto& ink = ComicPalette::ink;
    const auto& yellow = ComicPalette::yellow;

    // One row for each colour id, so a failure names the part of the picker that is wrong. The
    // groups cover the plain widgets as well as the file browser's own ids, which are separate and
    // must be set too.
    const struct Row
    {
        const char* name;
        int id;
        juce::Colour colour;
    } rows[] = {
        { "window", juce::ResizableWindow::backgroundColourId, ground },
        { "alert window", juce::AlertWindow::backgroundColourId, ground },
        { "chooser title", juce::FileChooserDialogBox::titleTextColourId, yellow },
        { "label text", juce::Label::textColourId, yellow },
        { "list", juce::ListBox::backgroundColourId, paper },
        { "text box", juce::TextEditor::backgroundColourId, paper },
        { "combo box", juce::ComboBox::backgroundColourId, paper },
        { "menu", juce::PopupMenu::backgroundColourId, paper },
        { "list outline", juce::ListBox::outlineColourId, ink },
        { "text box outline", juce::TextEditor::outlineColourId, ink },
        { "combo outline", juce::ComboBox::outlineColourId, ink },
        { "combo text", juce::ComboBox::textColourId, ink },
        { "combo arrow", juce::ComboBox::arrowColourId, ink },
        { "text box text", juce::TextEditor::textColourId, ink },
        { "menu text", juce::PopupMenu::textColourId, ink },
        { "button text off", juce::TextButton::textColourOffId, ink },
        { "button text on", juce::TextButton::textColourOnId, ink },
        { "focused outline", juce::TextEditor::focusedOutlineColourId, ComicPalette::orange },
        { "text highlight", juce::TextEditor::highlightColourId, yellow },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, yellow },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, ink },
        { "file list text", juce::DirectoryContentsDisplayComponent::textColourId, ink },
        { "file list highlight", juce::DirectoryContentsDisplayComponent::highlightColourId, yellow },
        { "file list highlighted text", juce::DirectoryContentsDisplayComponent::highlightedTextColourId, ink },
        { "path box", juce::FileBrowserComponent::currentPathBoxBackgroundColourId, paper },
        { "path box text", juce::FileBrowserComponent::currentPathBoxTextColourId, ink },
        { "path box arrow", juce::FileBrowserComponent::currentPathBoxArrowColourId, ink },
        { "name box", juce::FileBrowserComponent::filenameBoxBackgroundColourId, paper },
        { "name box text", juce::FileBrowserComponent::filenameBoxTextColourId, ink },
        { "button", juce::TextButton::buttonColourId, yellow },
        { "scroll thumb", juce::ScrollBar::thumbColourId, ComicPalette::purple },
        { "scroll track", juce::ScrollBar::trackColourId, track },
    };

    for (const auto& row : rows)
    {
        // findColour gives a default colour for an id the look does not hold, so whether the id is
        // set is checked on its own as well as the value.
        EXPECT_TRUE (look.isColourSpecified (row.id)) << row.name;
        EXPECT_EQ (pktest::argbText (look.findColour (row.id)), pktest::argbText (row.colour)) << row.name;
    }
}

TEST (SamplePickerLook, FontsAndTheChooserHeader)
{
    SamplePickerLook look;
    juce::TextButton button;
    juce::ComboBox box;

    // The font is 0.62 of the button's height, at most 18. A height of 40 would give 24.8 and is
    // cut to 18; 29 gives 17.98, just under the limit; 20 gives 12.4.
    for (const int height : { 40, 29, 20, 10, 0 })
    {
        const auto font = look.getTextButtonFont (button, height);
        const float expected = juce::jmin ((float) height * 0.62f, 18.0f);
        EXPECT_EQ (font.getTypefaceName(), comicFont (18.0f).getTypefaceName()) << height;
        // Measured against a comicFont of the same size instead of the bare number, because
        // juce::Font does not accept a height of 0 and raises it to a small minimum.
        EXPECT_FLOAT_EQ (font.getHeight(), comicFont (expected).getHeight()) << height;
    }

    const auto combo = look.getComboBoxFont (box);
    EXPECT_FLOAT_EQ (combo.getHeight(), 15.0f);
    EXPECT_TRUE (combo.isBold());
    EXPECT_EQ (combo.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto menu = look.getPopupMenuFont();
    EXPECT_FLOAT_EQ (menu.getHeight(), 15.0f);
    EXPECT_FALSE (menu.isBold());
    EXPECT_FALSE (menu.isItalic());

    // Title and message become one text joined by a line break, with a separate font and colour
    // for each part.
    const auto header = look.createFileChooserHeaderText ("Choose a sample", "Pick one");
    EXPECT_EQ (header.getText(), "Choose a sample\nPick one");
    EXPECT_EQ (header.getJustification(), juce::Justification::centred);
    EXPECT_EQ (header.getWordWrap(), juce::AttributedString().getWordWrap());
    ASSERT_EQ (header.getNumAttributes(), 2);
    // "Choose a sample" has 15 characters, so the title's style ends before the line break.
    EXPECT_EQ (header.getAttribute (0).range, juce::Range<int> (0, 15));
    EXPECT_EQ (header.getAttribute (0).colour, ComicPalette::yellow);
    EXPECT_FLOAT_EQ (header.getAttribute (0).font.getHeight(), comicFont (26.0f).getHeight());
    EXPECT_EQ (header.getAttribute (0).font.getTypefaceName(), comicFont (26.0f).getTypefaceName());
    EXPECT_EQ (header.getAttribute (1).colour, ComicPalette::paper);
    EXPECT_FLOAT_EQ (header.getAttribute (1).font.getHeight(), 14.0f);
    EXPECT_FALSE (header.getAttribute (1).font.isBold());

    // An empty message must leave no trailing line break and no second style, or the header would
    // gain a blank line.
    const auto titleOnly = look.createFileChooserHeaderText ("Choose a sample", {});
    EXPECT_EQ (titleOnly.getText(), "Choose a sample");
    EXPECT_EQ (titleOnly.getNumAttributes(), 1);
}

namespace
{
// Draws the background alone, without the button's text, so a probe in the middle hits the face
// and not a letter. The state comes from the flags, but enabled or not is read from the button.
juce::Image paintButtonFace (SamplePickerLook& look, juce::TextButton& button, bool highlighted, bool down)
{
    return pktest::paintImage (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
        look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), highlighted, down);
    });
}
}

TEST (SamplePickerLook, ButtonsAreInkBoxesThatSinkOntoTheirShadowWhenPressed)
{
    SamplePickerLook look;
    juce::TextButton button ("OPEN");
    // The helper asks the button for its colour, so the button must use this look for the face to
    // come out yellow.
    button.setLookAndFeel (&look);
    button.setSize (100, 40);
    const auto& yellow = ComicPalette::yellow;
    const auto& ink = ComicPalette::ink;
    const auto clear = juce::Colours::transparentBlack;

    // Up: the face (1, 1, 95, 35), its shadow (4, 4, 95, 35).
    const auto up = paintButtonFace (look, button, false, false);
    pktest::keepForReview (up, "up");
    EXPECT_TRUE (pktest::pixelIs (up, 0, 20, clear, 0));
    EXPECT_TRUE (pktest::pixelIs (up, 2, 20, ink));     // the outline, 2.5 px inside the face
    EXPECT_TRUE (pktest::pixelIs (up, 50, 20, yellow)); // the face
    EXPECT_TRUE (pktest::pixelIs (up, 97, 20, ink));    // the shadow beyond the face
    EXPECT_TRUE (pktest::pixelIs (up, 99, 20, clear, 0));
    EXPECT_TRUE (pktest::pixelIs (up, 50, 38, ink));
    // Face and shadow together reach from 1 to 99 across and from 1 to 39 down, hence 98 x 38. The
    // clear pixels around them show that nothing is cut off at the button's edge.
    EXPECT_EQ (pktest::paintedBounds (up), juce::Rectangle<int> (1, 1, 98, 38));

    // Down: the face moves 2 px right and down, onto a shadow 1 px away.
    const auto down = paintButtonFace (look, button, false, true);
    pktest::keepForReview (down, "down");
    EXPECT_TRUE (pktest::pixelIs (down, 2, 20, clear, 0));
    EXPECT_TRUE (pktest::pixelIs (down, 4, 20, ink));
    EXPECT_TRUE (pktest::pixelIs (down, 50, 20, yellow));
    EXPECT_TRUE (pktest::pixelIs (down, 97, 20, ink));
    EXPECT_TRUE (pktest::pixelIs (down, 99, 20, clear, 0));
    // The face is now at (3, 3, 95, 35) and the shadow has stayed at (4, 4, 95, 35). Together they
    // run from 3 to 99 and from 3 to 39, hence 96 x 36.
    EXPECT_EQ (pktest::paintedBounds (down), juce::Rectangle<int> (3, 3, 96, 36));

    // Highlighted: the face brightened by 0.15.
    const auto lit = paintButtonFace (look, button, true, false);
    EXPECT_TRUE (pktest::pixelIs (lit, 50, 20, yellow.brighter (0.15f), 1));
    // Makes sure the highlight is a visible change; the check above alone would also pass if
    // brightening did nothing.
    EXPECT_TRUE (pktest::pixelIsNot (lit, 50, 20, yellow, 0));

    // Disabled: saturation 0.2 and alpha 0.6, highlight or not; the shadow shows through the face.
    button.setEnabled (false);
    // The face is see-through here and lies over the shadow, so the expected pixel is this colour
    // blended onto ink. The tolerance of 2 absorbs the rounding of that blend.
    const auto faded = yellow.withSaturation (0.2f).withAlpha (0.6f);
    for (const bool highlighted : { false, true })
    {
        const auto off = paintButtonFace (look, button, highlighted, false);
        EXPECT_TRUE (pktest::pixelIs (off, 50, 20, ink.overlaidWith (faded), 2)) << highlighted;
        EXPECT_TRUE (pktest::pixelIs (off, 2, 20, ink, 2)) << highlighted; // the outline stays ink
    }
    // The button only borrows the look, so it lets go of it before the look is destroyed.
    button.setLookAndFeel (nullptr);
}

TEST (SamplePickerLook, ButtonsTooSmallForAFaceDrawNothing)
{
    SamplePickerLook look;
    juce::TextButton button;
    // The face is 5 px smaller than the button each way, so size 5 leaves a width of 0 and smaller
    // sizes a negative one. Neither the face nor a stray shadow may be drawn then.
    for (const int size : { 5, 4, 1, 0 })
    {
        button.setSize (size, size);
        const auto image = paintButtonFace (look, button, false, false);
        EXPECT_TRUE (pktest::paintedBounds (image).isEmpty()) << size;
    }
}

TEST (SamplePickerLook, ReachesAChooserWindowInsideAnotherComponent)
{
    SamplePickerLook look;
    // The page gets a look of its own, so the test can tell a window that merely inherits from its
    // parent from one that was given the picker's look.
    juce::LookAndFeel_V4 pageLook;
    juce::Component page;
    page.setLookAndFeel (&pageLook);
    page.setSize (800, 600);

    juce::WildcardFileFilter filter ("*.wav", "*", "sounds");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        juce::File::getSpecialLocation (juce::File::tempDirectory), &filter, nullptr);
    // Passing the page as the last argument makes the dialog a child of it instead of a window on
    // the desktop. The white given here is the dialog's own background colour.
    juce::FileChooserDialogBox box ("Choose a sample: click a sound to hear it", {}, browser, false,
                                    juce::Colours::white, &page);
    box.setBounds (0, 0, 600, 500);
    ASSERT_EQ (box.getParentComponent(), &page);
    EXPECT_EQ (&box.getLookAndFeel(), &pageLook);

    // Headless the desktop holds no window, so nothing is found there.
    EXPECT_FALSE (applyLookToFileChoosers (look));
    EXPECT_EQ (&box.getLookAndFeel(), &pageLook);

    // The result is the number of chooser windows found. The browser inside needs no call of its
    // own, because a component without a look takes its parent's.
    EXPECT_EQ (applyLookToFileChoosersWithin (page, look), 1);
    EXPECT_EQ (&box.getLookAndFeel(), &look);
    EXPECT_EQ (&browser.getLookAndFeel(), &look);
    // A colour set on a component outranks the one in its look, so setting the look alone would
    // leave the white from the constructor; the window must really report the purple.
    EXPECT_EQ (box.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff3a1b56));
    EXPECT_TRUE (box.isOpaque());

    // The window paints its ground in the look's purple.
    juce::Image image (juce::Image::ARGB, 600, 500, true, juce::SoftwareImageType());
    {
        // The Graphics object ends with this block, so all drawing is finished before the pixels
        // are counted.
        juce::Graphics g (image);
        box.paintEntireComponent (g, false);
    }
    pktest::keepForReview (image, "chooser");
    // Most of the 600 x 500 image may be covered by the browser's lists and boxes, so only a fair
    // share of the 300000 pixels has to show the ground.
    EXPECT_GT (pktest::countPixels (image, image.getBounds(), juce::Colour (0xff3a1b56), 2), 10000);

    // A second call finds the same window and changes nothing more.
    EXPECT_EQ (applyLookToFileChoosersWithin (page, look), 1);
    EXPECT_EQ (&box.getLookAndFeel(), &look);

    // The page and the dialog let go of each other and of their looks before the locals are
    // destroyed, so nothing still points at a look that is gone.
    page.removeChildComponent (&box);
    box.setLookAndFeel (nullptr);
    page.setLookAndFeel (nullptr);
}
