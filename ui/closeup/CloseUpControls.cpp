// The controls of the close-up row's header panel: ON/OFF, DELETE, REPLACE SAMPLE, the page
// buttons, MOVE and the target switch; their click handlers, the rules that show them and the
// replace-sample dialog.

#include "ui/closeup/CloseUpRow.h"

#include "processor/PlatformPaths.h"
#include "processor/PluginProcessor.h"
#include "ui/look/ComicDrawing.h"

namespace Plonkwerk::UI
{

namespace
{
juce::String fromUtf8 (const char* text)
{
    // Some labels contain UTF-8 bytes, which juce::String's constructor for plain char pointers
    // does not accept.
    return juce::String::fromUTF8 (text);
}

// `kind` picks the colours in coloursFor and the largest font size in paintFace.
std::unique_ptr<CloseUpRow::Button> makeButton (const char* text, int kind, const char* id, const char* tooltip)
{
    auto button = std::make_unique<CloseUpRow::Button> (fromUtf8 (text), kind);
    button->setComponentID (id);
    button->setTooltip (fromUtf8 (tooltip));
    return button;
}
} // namespace

// Has to run before applyControlRules, which uses the buttons without a null check. The handlers
// capture `this`, so the buttons must not outlive the row.
void CloseUpRow::createControls()
{
    enabledButton = makeButton ("ON", 0, "blockEnabled", "Switch this block on or off");
    deleteButton = makeButton ("DELETE", 1, "blockDelete", "Remove this block from the drop");
    replaceButton = makeButton ("REPLACE SAMPLE", 2, "replaceSample", "The sample file is missing: choose a file to use instead");
    prevPageButton = makeButton ("<", 3, "pagePrev", "Previous knobs");
    nextPageButton = makeButton (">", 3, "pageNext", "More knobs");
    laneButton = makeButton ("MOVE", 3, "blortLane", "Move this Blort between the BLORTS lane above the vocal and the UNDER lane");
    targetSwitch = std::make_unique<TargetSwitch>();
    targetSwitch->setComponentID ("zorpTarget");

    enabledButton->onClick = [this] { onEnabledClicked(); };
    deleteButton->onClick = [this] { onDeleteClicked(); };
    replaceButton->onClick = [this] { replaceMissingSample(); };
    // No range check here: applyControlRules disables the page buttons at the first and last page.
    prevPageButton->onClick = [this] { setPage (page - 1); };
    nextPageButton->onClick = [this] { setPage (page + 1); };
    laneButton->onClick = [this] { onLaneClicked(); };
    targetSwitch->onClick = [this] { onTargetClicked(); };
}

//==============================================================================
void CloseUpRow::onEnabledClicked()
{
    closePendingValueGesture();
    // The button does not toggle itself when clicked, so its state is still the one from before
    // the click and the opposite is what the user wants.
    controller.setBlockEnabled (shownSelection, ! enabledButton->getToggleState());
    refresh();
}

void CloseUpRow::onDeleteClicked()
{
    closePendingValueGesture();
    // removeSelected() works on the controller's own selection, so that is first set to the block
    // this row shows.
    controller.select (shownSelection);
    controller.removeSelected();
    refresh();
}

void CloseUpRow::onLaneClicked()
{
    closePendingValueGesture();
    if (! shownSelection.isBlort())
        return;

    const auto& sounds = controller.getWorking().sounds;
    const int index = shownSelection.index;
    if (index < 0 || index >= (int) sounds.size())
        return;

    // The new lane is worked out from the document and not from the button's text, so a label that
    // is out of date cannot send the Blort the wrong way.
    const auto lane = sounds[(size_t) index].lane == pk::drop::BlortLane::over ? pk::drop::BlortLane::under : pk::drop::BlortLane::over;
    controller.setBlortLane (index, lane);
    refresh();
}

void CloseUpRow::onTargetClicked()
{
    closePendingValueGesture();
    // Read before the early return below, because reading also clears it; a position left behind
    // could decide a later click.
    const float x = targetSwitch->takeLastDownX();

    pk::drop::ZorpTarget wanted;
    // A mouse click picks the half it hit: at width 200, x = 100 or more means blorts and less
    // means vocal, so clicking the active half changes nothing. A click without a mouse position,
    // as from the keyboard, swaps the target instead.
    if (x >= 0.0f)
        wanted = x >= (float) targetSwitch->getWidth() / 2.0f ? pk::drop::ZorpTarget::blorts : pk::drop::ZorpTarget::vocal;
    else
        wanted = targetSwitch->getToggleState() ? pk::drop::ZorpTarget::vocal : pk::drop::ZorpTarget::blorts;

    if (! shownSelection.isZorp())
        return;

    controller.setEffectTarget (shownSelection.index, wanted);
    refresh();
}

//==============================================================================
bool CloseUpRow::isShownSampleMissing() const
{
    if (! shownSelection.isBlort())
        return false;

    const auto& sounds = controller.getWorking().sounds;
    if (shownSelection.index < 0 || shownSelection.index >= (int) sounds.size())
        return false;

    const auto& blort = sounds[(size_t) shownSelection.index];
    // Only a sample Blort that names a file can miss one.
    if (blort.kind != pk::drop::BlortKind::sample || blort.samplePath.empty())
        return false;

    // `false` means that case is not ignored: the path must match the listed one exactly.
    return processor.getMissingSamples().contains (juce::String::fromUTF8 (blort.samplePath.c_str()), false);
}

void CloseUpRow::applyControlRules()
{
    // A selection alone is not enough; a negative shownBlockKind hides the block's controls as
    // well.
    const bool blockShown = (shownSelection.isZorp() || shownSelection.isBlort()) && shownBlockKind >= 0;
    const bool zorpShown = blockShown && shownSelection.isZorp();
    const bool blortShown = blockShown && shownSelection.isBlort();

    enabledButton->setVisible (blockShown);
    deleteButton->setVisible (blockShown);
    targetSwitch->setVisible (zorpShown);
    laneButton->setVisible (blortShown);
    // isShownSampleMissing makes its own checks of the selection, so blockShown is not needed
    // here.
    replaceButton->setVisible (isShownSampleMissing());

    const bool paged = blockShown && pageCount() > 1;
    prevPageButton->setVisible (paged);
    nextPageButton->setVisible (paged);
    // At either end the button stays visible but disabled, so the pair keeps its place; coloursFor
    // dims it.
    prevPageButton->setEnabled (page > 0);
    nextPageButton->setEnabled (page < lastPage());

    // Label and tooltip describe the move a click would make, not the lane the Blort is in, and so
    // must agree with onLaneClicked.
    if (const auto* blort = shownBlort())
    {
        if (blort->lane == pk::drop::BlortLane::over)
        {
            laneButton->setButtonText (fromUtf8 ("MOVE \xe2\x86\x93"));
            laneButton->setTooltip ("Move this Blort to the UNDER lane, under the vocal");
        }
        else
        {
            laneButton->setButtonText (fromUtf8 ("MOVE \xe2\x86\x91"));
            laneButton->setTooltip ("Move this Blort to the BLORTS lane, above the vocal");
        }
    }
}

//==============================================================================
std::optional<CloseUpRow::ReplaceSampleDialog> CloseUpRow::makeReplaceSampleDialog()
{
    // Only describes the dialog and opens nothing. An empty result means that the selection is no
    // Blort or its index is outside the document.
    if (! shownSelection.isBlort())
        return std::nullopt;

    const auto& sounds = controller.getWorking().sounds;
    if (shownSelection.index < 0 || shownSelection.index >= (int) sounds.size())
        return std::nullopt;

    ReplaceSampleDialog dialog;
    dialog.title = "Replace the missing sample";
    dialog.oldPath = juce::String::fromUTF8 (sounds[(size_t) shownSelection.index].samplePath.c_str());

    // The folder that held the sample when it is still there, else the Music folder (which has
    // fallbacks of its own); a relative path names no folder.
    if (Plonkwerk::isAbsolutePath (dialog.oldPath) && juce::File (dialog.oldPath).getParentDirectory().isDirectory())
        dialog.startFolder = juce::File (dialog.oldPath).getParentDirectory();
    else
        dialog.startFolder = Plonkwerk::musicFolder();

    dialog.filePatterns = processor.formatManager.getWildcardForAllFormats();
    // The dialog may outlive the row, so the callback holds a SafePointer, which turns null when
    // the row is deleted. It also keeps the old path by value, since the selection may change
    // while the user is choosing.
    dialog.onChosen = [row = juce::Component::SafePointer<CloseUpRow> (this), old = dialog.oldPath] (const juce::File& chosen) {
        sampleChosen (row, old, chosen);
    };
    return dialog;
}

void CloseUpRow::replaceMissingSample()
{
    auto dialog = makeReplaceSampleDialog();
    if (! dialog.has_value())
        return;

    // An earlier chooser is destroyed before the new one is made. The new one is kept in a member
    // because launchAsync returns at once and the chooser must live until its callback.
    sampleChooser.reset();
    sampleChooser = std::make_unique<juce::FileChooser> (dialog->title, dialog->startFolder, dialog->filePatterns, true, false, nullptr);
    // The callback takes a copy of onChosen, as `dialog` is gone when this function returns. On
    // cancel getResult() is an empty File, which sampleChosen ignores.
    sampleChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [onChosen = dialog->onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void CloseUpRow::sampleChosen (juce::Component::SafePointer<CloseUpRow> row, const juce::String& oldPath, const juce::File& chosen)
{
    if (row == nullptr)
        return;
    // Covers a cancelled dialog, a folder and a file that has vanished since it was picked.
    if (chosen == juce::File() || chosen.getFullPathName().isEmpty() || ! chosen.existsAsFile())
        return;

    // A knob gesture still open would hand its working copy, with the old path, back over the
    // relinked document when it ends; it ends first.
    row->closeOpenGestures();
    row->processor.relinkSample (oldPath, chosen.getFullPathName());
    // The relink happened in the processor, so the controller fetches the new document before the
    // row redraws from it.
    row->controller.syncFromProcessor();
    row->refresh();
}

//==============================================================================
CloseUpRow::Button::Button (const juce::String& buttonText, int kind)
    : juce::Button (buttonText),
      colourKind (kind)
{
    setTitle (buttonText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

CloseUpRow::Button::Colours CloseUpRow::Button::coloursFor (bool highlighted) const
{
    Colours c;
    switch (colourKind)
    {
        case 0:
            // The fill shows the state: yellow with ink text when on, red with white text when
            // off.
            c.fill = getToggleState() ? ComicPalette::yellow : ComicPalette::red;
            c.text = getToggleState() ? ComicPalette::ink : ComicPalette::white;
            break;
        case 1: c = { ComicPalette::white, ComicPalette::red }; break;
        case 2: c = { ComicPalette::orange, ComicPalette::ink }; break;
        case 3: c = { ComicPalette::teal, ComicPalette::ink }; break;
        default: c = { ComicPalette::white, ComicPalette::ink }; break;
    }

    // Tested before the highlight, so a disabled button does not brighten under the pointer.
    if (! isEnabled())
    {
        c.fill = c.fill.withMultipliedSaturation (0.15f).darker (0.5f);
        c.text = c.text.withAlpha (0.4f);
    }
    else if (highlighted)
    {
        c.fill = c.fill.brighter (0.15f);
    }
    return c;
}

void CloseUpRow::Button::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // `false` leaves out focus held by child components.
    paintFace (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, hasKeyboardFocus (false));
}

void CloseUpRow::Button::paintFace (juce::Graphics& g, bool highlighted, bool down, bool focused)
{
    // Leaves 1 pixel of margin on each side and 3 for the shadow: a width of 100 gives W = 95,
    // with the body from 1 to 96 and the shadow from 4 to 99. The inner and outer max keep tiny
    // sizes from going negative.
    const float W = (float) std::max (0, std::max (0, getWidth() - 2) - 3);
    const float H = (float) std::max (0, std::max (0, getHeight() - 2) - 3);
    const auto colours = coloursFor (highlighted);

    juce::Rectangle<float> body (1.0f, 1.0f, W, H);
    // A pressed button moves 2 pixels down-right and loses its shadow, as if pushed onto the page.
    if (down)
    {
        body.setPosition (3.0f, 3.0f);
    }
    else
    {
        g.setColour (ComicPalette::white);
        g.fillRect (4.0f, 4.0f, W, H);
    }

    g.setColour (colours.fill);
    g.fillRect (body);
    g.setColour (ComicPalette::ink);
    g.drawRect (body, 3.0f);

    if (focused)
    {
        g.setColour (ComicPalette::purple);
        g.drawRect (body.getX() + 5.0f, body.getY() + 5.0f, std::max (0.0f, W - 10.0f), std::max (0.0f, H - 10.0f), 2.0f);
    }

    const float cap = colourKind == 3 ? 28.0f : 22.0f;
    g.setColour (colours.text);
    // At H = 30 the 0.8 factor gives 24, which kind 3 uses in full and the others cut to 22.
    g.setFont (comicFont (std::min (0.8f * H, cap)));
    const juce::Rectangle<float> textArea (body.getX() + 4.0f, body.getY() + 2.0f, std::max (0.0f, W - 8.0f), std::max (0.0f, H - 4.0f));
    // Text stays on one line and may be squeezed to 60 % of its width before it is shortened.
    g.drawFittedText (getButtonText(), textArea.toNearestInt(), juce::Justification::centred, 1, 0.6f);
}

//==============================================================================
CloseUpRow::TargetSwitch::TargetSwitch()
    : juce::Button ("ON VOCAL / ON BLORTS")
{
    setTitle ("What this Zorp works on");
    setTooltip ("Click ON VOCAL or ON BLORTS: what this Zorp processes");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

// While this is set, paintFace shows neither half as active, whatever the toggle state.
void CloseUpRow::TargetSwitch::setOneBlort (bool shouldBeOneBlort)
{
    if (oneBlort == shouldBeOneBlort)
        return;
    oneBlort = shouldBeOneBlort;
    repaint();
}

// Gives each press position out once; -1 stands for none.
float CloseUpRow::TargetSwitch::takeLastDownX() noexcept
{
    const float x = lastDownX;
    lastDownX = -1.0f;
    return x;
}

void CloseUpRow::TargetSwitch::mouseDown (const juce::MouseEvent& e)
{
    // Stored before the base class sees the press, so it is ready for any click that follows. A
    // position that is not finite counts as none.
    lastDownX = std::isfinite (e.position.x) ? e.position.x : -1.0f;
    juce::Button::mouseDown (e);
}

void CloseUpRow::TargetSwitch::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
    // Cleared only after the base class has run, because mouseUp there fires onClick, which reads
    // the position. A press released outside fires no click, and this keeps its position from a
    // later keyboard click.
    lastDownX = -1.0f;
}

void CloseUpRow::TargetSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool /*shouldDrawButtonAsDown*/)
{
    // -1 lies left of both halves, so neither lights up when the pointer is elsewhere.
    const float pointerX = isMouseOver (true) ? (float) getMouseXYRelative().x : -1.0f;
    paintFace (g, shouldDrawButtonAsHighlighted, hasKeyboardFocus (false), pointerX);
}

void CloseUpRow::TargetSwitch::paintFace (juce::Graphics& g, bool highlighted, bool focused, float pointerX)
{
    const float W = (float) std::max (0, std::max (0, getWidth() - 2) - 3);
    const float H = (float) std::max (0, std::max (0, getHeight() - 2) - 3);
    const float half = std::max (0.0f, W / 2.0f);

    g.setColour (ComicPalette::white);
    g.fillRect (4.0f, 4.0f, W, H);

    // The halves share an edge: W = 195 gives 1 to 98.5 and 98.5 to 196.
    const juce::Rectangle<float> halves[] { { 1.0f, 1.0f, half, H }, { 1.0f + half, 1.0f, half, H } };
    const char* const labels[] { "ON VOCAL", "ON BLORTS" };
    const juce::Colour activeFills[] { ComicPalette::yellow, ComicPalette::orange };
    const auto inactiveFill = ComicPalette::ink.brighter (0.35f);

    for (int i = 0; i < 2; ++i)
    {
        const auto& area = halves[i];
        // Toggle off means the vocal half and on means the blorts half, the same reading as in
        // onTargetClicked.
        const bool active = ! oneBlort && getToggleState() == (i == 1);
        // The right edge is excluded, so a pointer on the shared edge belongs to the right half
        // only.
        const bool pointerInside = pointerX >= area.getX() && pointerX < area.getRight();

        g.setColour (active ? activeFills[i] : (highlighted && pointerInside ? inactiveFill.brighter (0.3f) : inactiveFill));
        g.fillRect (area);

        g.setColour (active ? ComicPalette::ink : ComicPalette::white.withAlpha (0.6f));
        g.setFont (comicFont (std::min (0.8f * H, 22.0f)));
        const juce::Rectangle<float> textArea (area.getX() + 4.0f, area.getY() + 1.0f, std::max (0.0f, area.getWidth() - 8.0f),
                                               std::max (0.0f, area.getHeight() - 2.0f));
        g.drawFittedText (labels[i], textArea.toNearestInt(), juce::Justification::centred, 1, 0.6f);
    }

    g.setColour (ComicPalette::ink);
    g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, W, H), 3.0f);
    // The divider is 3 wide and centred on the shared edge at half + 1. It comes after the fills,
    // which would otherwise cover it.
    g.fillRect (half - 0.5f, 1.0f, 3.0f, H);

    if (focused)
    {
        g.setColour (ComicPalette::teal);
        g.drawRect (6.0f, 6.0f, std::max (0.0f, W - 10.0f), std::max (0.0f, H - 10.0f), 2.0f);
    }
}

} // namespace Plonkwerk::UI
