// The editor's vocal and sample choosers and its file drops. This build leaves each of these steps
// empty: LOAD VOCAL is on the page and wired, and the page takes no files yet.

#include "ui/editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

void PlonkwerkAudioProcessorEditor::chooseVocal()
{
}

bool PlonkwerkAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void PlonkwerkAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
}

void PlonkwerkAudioProcessorEditor::fileDragMove (const juce::StringArray&, int, int)
{
}

void PlonkwerkAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
}

void PlonkwerkAudioProcessorEditor::filesDropped (const juce::StringArray&, int, int)
{
}
