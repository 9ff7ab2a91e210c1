// JUCE's own standalone holder, made the way the desktop program makes it: from the reduced setup
// (it opens no device), with the processor's hooks filled by the factory before the holder is
// done, the feedback muting switched off, the saved setup put back, and the program's own opening
// run over the holder's device manager with a fake device type.

#include "processor/PluginProcessor.h"
#include "processor/ProcessorFactory.h"
#include "standalone/AudioSetupRules.h"
#include "standalone/JuceStandaloneWrapper.h"
#include "standalone/StandaloneHolder.h"
#include "standalone/StandaloneSession.h"

#include "StandaloneTestRig.h"

#include <gtest/gtest.h>

using namespace Plonkwerk;
using pk::test::FakeDeviceSpec;
using pk::test::SettingsOnDisk;

namespace
{
juce::String setupXml (const char* type, const char* output, const char* input)
{
    juce::XmlElement e ("DEVICESETUP");
    e.setAttribute ("deviceType", type);
    e.setAttribute ("audioOutputDeviceName", output);
    e.setAttribute ("audioInputDeviceName", input);
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** The program's start without a window: session, factory hook and the holder alone. */
struct HolderRig
{
    explicit HolderRig (const std::map<juce::String, juce::String>& values = {}) : settings (values)
    {
        session = std::make_unique<StandaloneSession> (settings.get(), [this] { return partsOf (holder.get()); });
        session->prepareSettingsForHolder();
        setProcessorFactoryHook ([this] (PlonkwerkAudioProcessor& p) {
            madeByFactory = &p;
            holderExistedWhenHooked = holder != nullptr;
            fillStandaloneHooks (p, [this] (const juce::AudioProcessor& a) -> juce::StandalonePluginHolder* {
                return holder != nullptr && holder->processor.get() == &a ? holder.get() : nullptr;
            });
        });
        holder = std::make_unique<juce::StandalonePluginHolder> (&settings.get(), false);
    }

    ~HolderRig()
    {
        setProcessorFactoryHook ({});
        endRun();
    }

    /** The end of the run: the holder goes (storing its keys), then the restore. */
    void endRun()
    {
        if (session == nullptr)
            return;
        session->stopNotices();
        holder.reset();
        session->restoreAfterHolder();
        session.reset();
    }

    PlonkwerkAudioProcessor* processor() const { return dynamic_cast<PlonkwerkAudioProcessor*> (holder->processor.get()); }

    SettingsOnDisk settings;
    std::unique_ptr<StandaloneSession> session;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    PlonkwerkAudioProcessor* madeByFactory = nullptr;
    bool holderExistedWhenHooked = true;
};
} // namespace

TEST (StandaloneHolder, StartsFromTheReducedSetupWithTheHooksInPlace)
{
    const auto kept = setupXml ("ALSA", "Some Card", "Some Mic");
    HolderRig rig ({ { "audioSetup", kept }, { "shouldMuteInput", "1" } });

    // What the holder read: a setup naming no device, and no input muting.
    EXPECT_EQ (rig.holder->deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE ((bool) rig.holder->shouldMuteInput.getValue());

    // The factory filled the hooks while the holder was still being made, before any editor.
    ASSERT_NE (rig.processor(), nullptr);
    EXPECT_EQ (rig.madeByFactory, rig.processor());
    EXPECT_FALSE (rig.holderExistedWhenHooked);
    EXPECT_EQ (rig.processor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (rig.processor()->openAudioSettings);
    ASSERT_TRUE (rig.processor()->micSourceProvider);
    const auto source = rig.processor()->micSourceProvider();
    EXPECT_EQ (source.kind, 2);
    EXPECT_FALSE (source.deviceOpen);
    EXPECT_FALSE (source.hasInput);
    EXPECT_EQ (source.label, "");

    rig.session->adoptHolder (*rig.holder);
    EXPECT_EQ (rig.settings.get().getValue ("audioSetup"), kept);
    EXPECT_FALSE (rig.holder->processorHasPotentialFeedbackLoop);
    EXPECT_FALSE ((bool) rig.holder->shouldMuteInput.getValue());

    // No run chose a device: the saved setup is still there after the holder's end.
    rig.endRun();
    EXPECT_EQ (rig.settings.get().getValue ("audioSetup"), kept);
}

TEST (StandaloneHolder, AFirstStartWithNothingChosenLeavesNoAudioSetup)
{
    HolderRig rig;
    EXPECT_EQ (rig.settings.get().getValue ("audioSetup"), "<DEVICESETUP/>");
    rig.session->adoptHolder (*rig.holder);
    EXPECT_FALSE (rig.settings.get().containsKey ("audioSetup"));
    rig.endRun();
    EXPECT_FALSE (rig.settings.get().containsKey ("audioSetup"));
    rig.settings.get().saveIfNeeded();
    EXPECT_EQ (rig.settings.onDisk ("audioSetup"), "<absent>");
}

TEST (StandaloneHolder, ADeviceChosenInTheRunIsKept)
{
    HolderRig rig ({ { "audioSetup", setupXml ("ALSA", "Old Card", "Old Mic") } });
    rig.session->adoptHolder (*rig.holder);

    // The user picks a device of another type in JUCE's dialog.
    rig.holder->deviceManager.addAudioDeviceType (std::make_unique<pk::test::FakeAudioDeviceType> (
        std::vector<FakeDeviceSpec> { { .name = "Studio Card", .input = true, .output = true } }, 0, 0, "Fake"));
    rig.holder->deviceManager.setCurrentAudioDeviceType ("Fake", true);
    ASSERT_NE (rig.holder->deviceManager.getCurrentAudioDevice(), nullptr);

    rig.endRun();
    const auto stored = readAudioSetup (rig.settings.get());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("deviceType"), "Fake");
    EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), "Studio Card");
}

TEST (StandaloneHolder, TheOpeningRunsOverTheHoldersDeviceManager)
{
    // The saved setup names a device of the fake type, which the holder does not know at its
    // start (so its start picks another type and opens nothing), and which is added before the
    // opening as a driver would be found.
    HolderRig rig ({ { "audioSetup", setupXml ("Fake", "Studio Card", "Studio Card") } });
    rig.session->adoptHolder (*rig.holder);
    auto type = std::make_unique<pk::test::FakeAudioDeviceType> (
        std::vector<FakeDeviceSpec> { { .name = "Studio Card", .input = true, .output = true } }, 0, 0, "Fake");
    auto log = type->log;
    rig.holder->deviceManager.addAudioDeviceType (std::move (type));
    ASSERT_EQ (rig.holder->deviceManager.getCurrentAudioDevice(), nullptr);

    rig.session->getOpening().tryStartAudio();
    auto* device = rig.holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Studio Card");
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (log->opens, juce::StringArray ("Studio Card|Studio Card"));
    EXPECT_EQ (rig.processor()->getStatusNotice().text, "");

    const auto source = rig.processor()->micSourceProvider();
    EXPECT_EQ (source.label, "Studio Card (Input 1 / Input 2)");
    EXPECT_TRUE (source.hasInput);
    EXPECT_TRUE (source.deviceOpen);
}
