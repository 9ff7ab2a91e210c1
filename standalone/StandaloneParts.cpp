/*
 * Narrows the processor by a checked cast, which also gives null for null, and wraps JUCE's
 * one-shot timer as a DelayedCall.
 */
#include "standalone/StandaloneParts.h"

#include "processor/PluginProcessor.h"

namespace Plonkwerk
{

PlonkwerkAudioProcessor* StandaloneParts::plonkwerkProcessor() const
{
    return dynamic_cast<PlonkwerkAudioProcessor*> (processor);
}

DelayedCall messageThreadDelayedCall()
{
    return [] (int milliseconds, std::function<void()> call) {
        juce::Timer::callAfterDelay (milliseconds, std::move (call));
    };
}

} // namespace Plonkwerk
