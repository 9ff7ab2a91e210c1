#pragma once

#include "ui/closeup/CloseUpRow.h"
#include "ui/edit/DropEditController.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorPresenter.h"
#include "ui/editor/EditorTexts.h"
#include "ui/editor/FileDialogs.h"
#include "ui/look/ComicLook.h"
#include "ui/picker/SamplePickerLook.h"
#include "ui/picker/SamplePreview.h"
#include "ui/strip/DropStrip.h"
#include "ui/widgets/BlortBurst.h"
#include "ui/widgets/ChapterButton.h"
#include "ui/widgets/FooterStrip.h"
#include "ui/widgets/InkButton.h"
#include "ui/widgets/MicMeter.h"
#include "ui/widgets/NoticeBanner.h"
#include "ui/widgets/PageBackground.h"
#include "ui/widgets/PanelFrame.h"
#include "ui/widgets/PresetCard.h"
#include "ui/widgets/SpeechBubble.h"
#include "ui/widgets/SplashPanel.h"
#include "ui/widgets/ZorpTile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PlonkwerkAudioProcessor;

/** The window content of the plug-in and the desktop program: one comic page of 1672 x 1280
    units, scaled as a whole to the window, with every widget at a fixed place. Four chapters
    (vocal, presets, Blorts, Zorps) share the palette area; the drop strip, the close-up row, the
    transport row and the footer always show.

    Its 33 ms timer copies the processor's published state into the widgets and repaints only
    what changed; every change of the drop goes through the one DropEditController; dialogs,
    menus and file choosers go through `presenter`, so tests can stand in for the desktop.

    The files: PluginEditor.cpp (construction, destruction, scale), EditorChapters.cpp (chapters
    and the drop views), EditorTick.cpp (the tick and its texts), EditorNameDialog.cpp (naming a
    take), EditorPaletteHooks.cpp (presets, palette, keys), EditorMenuHooks.cpp (block, clear
    and length menus, built by EditorMenus.h), EditorFileHooks.cpp (vocal and sample choosers,
    file drops), EditorProjectHooks.cpp (project and export dialogs, footer menus, help, the
    banner's link).

    Message thread only; the processor outlives the editor. */
class PlonkwerkAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::FileDragAndDropTarget,
                                      public juce::Timer
{
public:
    explicit PlonkwerkAudioProcessorEditor (PlonkwerkAudioProcessor& processor);
    ~PlonkwerkAudioProcessorEditor() override;

    //==============================================================================
    // Page and chapters (PluginEditor.cpp, EditorChapters.cpp)

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens a chapter (0 vocal, 1 presets, 2 Blorts, 3 Zorps; another value is kept within
        them): its widgets show, the others hide, both hint bubbles hide. */
    void showChapter (int chapter);
    int getOpenChapter() const noexcept { return openChapter; }
    /** Brings the drop strip and the close-up row in line with the controller. */
    void refreshDropViews();

    PlonkwerkAudioProcessor& getProcessor() const noexcept { return processor; }
    juce::Component& getPage() noexcept { return comicPage; }
    Plonkwerk::UI::DropEditController& getController() noexcept { return *editController; }
    Plonkwerk::UI::DropStrip& getDropStrip() noexcept { return *dropStrip; }
    Plonkwerk::UI::CloseUpRow& getCloseUpRow() noexcept { return *closeUpRow; }
    Plonkwerk::UI::SplashPanel& getSplash() noexcept { return splashPanel; }
    Plonkwerk::UI::MicMeter& getMicMeter() noexcept { return micMeter; }
    Plonkwerk::UI::FooterStrip& getFooter() noexcept { return footer; }
    Plonkwerk::UI::NoticeBanner& getNoticeBanner() noexcept { return noticeBanner; }
    /** Whether this editor runs in the desktop program (else in a plug-in host). */
    bool isStandalone() const noexcept;

    /** The milliseconds of every timed rule of the editor: the processor's clock. */
    double nowMs() const;

    /** Prompts, menus, choosers and posted follow-ups; JUCE's own unless a test replaces them. */
    Plonkwerk::UI::EditorPresenter presenter = Plonkwerk::UI::EditorPresenter::desktop();

    /** The component under the main mouse pointer; empty: asked of the desktop. Tests set it. */
    std::function<juce::Component*()> componentUnderPointer;

    //==============================================================================
    // The tick (EditorTick.cpp)

    void timerCallback() override;
    void updateNotices();
    void updateTransportTexts();
    void updateMicButtons();
    void updateMicPanel();
    void updateCaption();
    void updateSpeechBubbles();

    //==============================================================================
    // Naming a take (EditorNameDialog.cpp)

    /** Asks for the name of the recorded take that is the vocal (nothing for any other vocal);
        a problem text shows above where the take is kept. */
    void showNameTakeDialog (const juce::String& problem);
    /** The dialog's button: 1 saves the name in the field, 0 keeps the name. */
    void nameTakeDialogFinished (int result);
    void closeNameTakeDialog();
    /** The open name dialog, or null. */
    Plonkwerk::UI::Prompt* getNameTakeDialog() const noexcept { return nameTakeDialog.get(); }

    //==============================================================================
    // Presets, palette and keys (EditorPaletteHooks.cpp); block, clear and length menus
    // (EditorMenuHooks.cpp)

    /** A preset card: the preset's blocks replace the drop (an index outside 0..9 takes the
        nearest preset); the card of the drop's own preset only says so, for four seconds. */
    void applyPreset (int index);
    /** A Zorp tile: adds a Zorp of the kind on the current target, or removes those it has. */
    void toggleZorp (pk::drop::ZorpKind kind);
    /** A Blort burst: adds a Blort of the kind, or removes those there are; "+ YOURS" always
        asks for a file and adds another sample Blort. */
    void toggleBlort (pk::drop::BlortKind kind);
    /** "+ YOURS"'s chosen file becomes a sample Blort (an empty file adds nothing). */
    void addChosenSample (const juce::File& file);
    /** The block menu's replacement file: every sample Blort that uses `oldPath` uses it instead,
        taken back from the processor as a step of its own (an empty file changes nothing). */
    void replaceSample (const juce::String& oldPath, const juce::File& file);
    /** The tabs' texts and flags, the lit tiles and bursts, and the chapter of a new selection. */
    void refreshPalette();
    bool keyPressed (const juce::KeyPress& key) override;
    void showBlockMenu (Plonkwerk::UI::Selection block);
    void blockMenuResult (Plonkwerk::UI::Selection block, int itemId);
    void showClearMenu();
    /** 1 the Zorps, 2 the Blorts, 3 everything; any other value does nothing. */
    void clearBlocks (int what);
    void showLengthMenu();
    void lengthMenuResult (int itemId);
    /** Opens the DROP LENGTH dialog (replacing one left open). */
    void showLengthDialog();
    /** The dialog's button: 1 takes the length in its field, 0 cancels. */
    void lengthDialogResult (int result);
    void closeLengthDialog();
    /** The open DROP LENGTH dialog, or null. */
    Plonkwerk::UI::Prompt* getLengthDialog() const noexcept { return lengthDialog.get(); }
    /** Where the main pointer is on the screen (the block menu drops down there); empty: asked
        of the desktop. Tests set it. */
    std::function<juce::Point<int>()> pointerScreenPosition;

    //==============================================================================
    // Vocal and sample choosers, file drops (EditorFileHooks.cpp)

    /** One file chooser at a time; every dialog of the editor opens through here. Makes and
        launches the chooser of `spec` through the presenter in place of the one opened before,
        which closes without a result. `onResult` gets the chosen file (an empty file when the
        user cancelled) and never runs once the editor is gone or a later chooser has replaced
        this one, so it may use the editor freely. */
    void openFileChooser (const Plonkwerk::UI::FileChooserSpec& spec, std::function<void (const juce::File& chosen)> onResult);
    /** Whether the last chooser opened is still waiting for its result. */
    bool isFileChooserOpen() const noexcept { return fileChooserOpen; }

    /** LOAD VOCAL: "Choose a dry vocal" in the vocal's folder (see vocalChooserFolder). */
    void chooseVocal();
    /** A chosen file that exists loads as the vocal (and a take still loading will not ask to be
        named); a cancel, a folder or a missing file does nothing. */
    void vocalChooserResult (const juce::File& chosen);
    /** Where the vocal dialog opens: the folder of a vocal loaded from a file, of a recorded
        take's file when it still exists, else the takes folder; the Music folder when that folder
        does not exist. */
    juce::File vocalChooserFolder() const;

    /** The sample picker: JUCE's chooser inside the editor, in the picker's look, with a preview
        pane that plays the clicked sound. `onChosen` runs once with the chosen file, and never
        when the user cancels or picks no existing file. */
    void chooseSample (std::function<void (const juce::File& chosen)> onChosen);
    /** Ends the audition; then, for an existing file, remembers its folder and calls onChosen. */
    void sampleChooserResult (const juce::File& chosen, const std::function<void (const juce::File&)>& onChosen);
    /** The sample picker's fallback start: the folder of a vocal loaded from a file, else empty. */
    juce::File sampleChooserFallback() const;
    /** The preview pane of the last sample picker, or null. */
    Plonkwerk::UI::SamplePreview* getSamplePreview() const noexcept { return samplePreview.get(); }
    Plonkwerk::UI::SamplePickerLook& getSamplePickerLook() noexcept { return samplePickerLook; }

    /** The patterns of every audio format the processor reads. */
    juce::String audioFilePatterns() const;

    /** Whether a file dropped at (x, y), in the editor's coordinates, becomes a sample Blort: over
        the drop strip's BLORTS lane (with its title and ruler) or UNDER lane (down to the strip's
        bottom edge), at any x. */
    bool isOverBlortLanes (int x, int y) const;
    /** A file dropped on the Blort lanes: a sample Blort of it at `time` on the lane, when the
        time is a finite number; the drop strip and the close-up row are refreshed either way. */
    void addDroppedSample (const juce::File& file, double time, pk::drop::BlortLane lane);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    Plonkwerk::UI::PanelFrame& getPanelFrame() noexcept { return panelFrame; }

    //==============================================================================
    // Project and export dialogs, footer menus, help, About (EditorProjectHooks.cpp)

    /** The export buttons' dialog, for ".wav" or ".mp3"; nothing without a vocal. */
    void exportDialog (const juce::String& extension);
    /** The export dialog as it opens now: its title, pattern and proposed file. */
    Plonkwerk::UI::FileChooserSpec exportDialogSpecForEditor (const juce::String& extension) const;
    /** The vocal's name, the drop's preset and the extension; empty without a vocal. */
    juce::String exportDefaultName (const juce::String& extension) const;
    /** Starts the export to the chosen file with the extension made `extension` (an empty file:
        the dialog was cancelled). */
    void exportChooserResult (const juce::File& result, const juce::String& extension);

    /** The footer's OPEN PROJECT (false) and SAVE PROJECT (true); nothing while this version is
        out of date. */
    void projectDialog (bool save);
    Plonkwerk::UI::FileChooserSpec projectDialogSpecForEditor (bool save) const;
    /** Saves to the chosen file as a ".plonkwerk" file, or loads it (an empty file: cancelled). */
    void projectChooserResult (const juce::File& result, bool save);

    void showSoundPackMenu();
    /** Downloads pack `packIndex` of the notice as it is now. */
    void soundPackMenuResult (int packIndex);

    void showHelpMenu();
    juce::PopupMenu buildHelpMenuForEditor() const;
    void helpMenuResult (int itemId);
    /** The end of the help menu's update check; it holds only the processor, so it reports even
        after the editor has gone. */
    static void updateCheckResult (PlonkwerkAudioProcessor& processor, bool ok);
    /** Opens a web address through `openUrlHook`, else in the desktop's browser. */
    void openUrl (const juce::String& address);

    /** The About dialog; while it is open, brings it to the front instead of opening another. */
    void showAbout();
    juce::DialogWindow* getAboutWindow() const noexcept { return aboutWindow.getComponent(); }

    /** The notice banner's link: opened in the browser only when it is an "https://" address. */
    void openBannerAddress (const juce::String& address);

    /** Empty in both programs; when set they replace opening a web page, opening a document and
        finding an installed document. */
    std::function<void (const juce::URL&)> openUrlHook;
    std::function<void (const juce::File&)> openDocumentHook;
    std::function<juce::File (const juce::String&)> locateDocumentHook;

    //==============================================================================
    // Widgets, for the hooks and for tests

    Plonkwerk::UI::InkButton& inkButton (Plonkwerk::UI::InkButtonRole role) noexcept;
    Plonkwerk::UI::ChapterButton& chapterTab (int i) noexcept { return *chapterTabs[juce::jlimit (0, 3, i)]; }
    const juce::OwnedArray<Plonkwerk::UI::PresetCard>& getPresetCards() const noexcept { return presetCards; }
    const juce::OwnedArray<Plonkwerk::UI::ZorpTile>& getZorpTiles() const noexcept { return zorpTiles; }
    const juce::OwnedArray<Plonkwerk::UI::BlortBurst>& getBlortBursts() const noexcept { return blortBursts; }
    Plonkwerk::UI::SpeechBubble& getVocalBubble() noexcept { return vocalBubble; }
    Plonkwerk::UI::SpeechBubble& getPresetBubble() noexcept { return presetBubble; }

private:
    void addToPage (juce::Component& component, const juce::String& componentId, juce::Rectangle<int> bounds,
                    const juce::String& tooltip);
    void buildPalette();
    void wireCallbacks();
    void setUpSize();
    void onRecordClicked();
    void onExportClicked (bool mp3);
    void showDropTarget (bool overBlortLanes, bool dragging);
    void writeAfterAsking (const juce::File& chosen, const juce::File& target, std::function<void (const juce::File&)> write);
    void saveProjectTo (const juce::File& target);
    juce::Component* pointerComponent() const;

    int openChapter = 0;
    PlonkwerkAudioProcessor& processor;
    Plonkwerk::UI::ComicLook comicLook;
    Plonkwerk::UI::SamplePickerLook samplePickerLook;
    juce::TooltipWindow tooltipWindow { this, 600 };
    juce::Component comicPage;
    Plonkwerk::UI::PageBackground pageBackground;
    Plonkwerk::UI::SplashPanel splashPanel;
    Plonkwerk::UI::PanelFrame panelFrame;
    Plonkwerk::UI::FooterStrip footer;
    Plonkwerk::UI::NoticeBanner noticeBanner;
    juce::Component::SafePointer<juce::DialogWindow> aboutWindow;

    // The ink buttons, in InkButtonRole order.
    Plonkwerk::UI::InkButton loadButton, playButton, stopButton, exportWavButton, exportMp3Button, bypassButton,
        lengthButton, clearButton, recordButton, inputButton, loopButton, clearZorpsButton, clearBlortsButton,
        micSettingsButton;

    Plonkwerk::UI::MicMeter micMeter;
    int micStatusCountdown = 0;
    juce::OwnedArray<Plonkwerk::UI::ChapterButton> chapterTabs;
    juce::OwnedArray<Plonkwerk::UI::ZorpTile> zorpTiles;
    juce::OwnedArray<Plonkwerk::UI::BlortBurst> blortBursts;
    Plonkwerk::UI::SpeechBubble vocalBubble, presetBubble;
    Plonkwerk::UI::Selection lastSelection;
    juce::OwnedArray<Plonkwerk::UI::PresetCard> presetCards;
    std::unique_ptr<Plonkwerk::UI::DropEditController> editController;
    std::unique_ptr<Plonkwerk::UI::DropStrip> dropStrip;
    std::unique_ptr<Plonkwerk::UI::CloseUpRow> closeUpRow;
    std::unique_ptr<juce::ButtonParameterAttachment> bypassAttachment;
    std::unique_ptr<juce::FileChooser> fileChooser;
    int fileChooserSerial = 0; // which chooser a result belongs to
    bool fileChooserOpen = false;
    std::unique_ptr<Plonkwerk::UI::SamplePreview> samplePreview;
    std::unique_ptr<Plonkwerk::UI::Prompt> lengthDialog;
    int lengthDialogSerial = 0; // which dialog a late result or follow-up belongs to
    std::unique_ptr<Plonkwerk::UI::Prompt> nameTakeDialog;
    int nameTakeDialogSerial = 0; // which dialog a late result or follow-up belongs to
    int lastPresetIndex = 0;
    juce::StringArray lastMissingSamples; // the processor's missing-sample list the tick last saw
    juce::String transientTitle, transientDetail;
    double transientUntilMs = 0.0;
    int lastShownRecordState = 0;
    juce::String lastRecordStatus;
    double recordStatusUntilMs = 0.0;
    bool scaleReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlonkwerkAudioProcessorEditor)
};

/** BYPASS bound to the tree's "bypass" parameter with the tree's undo manager; null when the tree
    has no such parameter (the button then stays an unbound toggle). */
std::unique_ptr<juce::ButtonParameterAttachment> makeBypassAttachment (juce::AudioProcessorValueTreeState& tree,
                                                                       juce::Button& button);
