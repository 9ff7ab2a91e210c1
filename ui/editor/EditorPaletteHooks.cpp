// The editor's preset cards, Zorp tiles, Blort bursts, keys and the block, clear and length menus.
// This build leaves each of these steps empty: the controls are on the page and wired, and do
// nothing yet.

#include "ui/editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

using namespace Plonkwerk::UI;

void PlonkwerkAudioProcessorEditor::applyPreset (int)
{
}

void PlonkwerkAudioProcessorEditor::toggleZorp (pk::drop::ZorpKind)
{
}

void PlonkwerkAudioProcessorEditor::toggleBlort (pk::drop::BlortKind)
{
}

void PlonkwerkAudioProcessorEditor::refreshPalette()
{
}

bool PlonkwerkAudioProcessorEditor::keyPressed (const juce::KeyPress&)
{
    return false;
}

void PlonkwerkAudioProcessorEditor::showBlockMenu (Selection)
{
}

void PlonkwerkAudioProcessorEditor::showClearMenu()
{
}

void PlonkwerkAudioProcessorEditor::clearBlocks (int)
{
}

void PlonkwerkAudioProcessorEditor::showLengthMenu()
{
}

void PlonkwerkAudioProcessorEditor::closeLengthDialog()
{
    lengthDialog.reset();
}
