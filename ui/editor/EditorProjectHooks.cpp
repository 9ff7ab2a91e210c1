// The editor's project and export dialogs, the footer's menus, help and About, and the notice
// banner's link. This build leaves the dialogs and menus empty (their buttons are on the page and
// wired); the banner's link opens.

#include "ui/editor/PluginEditor.h"
#include "ui/editor/WebAddress.h"

#include "processor/PluginProcessor.h"

using namespace Plonkwerk::UI;

void PlonkwerkAudioProcessorEditor::exportDialog (const juce::String&)
{
}

void PlonkwerkAudioProcessorEditor::projectDialog (bool)
{
}

void PlonkwerkAudioProcessorEditor::showSoundPackMenu()
{
}

void PlonkwerkAudioProcessorEditor::showHelpMenu()
{
}

void PlonkwerkAudioProcessorEditor::openBannerAddress (const juce::String& address)
{
    // JUCE's own launcher hands the address to a shell on Linux; this one never does.
    if (isOpenableBannerAddress (address))
        Plonkwerk::openWebAddress (address);
}
