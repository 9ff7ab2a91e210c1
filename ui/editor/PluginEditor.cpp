/*
 * Builds the editor's single page, connects its widgets to the processor and takes everything
 * apart again. The constructor places the children in page units, and resized() then scales their
 * shared parent, so no widget needs a layout of its own for other window sizes. Clicks run through
 * lambdas that either set processor state directly or call the editor's own handlers, while edits
 * of the drop share one controller with the strip and the close-up row. Construction order
 * matters: later children are drawn above earlier ones, the controller must exist before its two
 * views, and the destructor undoes those links in the opposite direction. The zoom is read from
 * the processor at the start and written back after later resizes, so it outlives the editor.
 */
#include "ui/editor/PluginEditor.h"

#include "BinaryData.h"
#include "ui/look/ComicPalette.h"
#include "ui/look/PageLayout.h"

#include "document/EffectCatalogue.h"
#include "processor/PluginProcessor.h"

#include <cmath>

using namespace Plonkwerk::UI;

namespace
{
// Converts the label explicitly from UTF-8, because juce::String's plain char pointer constructor
// expects ASCII and would garble any other character.
juce::String specText (InkButtonRole role)
{
    return juce::String::fromUTF8 (inkButtonSpec (role).text);
}

int specStyle (InkButtonRole role)
{
    return inkButtonSpec (role).style;
}

/** The preset cards' pictures, in preset order. */
struct CardPicture
{
    // Points into the embedded BinaryData, which lives as long as the program, so nothing here
    // owns or frees it.
    const char* data;
    int size;
};

// The position in this array is the preset index: the constructor uses the same i for the picture,
// the card's place and applyPreset(). Reordering the rows would put a picture on a card that
// applies a different preset.
const CardPicture presetCardImages[] = {
    { BinaryData::card_classic_jpg, BinaryData::card_classic_jpgSize },
    { BinaryData::card_hype_jpg, BinaryData::card_hype_jpgSize },
    { BinaryData::card_riser_jpg, BinaryData::card_riser_jpgSize },
    { BinaryData::card_laser_jpg, BinaryData::card_laser_jpgSize },
    { BinaryData::card_tape_jpg, BinaryData::card_tape_jpgSize },
    { BinaryData::card_reverse_jpg, BinaryData::card_reverse_jpgSize },
    { BinaryData::card_stutter_jpg, BinaryData::card_stutter_jpgSize },
    { BinaryData::card_impact_jpg, BinaryData::card_impact_jpgSize },
    { BinaryData::card_lofi_jpg, BinaryData::card_lofi_jpgSize },
    { BinaryData::card_radio_jpg, BinaryData::card_radio_jpgSize },
};
// The card loop runs to numPresets and indexes the array unchecked, so a preset added without a
// picture must stop the build instead of reading past the end.
static_assert (std::size (presetCardImages) == (size_t) pk::drop::numPresets);

constexpr int minimumWidth = 669, minimumHeight = 483, maximumWidth = 2090, maximumHeight = 1510;

/** The stored zoom, kept to the scales whose page fits the window limits (0.5, the default, for
    a value that is not a number), so a damaged saved state cannot give a page of no size or of a
    huge one. */
float usableScale (float stored) noexcept
{
    // This test has to come before the clamp: comparisons with NaN are false, so jlimit would hand
    // a NaN straight through. An infinite value also ends up at 0.5 here.
    if (! std::isfinite (stored))
        return 0.5f;
    // The larger of the two ratios is the lower bound, since both sides must reach their minimum.
    // With a page of 1672 x 1280, 669 / 1672 is about 0.400 and 483 / 1280 about 0.377, so 0.400
    // wins and the smallest window is 669 x 512.
    const float smallest = juce::jmax ((float) minimumWidth / (float) PageLayout::pageWidth, (float) minimumHeight / (float) PageLayout::pageHeight);
    // Here the smaller ratio decides, since neither side may pass its maximum: 2090 / 1672 is 1.25
    // but 1510 / 1280 is about 1.18, so the largest window is 1972 x 1510.
    const float largest = juce::jmin ((float) maximumWidth / (float) PageLayout::pageWidth, (float) maximumHeight / (float) PageLayout::pageHeight);
    return juce::jlimit (smallest, largest, stored);
}
}

