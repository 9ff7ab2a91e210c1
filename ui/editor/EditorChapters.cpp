/*
 * Switches the page between its chapters by showing one chapter's widgets and hiding the others',
 * and refreshes the views of the drop after an edit. The drop strip may not exist yet when either
 * runs.
 */
#include "ui/editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

using namespace Plonkwerk::UI;

void PlonkwerkAudioProcessorEditor::showChapter (int chapter)
{
    openChapter = juce::jlimit (0, numChapters - 1, chapter);
    const bool standalone = isStandalone();
    const bool vocal = openChapter == vocalChapter;

    loadButton.setVisible (vocal);
    recordButton.setVisible (vocal);
    micMeter.setVisible (vocal);
    // INPUT and MIC SETTINGS share one rectangle in the button table, so these two conditions must
    // never both hold: the plug-in can show the first, the desktop program the second.
    inputButton.setVisible (vocal && ! standalone);
    micSettingsButton.setVisible (vocal && standalone && processor.openAudioSettings != nullptr);

    for (auto* card : presetCards)
        card->setVisible (openChapter == presetsChapter);

    for (auto* burst : blortBursts)
        burst->setVisible (openChapter == blortsChapter);
    clearBlortsButton.setVisible (openChapter == blortsChapter);

    for (auto* tile : zorpTiles)
        tile->setVisible (openChapter == zorpsChapter);
    clearZorpsButton.setVisible (openChapter == zorpsChapter);

    vocalBubble.setVisible (false);
    presetBubble.setVisible (false);

    if (dropStrip != nullptr)
        dropStrip->setVocalChapterOpen (vocal);

    refreshPalette();
}

void PlonkwerkAudioProcessorEditor::refreshDropViews()
{
    if (dropStrip != nullptr)
        dropStrip->refreshStrip();
    if (closeUpRow != nullptr)
        closeUpRow->refresh();
}
