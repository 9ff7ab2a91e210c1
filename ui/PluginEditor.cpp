/*
 * Paints a fixed-size page with the program's name above the middle and the current preset's name
 * below it.
 */
#include "ui/PluginEditor.h"

#include "document/PresetTable.h"
#include "processor/PluginProcessor.h"

PlonkwerkAudioProcessorEditor::PlonkwerkAudioProcessorEditor (PlonkwerkAudioProcessor& audioProcessor)
    : juce::AudioProcessorEditor (audioProcessor), owner (audioProcessor)
{
    setSize (836, 640);
}

PlonkwerkAudioProcessorEditor::~PlonkwerkAudioProcessorEditor() = default;

void PlonkwerkAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfffdf6e3));
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (40.0f, juce::Font::bold));
    // The upper half is aligned to its bottom and the lower half to its top, so the two texts meet
    // at mid-height, y = 320.
    g.drawText ("PLONKWERK", getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centredBottom);

    // The index is used unchecked, so getPresetIndex() has to stay within the table.
    const auto& row = pk::drop::PresetTable[(size_t) owner.getPresetIndex()];
    g.setFont (juce::Font (22.0f));
    g.drawText (juce::String::fromUTF8 (row.name), getLocalBounds().removeFromBottom (getHeight() / 2),
                juce::Justification::centredTop);
}