std::unique_ptr<juce::ButtonParameterAttachment> makeBypassAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                       juce::Button& button)
{
    // The attachment keeps references to the parameter and the button, so both must outlive it.
    // Its constructor also copies the parameter's present value to the button, which therefore
    // shows the right state at once.
    if (auto* parameter = tree.getParameter ("bypass"))
        return std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, tree.undoManager);
    return nullptr;
}

PlonkwerkAudioProcessorEditor::PlonkwerkAudioProcessorEditor (PlonkwerkAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      splashPanel (BinaryData::banner_jpg, (size_t) BinaryData::banner_jpgSize),
      loadButton (specText (InkButtonRole::loadVocal), specStyle (InkButtonRole::loadVocal)),
      playButton (specText (InkButtonRole::play), specStyle (InkButtonRole::play)),
      stopButton (specText (InkButtonRole::stop), specStyle (InkButtonRole::stop)),
      exportWavButton (specText (InkButtonRole::exportWav), specStyle (InkButtonRole::exportWav)),
      exportMp3Button (specText (InkButtonRole::exportMp3), specStyle (InkButtonRole::exportMp3)),
      bypassButton (specText (InkButtonRole::bypass), specStyle (InkButtonRole::bypass)),
      lengthButton (specText (InkButtonRole::length), specStyle (InkButtonRole::length)),
      clearButton (specText (InkButtonRole::clear), specStyle (InkButtonRole::clear)),
      recordButton (specText (InkButtonRole::recordMic), specStyle (InkButtonRole::recordMic)),
      inputButton (specText (InkButtonRole::input), specStyle (InkButtonRole::input)),
      loopButton (specText (InkButtonRole::loop), specStyle (InkButtonRole::loop)),
      clearZorpsButton (specText (InkButtonRole::clearZorps), specStyle (InkButtonRole::clearZorps)),
      clearBlortsButton (specText (InkButtonRole::clearBlorts), specStyle (InkButtonRole::clearBlorts)),
      micSettingsButton (specText (InkButtonRole::micSettings), specStyle (InkButtonRole::micSettings))
{
    // Child components inherit this look from the editor. It is a member, so the destructor has to
    // detach it before it is destroyed.
    setLookAndFeel (&comicLook);
    setComicMenuColours (comicLook);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (comicPage);
    comicPage.setBounds (PageLayout::page());

    comicPage.addAndMakeVisible (pageBackground);
    pageBackground.setBounds (PageLayout::page());

    comicPage.addAndMakeVisible (splashPanel);
    splashPanel.setComponentID ("splash");
    splashPanel.setBounds (PageLayout::splash().expanded (3));

    for (int i = 0; i < pk::drop::numPresets; ++i)
    {
        // The OwnedArray takes ownership and returns the raw pointer, which stays valid while the
        // array holds the card.
        auto* card = presetCards.add (std::make_unique<PresetCard> (i, presetCardImages[i].data, (size_t) presetCardImages[i].size));
        comicPage.addAndMakeVisible (*card);
        card->setBounds (presetCardBounds (i));
        // The index is captured by value because the click comes long after the loop variable has
        // gone.
        card->onClick = [this, i] { applyPreset (i); };
    }

    // The strip here and the close-up row below both receive a reference to this controller, so it
    // is made first and destroyed last of the three.
    editController = std::make_unique<DropEditController> (processor);
    dropStrip = std::make_unique<DropStrip> (*editController, processor);
    dropStrip->setComponentID ("dropStrip");
    dropStrip->setTitle ("The drop");
    comicPage.addAndMakeVisible (*dropStrip);
    dropStrip->setBounds (PageLayout::dropStrip());

    // Added after the strip so that it is drawn over it, and 3 units larger on every side so that
    // its edge surrounds the strip.
    comicPage.addAndMakeVisible (panelFrame);
    panelFrame.setBounds (PageLayout::dropStrip().expanded (3));

    // The tag is obtained from the splash panel but becomes a child of the page. As a child of the
    // panel it would be clipped to the panel's bounds and drawn beneath the strip and its frame.
    comicPage.addAndMakeVisible (splashPanel.getCaptionTag());
    splashPanel.getCaptionTag().setBounds (EditorPlaces::caption());

    // The point the strip reports is dropped; the handler receives just the selected block.
    dropStrip->onBlockMenu = [this] (Selection block, juce::Point<int>) { showBlockMenu (block); };

    closeUpRow = std::make_unique<CloseUpRow> (*editController, processor);
    closeUpRow->setClock ([this] { return nowMs(); });
    closeUpRow->setComponentID ("closeUps");
    comicPage.addAndMakeVisible (*closeUpRow);
    closeUpRow->setBounds (PageLayout::closeUps());
    // Connected once both views exist, because a change reported earlier would refresh a view that
    // has not been made yet.
    editController->onChanged = [this] { refreshDropViews(); };

    for (int i = 0; i < numChapters; ++i)
    {
        auto* tab = chapterTabs.add (std::make_unique<ChapterButton> (chapterTabText (i)));
        comicPage.addAndMakeVisible (*tab);
        tab->setBounds (chapterTabBounds (i));
        // Component IDs count from 1 while chapter indices count from 0, so chapter 0 has the ID
        // "chapter1".
        tab->setComponentID ("chapter" + juce::String (i + 1));
        tab->setTooltip (chapterTabTooltip (i));
        tab->onClick = [this, i] { showChapter (i); };
    }

    const bool standalone = isStandalone();
    // Looks up the widget and its table entry by the same role, so a button cannot be given
    // another one's place or tooltip.
    const auto addButton = [this] (InkButtonRole role) {
        const auto& spec = inkButtonSpec (role);
        addToPage (inkButton (role), spec.id, spec.bounds, spec.tooltip);
    };

    addButton (InkButtonRole::loadVocal);
    addButton (InkButtonRole::recordMic);
    addButton (InkButtonRole::input);
    addToPage (micMeter, "mic", EditorPlaces::micMeter(), micMeterTooltip (standalone));
    addButton (InkButtonRole::micSettings);
    addToPage (vocalBubble, "vocalBubble", EditorPlaces::vocalBubble(), {});
    addToPage (presetBubble, "presetBubble", EditorPlaces::presetBubble(), {});
    vocalBubble.setText (vocalBubbleText (standalone));
    presetBubble.setText (presetBubbleText());

    buildPalette();

    addButton (InkButtonRole::play);
    addButton (InkButtonRole::loop);
    addButton (InkButtonRole::stop);
    addButton (InkButtonRole::bypass);
    addButton (InkButtonRole::length);
    addButton (InkButtonRole::clear);
    addButton (InkButtonRole::exportWav);
    addButton (InkButtonRole::exportMp3);

    loadButton.setLit (true);
    loopButton.setTextHeight (26.0f);
    recordButton.setTwoLines (true);
    inputButton.setTextHeight (30.0f);
    inputButton.setVisible (! standalone);
    micSettingsButton.setTextHeight (28.0f);
    micSettingsButton.setTwoLines (true);
    // Shown in the desktop program, and there only when the processor has been given a way to open
    // the audio settings. This is decided once, at construction.
    micSettingsButton.setVisible (standalone && processor.openAudioSettings != nullptr);
    // Set before wireCallbacks() installs onTrimChanged, so this starting value is not sent back
    // to the processor as if the user had moved the trim.
    micMeter.setTrimDb (processor.inputTrimDb.load());

    wireCallbacks();

    // Without this a click would leave the toggle state as it was, and the attachment, which
    // passes that state to the parameter, would have no change to report.
    bypassButton.setClickingTogglesState (true);
    bypassAttachment = makeBypassAttachment (processor.parameters, bypassButton);

    // Added without being made visible, unlike the other page children, and added after nearly all
    // of them so that it lies above them when it shows.
    comicPage.addChildComponent (noticeBanner);
    noticeBanner.setComponentID ("noticeBanner");
    noticeBanner.setBounds (EditorPlaces::noticeBanner());
    noticeBanner.onDismiss = [this] {
        processor.noticeService.dismissBanner();
        // Reads the banner again after the dismissal, so the widget follows the service's answer
        // instead of assuming that nothing is left to show.
        noticeBanner.setNotice (processor.noticeService.banner());
    };
    noticeBanner.onAction = [this] (const juce::String& url) { openBannerAddress (url); };

    footer.onOpen = [this] { projectDialog (false); };
    footer.onSave = [this] { projectDialog (true); };
    footer.onPacks = [this] { showSoundPackMenu(); };
    footer.onHelp = [this] { showHelpMenu(); };
    comicPage.addAndMakeVisible (footer);
    footer.setBounds (PageLayout::footer());

    setUpSize();

    // These two remembered values are filled in before showChapter() and the first tick, so later
    // comparisons start from the real state rather than from the members' defaults.
    lastPresetIndex = processor.getRecipeIndex();
    lastSelection = editController->getSelection();

    showChapter (processor.getVocal() != nullptr ? presetsChapter : vocalChapter);

    // Runs one tick by hand and refreshes both views, so the window opens with current contents
    // instead of waiting 33 ms for the timer.
    timerCallback();
    dropStrip->refreshStrip();
    closeUpRow->refresh();
    startTimer (33);
}

PlonkwerkAudioProcessorEditor::~PlonkwerkAudioProcessorEditor()
{
    // Comes first, so that no further tick is scheduled while the widgets and dialogs it works
    // with are being taken down.
    stopTimer();

    fileChooser.reset();
    samplePreview.reset(); // after its chooser, which shows it
    // The safe pointer turns null when the window is deleted elsewhere, so a dialog that has
    // already closed is not deleted twice.
    if (auto* about = aboutWindow.getComponent())
        delete about;
    closeLengthDialog();
    closeNameTakeDialog();

    // Released while the button and the parameter it listens to both still exist.
    bypassAttachment.reset();

    // Both callbacks capture this editor. They are cleared before the views go, so that nothing
    // happening during the teardown can call into views already destroyed.
    editController->onChanged = nullptr;
    dropStrip->onBlockMenu = nullptr;

    // The views hold references to the controller, so they are destroyed before it.
    closeUpRow.reset();
    dropStrip.reset();
    editController.reset();

    // The base class outlives the members, so without this the component would still point to
    // comicLook after its destruction, which JUCE reports with an assertion.
    setLookAndFeel (nullptr);
}

void PlonkwerkAudioProcessorEditor::buildPalette()
{
    // Two numbers are in play: j is the tile's place in the palette, and kind is what
    // zorpPaletteOrder puts there. Bounds follow j, while text, ID and click follow kind, so the
    // order can change without altering what a tile does.
    for (int j = 0; j < (int) zorpPaletteOrder.size(); ++j)
    {
        const auto kind = (pk::drop::ZorpKind) zorpPaletteOrder[(size_t) j];
        auto* tile = zorpTiles.add (std::make_unique<ZorpTile> (ZorpTile::textFor (kind)));
        comicPage.addAndMakeVisible (*tile);
        tile->setComponentID ("zorp_" + juce::String (pk::drop::zorpKindId (kind)));
        tile->setBounds (zorpTileBounds (j));
        tile->setTooltip (zorpTileTooltip());
        tile->onClick = [this, kind] { toggleZorp (kind); };
    }

    const auto& clearZorps = inkButtonSpec (InkButtonRole::clearZorps);
    addToPage (clearZorpsButton, clearZorps.id, clearZorps.bounds, clearZorps.tooltip);
    clearZorpsButton.setTextHeight (22.0f);
    // Handled here and not in wireCallbacks(), as are the clicks of the tiles and bursts. The
    // palette is refreshed straight after the removal so that the lit tiles match the drop.
    clearZorpsButton.onClick = [this] {
        clearBlocks (1);
        refreshPalette();
    };

    // Blorts have no separate order table: k is both the kind's number and its place, so
    // renumbering the kinds would also move the bursts.
    for (int k = 0; k < pk::drop::numBlortKinds; ++k)
    {
        const auto kind = (pk::drop::BlortKind) k;
        const auto spec = BlortBurst::specFor (k);
        auto* burst = blortBursts.add (std::make_unique<BlortBurst> (spec.word, spec.label, spec.colour));
        comicPage.addAndMakeVisible (*burst);
        burst->setComponentID ("blort_" + juce::String (pk::drop::blortKindId (kind)));
        burst->setBounds (blortBurstBounds (k));
        burst->setTooltip (BlortBurst::tooltipFor (k));
        burst->onClick = [this, kind] { toggleBlort (kind); };
    }

    const auto& clearBlorts = inkButtonSpec (InkButtonRole::clearBlorts);
    addToPage (clearBlortsButton, clearBlorts.id, clearBlorts.bounds, clearBlorts.tooltip);
    clearBlortsButton.setTwoLines (true);
    clearBlortsButton.setTextHeight (26.0f);
    clearBlortsButton.onClick = [this] {
        clearBlocks (2);
        refreshPalette();
    };
}

void PlonkwerkAudioProcessorEditor::wireCallbacks()
{
    loopButton.onClick = [this] {
        processor.loopEnabled.store (! processor.loopEnabled.load());
        updateTransportTexts();
    };
    loadButton.onClick = [this] { chooseVocal(); };
    micSettingsButton.onClick = [this] {
        // An empty std::function throws when called, so it is tested at the moment of the click as
        // well as when the button's visibility was decided.
        if (processor.openAudioSettings)
            processor.openAudioSettings();
    };
    micMeter.onTrimChanged = [this] (float dB) { processor.setInputTrimDb (dB); };
    inputButton.onClick = [this] {
        processor.inputOn.store (! processor.inputOn.load());
        updateMicButtons();
    };
    recordButton.onClick = [this] { onRecordClicked(); };
    {
        // Runs once during setup, not on a click. The status is a string shared under recordLock,
        // and the surrounding braces release the lock as soon as the copy is made.
        const juce::ScopedLock lock (processor.recordLock);
        lastRecordStatus = processor.recordStatus;
    }
    playButton.onClick = [this] { processor.requestPreviewRender(); };
    stopButton.onClick = [this] { processor.stopPlayback(); };
    lengthButton.onClick = [this] { showLengthMenu(); };
    clearButton.onClick = [this] { showClearMenu(); };
    exportWavButton.onClick = [this] { onExportClicked (false); };
    exportMp3Button.onClick = [this] { onExportClicked (true); };
}

void PlonkwerkAudioProcessorEditor::setUpSize()
{
    // Read before any call below can change the size. A stored 0.5 gives 836 x 640, 0.1 is raised
    // to about 0.400, and 5.0 is lowered to about 1.18.
    const float scale = usableScale (processor.editorScale);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // With the ratio fixed at 1672 : 1280, the width alone determines the zoom, which is what
    // resized() relies on.
    getConstrainer()->setFixedAspectRatio ((double) PageLayout::pageWidth / (double) PageLayout::pageHeight);
    setSize (juce::roundToInt (scale * (float) PageLayout::pageWidth), juce::roundToInt (scale * (float) PageLayout::pageHeight));
    // Stays false until the size is final, because the calls above can trigger resized() at
    // passing sizes that would otherwise overwrite the stored zoom.
    scaleReady = true;
    // Stored by hand because resized() skipped it during setSize(). This keeps the exact scale
    // instead of one recomputed from a rounded width, and replaces an unusable stored value with
    // the corrected one.
    processor.editorScale = scale;
}

void PlonkwerkAudioProcessorEditor::onRecordClicked()
{
    // One button both starts and stops: a click while listening, before any recording has begun,
    // ends the attempt just as a click during recording does.
    switch (processor.getRecordState())
    {
        case Plonkwerk::recordIdle: processor.startRecording(); break;
        case Plonkwerk::recordListening:
        case Plonkwerk::recordRecording: processor.stopRecording(); break;
        default: break; // the take is being stored
    }
    // Updates the buttons at once, so the click shows its effect without waiting for the next
    // tick.
    updateMicButtons();
}

void PlonkwerkAudioProcessorEditor::onExportClicked (bool mp3)
{
    // While an export runs, either button only cancels it (the other one is disabled by the next
    // tick, but a click may come first).
    if (processor.exportBusy.load())
    {
        // This merely sets a request flag and returns; the export ends when the code running it
        // acts on the flag, so exportBusy can still be true after this click.
        processor.exportCancelRequested.store (true);
        return;
    }
    exportDialog (mp3 ? ".mp3" : ".wav");
}

void PlonkwerkAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ComicPalette::paper);
}

