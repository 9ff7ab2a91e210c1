// The microphone source the desktop program reports to the mic panel, read off its device
// manager, and the processor hooks that JUCE's holder has before the editor is built.

#include "processor/PluginProcessor.h"
#include "standalone/MicSourceFromDevice.h"

#include "CaseNames.h"
#include "FakeAudioDevices.h"

#include <gtest/gtest.h>

using namespace Plonkwerk;
using pk::test::FakeDeviceSpec;

namespace
{
// One row: the setup to open and what makeMicSource must report for it. An empty defaultCapture
// plays a lookup that finds no capture card.
struct MicCase
{
    const char* name;
    const char* inputDevice; // the input the setup names; null opens no device at all
    int activeInputs;        // how many input channels are switched on
    const char* defaultCapture;
    const char* label;
    bool hasInput;
};

class MicSourceTest : public ::testing::TestWithParam<MicCase>
{
};
} // namespace

TEST_P (MicSourceTest, NamesTheInputAndItsChannels)
{
    const auto& c = GetParam();
    std::vector<FakeDeviceSpec> devices {
        { .name = "Speakers", .input = false, .output = true },
        { .name = "Microphone (USB Mic)", .input = true, .output = false },
        { .name = "Default ALSA Input", .input = true, .output = false },
        { .name = "Line In (   )", .input = true, .output = false },
    };
    auto manager = pk::test::makeFakeDeviceManager (std::make_unique<pk::test::FakeAudioDeviceType> (devices, 0, 0));
    // Skipping this block leaves the manager without a device, so the null row checks the closed
    // state: empty label, no input, deviceOpen false.
    if (c.inputDevice != nullptr)
    {
        manager->initialise (0, 2, nullptr, false); // the default output, no input
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "Speakers";
        setup.inputDeviceName = c.inputDevice;
        // With this flag true JUCE would choose the channels itself, from the input count given to
        // initialise (0 here), and the mask set next would have no effect.
        setup.useDefaultInputChannels = false;
        // A count of 2 sets bits 0 and 1, which the label shows as "Input 1 / Input 2". A count of
        // 0 sets none: the device is still named, but hasInput must be false.
        setup.inputChannels.setRange (0, c.activeInputs, true);
        setup.useDefaultOutputChannels = true;
        // JUCE returns an error text here, empty on success. Stopping at once keeps a failed
        // opening from showing up as a wrong label below.
        ASSERT_EQ (manager->setAudioDeviceSetup (setup, true), "");
        ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);
    }

    int lookups = 0;
    const auto source = makeMicSource (*manager, [&] {
        ++lookups;
        return juce::String (c.defaultCapture);
    });
    EXPECT_EQ (source.kind, 2);
    EXPECT_EQ (source.label, juce::String (c.label));
    EXPECT_EQ (source.hasInput, c.hasInput);
    EXPECT_EQ (source.deviceOpen, c.inputDevice != nullptr);
    EXPECT_TRUE (source.armed);
    EXPECT_TRUE (source.monitoring);
    // The default capture device is asked only for the driver's generic default input.
    EXPECT_EQ (lookups, c.inputDevice != nullptr && juce::String (c.inputDevice).startsWith ("Default") ? 1 : 0);
}

// GoogleTest accepts only unique parameter names made of letters, digits and underscores, so the
// readable row names go through caseName first.
INSTANTIATE_TEST_SUITE_P (
    Devices,
    MicSourceTest,
    ::testing::Values (
        MicCase { "no device", nullptr, 0, "", "", false },
        MicCase { "two active channels", "Microphone (USB Mic)", 2, "", "USB Mic (Input 1 / Input 2)", true },
        MicCase { "one active channel", "Microphone (USB Mic)", 1, "", "USB Mic (Input 1)", true },
        MicCase { "no active channel", "Microphone (USB Mic)", 0, "", "USB Mic", false },
        MicCase { "blank bracketed part keeps the trimmed name", "Line In (   )", 1, "", "Line In (   ) (Input 1)", true },
        MicCase { "the generic default input takes the capture card's name", "Default ALSA Input", 2, " HDA Intel PCH ", "HDA Intel PCH (Input 1 / Input 2)", true },
        MicCase { "the generic default input without a capture card", "Default ALSA Input", 2, "", "Default ALSA Input (Input 1 / Input 2)", true }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

// The list holds an output alone, so the setup has no input name and the label must come from the
// open device: "Headphones (USB Headset)" gives "USB Headset". Two inputs are requested and none
// exists, hence hasInput is false while deviceOpen is true.
TEST (MicSource, WithoutAnInputInTheSetupTheDeviceNamesIt)
{
    auto manager = pk::test::makeFakeDeviceManager (std::make_unique<pk::test::FakeAudioDeviceType> (
        std::vector<FakeDeviceSpec> { { .name = "Headphones (USB Headset)", .input = false, .output = true } }, 0, -1));
    manager->initialise (2, 2, nullptr, false);
    ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);
    const auto source = makeMicSource (*manager, {});
    EXPECT_EQ (source.label, "USB Headset");
    EXPECT_FALSE (source.hasInput);
    EXPECT_TRUE (source.deviceOpen);
}

// The counter is part of the returned name, so a repeated "Card 1" proves that the cache answered
// by itself. Going back to the first key gives "Card 3", not "Card 1": a change of device drops
// the earlier answer, so a default that changed meanwhile is picked up.
TEST (MicSource, TheDefaultCaptureNameIsAskedOncePerDevice)
{
    int lookups = 0;
    DefaultCaptureNameCache cache ([&] { return juce::String ("Card ") + juce::String (++lookups); });
    EXPECT_EQ (cache.nameFor ("ALSA/Default ALSA Input"), "Card 1");
    EXPECT_EQ (cache.nameFor ("ALSA/Default ALSA Input"), "Card 1");
    EXPECT_EQ (cache.nameFor ("ALSA/USB"), "Card 2");
    EXPECT_EQ (cache.nameFor ("ALSA/Default ALSA Input"), "Card 3");
    EXPECT_EQ (lookups, 3);
}
