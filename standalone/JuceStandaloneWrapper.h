#pragma once

// JUCE's standalone wrapper (header only): juce::StandalonePluginHolder, which makes the processor
// through createPluginFilter and owns the device manager, and juce::StandaloneFilterWindow.
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