void PlonkwerkAudioProcessorEditor::resized()
{
    // The children keep their page coordinates and the transform does all the scaling, for mouse
    // positions too. A width of 1254, for example, gives 0.75.
    const float scale = (float) getWidth() / (float) PageLayout::pageWidth;
    comicPage.setTransform (juce::AffineTransform::scale (scale));
    if (scaleReady)
        processor.editorScale = scale;
}

void PlonkwerkAudioProcessorEditor::addToPage (juce::Component& component, const juce::String& componentId,
                                               juce::Rectangle<int> bounds, const juce::String& tooltip)
{
    comicPage.addAndMakeVisible (component);
    component.setComponentID (componentId);
    component.setBounds (bounds);
    // Not every component can carry a tooltip, so one without that interface is skipped silently
    // and its tooltip text is dropped.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        client->setTooltip (tooltip);
}

bool PlonkwerkAudioProcessorEditor::isStandalone() const noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

double PlonkwerkAudioProcessorEditor::nowMs() const
{
    return processor.nowMs();
}

InkButton& PlonkwerkAudioProcessorEditor::inkButton (InkButtonRole role) noexcept
{
    // There is deliberately no default label, so a compiler that warns about unhandled enumerators
    // points out a role added without its button. The final return still gives a valid reference
    // for count or an out-of-range value.
    switch (role)
    {
        case InkButtonRole::loadVocal: return loadButton;
        case InkButtonRole::play: return playButton;
        case InkButtonRole::stop: return stopButton;
        case InkButtonRole::exportWav: return exportWavButton;
        case InkButtonRole::exportMp3: return exportMp3Button;
        case InkButtonRole::bypass: return bypassButton;
        case InkButtonRole::length: return lengthButton;
        case InkButtonRole::clear: return clearButton;
        case InkButtonRole::recordMic: return recordButton;
        case InkButtonRole::input: return inputButton;
        case InkButtonRole::loop: return loopButton;
        case InkButtonRole::clearZorps: return clearZorpsButton;
        case InkButtonRole::clearBlorts: return clearBlortsButton;
        case InkButtonRole::micSettings:
        case InkButtonRole::count: break;
    }
    return micSettingsButton;
}
