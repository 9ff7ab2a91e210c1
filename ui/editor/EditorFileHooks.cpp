// The editor's file choosers (one at a time), the vocal chooser, the sample picker and the files
// dragged onto the page: onto the drop strip's BLORTS or UNDER lane a file becomes a sample Blort
// at the time under the pointer, anywhere else it loads as the vocal.

#include "ui/editor/PluginEditor.h"

#include "processor/PlatformPaths.h"
#include "processor/PluginProcessor.h"
#include "ui/picker/SampleFolders.h"

#include <cmath>

using namespace Plonkwerk::UI;

namespace
{
constexpr int openFileFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
}

void PlonkwerkAudioProcessorEditor::openFileChooser (const FileChooserSpec& spec, std::function<void (const juce::File&)> onResult)
{
    // The chooser open before closes first, without a result: its serial is no longer current.
    fileChooser.reset();
    const int serial = ++fileChooserSerial;
    fileChooserOpen = true;

    auto onDone = [editor = juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> (this), serial,
                   onResult = std::move (onResult)] (const juce::File& chosen) {
        if (editor == nullptr || editor->fileChooserSerial != serial || ! editor->fileChooserOpen)
            return;
        editor->fileChooserOpen = false;
        if (onResult)
            onResult (chosen);
    };

    if (presenter.launchChooser)
        fileChooser = presenter.launchChooser (spec, std::move (onDone));
}

juce::String PlonkwerkAudioProcessorEditor::audioFilePatterns() const
{
    return processor.formatManager.getWildcardForAllFormats();
}

//==============================================================================
juce::File PlonkwerkAudioProcessorEditor::vocalChooserFolder() const
{
    juce::File folder;
    const auto vocal = processor.getVocal();

    if (vocal != nullptr && vocal->takeId.isEmpty())
        folder = vocal->source.getParentDirectory();
    else if (vocal != nullptr && Plonkwerk::isAbsolutePath (vocal->takeFile) && juce::File (vocal->takeFile).existsAsFile())
        folder = juce::File (vocal->takeFile).getParentDirectory();
    else
        folder = processor.takesFolderProvider ? processor.takesFolderProvider() : processor.takesFolder();

    return folder.isDirectory() ? folder : Plonkwerk::musicFolder();
}

void PlonkwerkAudioProcessorEditor::chooseVocal()
{
    FileChooserSpec spec;
    spec.title = "Choose a dry vocal";
    spec.start = vocalChooserFolder();
    spec.patterns = audioFilePatterns();
    spec.native = true;
    spec.flags = openFileFlags;
    openFileChooser (spec, [this] (const juce::File& chosen) { vocalChooserResult (chosen); });
}

void PlonkwerkAudioProcessorEditor::vocalChooserResult (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty() || ! chosen.existsAsFile())
        return;

    // A recorded take that is still loading will not ask to be named.
    processor.clearTakeNameRequest();
    processor.startVocalLoad (chosen);
}

//==============================================================================
juce::File PlonkwerkAudioProcessorEditor::sampleChooserFallback() const
{
    const auto vocal = processor.getVocal();
    if (vocal != nullptr && vocal->takeId.isEmpty())
        return vocal->source.getParentDirectory();
    return {};
}

void PlonkwerkAudioProcessorEditor::chooseSample (std::function<void (const juce::File&)> onChosen)
{
    const auto start = sampleStartFolder (sampleChooserFallback());

    // The old picker closes before its pane goes (the pane is a child of its window).
    fileChooser.reset();
    samplePreview = std::make_unique<SamplePreview>();
    samplePreview->playFile = [this] (const juce::File& file) { return processor.previewPlayer.play (file, processor.formatManager); };
    samplePreview->stopPlaying = [this] { processor.previewPlayer.stop(); };
    samplePreview->isPlaying = [this] { return processor.previewPlayer.isSounding(); };

    FileChooserSpec spec;
    spec.title = "Choose a sample: click a sound to hear it";
    spec.start = start;
    spec.patterns = audioFilePatterns();
    spec.native = false;
    spec.parent = this;
    spec.flags = openFileFlags;
    spec.preview = samplePreview.get();
    openFileChooser (spec, [this, onChosen = std::move (onChosen)] (const juce::File& chosen) {
        sampleChooserResult (chosen, onChosen);
    });

    // The window just opened takes the picker's look at once.
    applyLookToFileChoosers (samplePickerLook);
}

void PlonkwerkAudioProcessorEditor::sampleChooserResult (const juce::File& chosen,
                                                         const std::function<void (const juce::File&)>& onChosen)
{
    // The audition ends whatever the user chose.
    processor.previewPlayer.stop();

    if (chosen.getFullPathName().isEmpty() || ! chosen.existsAsFile())
        return;

    rememberSampleFolder (chosen);
    if (onChosen)
        onChosen (chosen);
}

//==============================================================================
bool PlonkwerkAudioProcessorEditor::isOverBlortLanes (int x, int y) const
{
    if (dropStrip == nullptr)
        return false;

    const auto p = dropStrip->getLocalPoint (this, juce::Point<float> ((float) x, (float) y));
    if (! (p.x >= 0.0f && p.x < (float) dropStrip->getWidth() && p.y >= 0.0f && p.y < (float) dropStrip->getHeight()))
        return false;

    const auto lane = dropStrip->laneAt (p.y);
    return lane == StripLane::blorts || lane == StripLane::under;
}

void PlonkwerkAudioProcessorEditor::showDropTarget (bool overBlortLanes, bool dragging)
{
    panelFrame.setHighlighted (dragging && overBlortLanes);
    splashPanel.setDragHint (dragging && ! overBlortLanes);
}

void PlonkwerkAudioProcessorEditor::addDroppedSample (const juce::File& file, double time, pk::drop::BlortLane lane)
{
    // The Blort takes the file's own length, or 1 s when no reader opens it (it is then listed as
    // a missing sample); a ninth Blort is not added.
    if (std::isfinite (time) && file != juce::File())
        editController->addSampleBlortAt (file, time, lane);
    refreshDropViews();
}

bool PlonkwerkAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Any file: the extension is not looked at before the drop.
    return ! files.isEmpty();
}

void PlonkwerkAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int x, int y)
{
    showDropTarget (isOverBlortLanes (x, y), true);
}

void PlonkwerkAudioProcessorEditor::fileDragMove (const juce::StringArray&, int x, int y)
{
    showDropTarget (isOverBlortLanes (x, y), true);
}

void PlonkwerkAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    showDropTarget (false, false);
}

void PlonkwerkAudioProcessorEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    showDropTarget (false, false);

    // Only the first file counts. The desktop hands over full paths; anything else names no file
    // of its own (JUCE would resolve it against the working folder).
    if (files.isEmpty())
        return;
    const auto& path = files[0];
    const bool named = Plonkwerk::isAbsolutePath (path);

    if (isOverBlortLanes (x, y))
    {
        const auto p = dropStrip->getLocalPoint (this, juce::Point<float> ((float) x, (float) y));
        const auto lane = dropStrip->laneAt (p.y) == StripLane::under ? pk::drop::BlortLane::under : pk::drop::BlortLane::over;
        addDroppedSample (named ? juce::File (path) : juce::File(), dropStrip->xToTime ((double) p.x), lane);
        return;
    }

    if (! named)
        return;

    processor.clearTakeNameRequest();
    processor.startVocalLoad (juce::File (path));
}
