/*
 * Links a processor to the JUCE holder that owns it, so that its hooks can reach the device
 * manager and the settings dialog. The hooks keep a finder instead of a holder pointer and search
 * again at each call, so they can be filled before the holder can be found.
 */
#include "standalone/StandaloneHolder.h"

#include "processor/PluginProcessor.h"
#include "processor/host/AlsaCapture.h"
#include "standalone/JuceStandaloneWrapper.h"
#include "standalone/MicSourceFromDevice.h"

#include <memory>

namespace Plonkwerk
{

juce::StandalonePluginHolder* findWindowHolder (const juce::AudioProcessor& processor)
{
    auto& desktop = juce::Desktop::getInstance();
    // Other desktop components fail the cast and are passed over; matching by processor address
    // picks the right window.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (desktop.getComponent (i)))
            if (auto* holder = window->pluginHolder.get(); holder != nullptr && holder->processor.get() == &processor)
                return holder;
    return nullptr;
}

StandaloneParts partsOf (juce::StandalonePluginHolder* holder)
{
    if (holder == nullptr)
        return {};
    return { &holder->deviceManager, holder->processor.get() };
}

void fillStandaloneHooks (PlonkwerkAudioProcessor& processor, HolderFinder findHolder)
{
    // Shared, because copies of the hook's std::function have to use the same cache.
    auto captureNames = std::make_shared<DefaultCaptureNameCache> ([] { return defaultCaptureDeviceName(); });

    processor.micSourceProvider = [&processor, findHolder, captureNames] {
        auto* holder = findHolder != nullptr ? findHolder (processor) : nullptr;
        if (holder == nullptr)
            return micSourceWithoutDevice();

        const auto& deviceManager = holder->deviceManager;
        auto* device = deviceManager.getCurrentAudioDevice();
        // The type is part of the key, so devices of the same name under two types are looked up
        // separately; a change of device makes a new key and so a new lookup.
        const auto deviceKey = device != nullptr ? device->getTypeName() + "/" + device->getName() : juce::String();
        return makeMicSource (deviceManager, [&] { return captureNames->nameFor (deviceKey); });
    };

    processor.openAudioSettings = [&processor, findHolder] {
        if (auto* holder = findHolder != nullptr ? findHolder (processor) : nullptr)
            holder->showAudioSettingsDialog();
    };
}

void switchOffFeedbackMuting (juce::StandalonePluginHolder& holder)
{
    holder.processorHasPotentialFeedbackLoop = false;
    holder.shouldMuteInput.setValue (false);
}

} // namespace Plonkwerk
