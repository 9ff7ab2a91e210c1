#pragma once

#include <functional>

class PlonkwerkAudioProcessor;

namespace Plonkwerk
{

/** Runs on every processor that JUCE's wrappers make through createPluginFilter, right after it
    is made and before the wrapper uses it (so before any editor of it exists). */
using ProcessorFactoryHook = std::function<void (PlonkwerkAudioProcessor&)>;

/** Sets the hook that createPluginFilter runs; an empty function removes it. Nothing sets it in
    the plug-in; the desktop program fills its processor hooks here, so that they are in place
    before JUCE's standalone window builds the editor, and again for a processor that the
    window's "Reset to default state" makes. Any thread. */
void setProcessorFactoryHook (ProcessorFactoryHook hook);

} // namespace Plonkwerk
