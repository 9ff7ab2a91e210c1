/*
 * Keeps one optional hook for the whole process and runs it on each processor that
 * createPluginFilter makes. The setter and the factory share a mutex-guarded slot; the factory
 * copies the hook out and calls it unlocked, so a hook may itself set another.
 */
#include "processor/ProcessorFactory.h"

#include "processor/PluginProcessor.h"

#include <mutex>

namespace
{
struct FactoryHookSlot
{
    std::mutex lock;
    Plonkwerk::ProcessorFactoryHook hook;
};

FactoryHookSlot& factoryHookSlot()
{
    static FactoryHookSlot slot; // initialised once, thread-safely
    return slot;
}
}

namespace Plonkwerk
{

void setProcessorFactoryHook (ProcessorFactoryHook hook)
{
    auto& slot = factoryHookSlot();
    const std::lock_guard<std::mutex> guard (slot.lock);
    slot.hook = std::move (hook);
}

} // namespace Plonkwerk

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    Plonkwerk::ProcessorFactoryHook hook;
    {
        auto& slot = factoryHookSlot();
        const std::lock_guard<std::mutex> guard (slot.lock);
        hook = slot.hook;
    }

    auto processor = std::make_unique<PlonkwerkAudioProcessor>();
    if (hook)
        hook (*processor);
    // Ownership passes to the caller only here, so a hook that throws does not leak the processor.
    return processor.release();
}
