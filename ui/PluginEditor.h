#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PlonkwerkAudioProcessor;

/** The editor of the processor. This build shows a plain page with the program's name and
    the current preset; the comic page replaces it. */
class PlonkwerkAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlonkwerkAudioProcessorEditor (PlonkwerkAudioProcessor& processor);
    ~PlonkwerkAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    PlonkwerkAudioProcessor& getProcessor() const noexcept { return owner; }

private:
    PlonkwerkAudioProcessor& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlonkwerkAudioProcessorEditor)
};
