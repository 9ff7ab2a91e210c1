// The desktop program's own opening of the audio device over a device manager with a fake device
// type: the saved devices, JUCE's defaults, the ranked output-only fallback, the notice of each
// outcome, and "audioOpenPending" on disk exactly while the drivers are called.

#include "standalone/AudioSetupRules.h"

#include "CaseNames.h"
#include "StandaloneTestRig.h"

#include <gtest/gtest.h>

using namespace Plonkwerk;
using pk::test::FakeDeviceSpec;
using pk::test::OpeningRig;

namespace
{
const FakeDeviceSpec usbInterface { .name = "USB Interface", .input = true, .output = true };
const FakeDeviceSpec usbMic { .name = "Microphone (USB Mic)", .input = true, .output = false };
const FakeDeviceSpec speakers { .name = "Speakers", .input = false, .output = true };
// Opens neither way; its error mentions the input, as a failed duplex open often does.
const FakeDeviceSpec brokenCombo { .name = "Combo", .input = true, .output = true, .outputOpens = false, .inputOpens = false, .error = "Could not open the input device" };
// Plays, but its input does not open.
const FakeDeviceSpec deafCombo { .name = "Combo", .input = true, .output = true, .inputOpens = false, .error = "Input channels are in use" };
const FakeDeviceSpec busySpeakers { .name = "Laptop Speakers", .input = false, .output = true, .outputOpens = false, .error = "Device is busy." };
const FakeDeviceSpec headphones { .name = "Headphones", .input = false, .output = true };
const FakeDeviceSpec virtualCable { .name = "Virtual Cable", .input = false, .output = true };

juce::String setupXml (const char* output, const char* input)
{
    juce::XmlElement e ("DEVICESETUP");
    e.setAttribute ("deviceType", "Fake");
    e.setAttribute ("audioOutputDeviceName", output);
    e.setAttribute ("audioInputDeviceName", input);
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

struct OpeningCase
{
    const char* name;
    std::vector<FakeDeviceSpec> devices;
    int defaultOutput, defaultInput;
    const char* keptOutput; // null: a first start, nothing kept
    const char* keptInput;
    const char* openOutput; // the device that runs afterwards; "" for none
    bool inputRuns;
    const char* status;             // the status line afterwards
    bool noticeWaits;               // the notice timer runs (a pending notice)
    std::vector<const char*> opens; // every open call, in order ("output|input")
};

class OpeningTest : public ::testing::TestWithParam<OpeningCase>
{
};
} // namespace

TEST_P (OpeningTest, OpensAndTellsWhatToPick)
{
    const auto& c = GetParam();
    std::map<juce::String, juce::String> values;
    if (c.keptOutput != nullptr)
        values["audioSetup"] = setupXml (c.keptOutput, c.keptInput);
    OpeningRig rig (c.devices, c.defaultOutput, c.defaultInput, values);

    juce::StringArray pendingSeenByDrivers;
    rig.log->onOpen = [&] (const juce::String&, const juce::String&) {
        pendingSeenByDrivers.add (rig.settings.onDisk ("audioOpenPending"));
    };

    rig.startUpToTheOpening();
    ASSERT_EQ (rig.device(), nullptr) << "the holder's start opens nothing";
    ASSERT_TRUE (rig.log->opens.isEmpty());

    rig.session->getOpening().tryStartAudio();

    auto* device = rig.device();
    EXPECT_EQ (device != nullptr ? device->getName() : juce::String(), juce::String (c.openOutput));
    if (device != nullptr)
    {
        EXPECT_EQ (! device->getActiveInputChannels().isZero(), c.inputRuns);
    }
    EXPECT_EQ (rig.statusText(), juce::String (c.status));
    EXPECT_EQ (rig.statusAlert(), juce::String (c.status).isNotEmpty());
    EXPECT_EQ (rig.session->getNotices().isWaitingToShow(), c.noticeWaits);
    EXPECT_EQ (rig.session->getNotices().hasAudioComeUp(), device != nullptr);

    juce::StringArray expectedOpens;
    for (auto* o : c.opens)
        expectedOpens.add (o);
    EXPECT_EQ (rig.log->opens, expectedOpens);

    // On disk before every driver call, gone once the opening is over.
    EXPECT_EQ (pendingSeenByDrivers.size(), rig.log->opens.size());
    for (const auto& seen : pendingSeenByDrivers)
        EXPECT_EQ (seen, "1");
    EXPECT_EQ (rig.settings.onDisk ("audioOpenPending"), "<absent>");
}

INSTANTIATE_TEST_SUITE_P (
    Outcomes,
    OpeningTest,
    ::testing::Values (
        OpeningCase { "the saved device opens and nothing is shown", { speakers, usbInterface }, 0, 0, "USB Interface", "USB Interface", "USB Interface", true, "", false, { "USB Interface|USB Interface" } },
        OpeningCase { "a first start opens the default devices", { usbMic, speakers }, 0, 0, nullptr, nullptr, "Speakers", true, "", false, { "Speakers|Microphone (USB Mic)" } },
        OpeningCase { "absent saved devices give the defaults", { usbMic, speakers }, 0, 0, "Gone Card", "Gone Mic", "Speakers", true, "", false, { "Speakers|Microphone (USB Mic)" } },
        OpeningCase { "only an output opens", { deafCombo }, 0, 0, "Combo", "Combo", "Combo", false, AudioNotices::micDidntOpen, false, { "Combo|Combo", "Combo|Combo", "Combo|" } },
        OpeningCase { "the fallback tries the ranked outputs in turn", { brokenCombo, virtualCable, busySpeakers, headphones }, 0, 0, nullptr, nullptr, "Headphones", false, AudioNotices::micDidntOpen, false, { "Combo|Combo", "Combo|", "Laptop Speakers|", "Headphones|" } },
        OpeningCase { "nothing opens and the error mentions the input", { brokenCombo }, 0, 0, nullptr, nullptr, "", false, "NO AUDIO: PICK A DEVICE IN OPTIONS (NO SPEAKERS WOULD OPEN)", true, { "Combo|Combo", "Combo|" } },
        OpeningCase { "nothing opens with another error", { busySpeakers }, 0, -1, nullptr, nullptr, "", false, "NO AUDIO: PICK A DEVICE IN OPTIONS (DEVICE IS BUSY)", true, { "Laptop Speakers|", "Laptop Speakers|" } },
        OpeningCase { "a type without devices", {}, -1, -1, "Speakers", "Mic", "", false, AudioNotices::noAudio, true, {} }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });

TEST (AudioOpening, TheFallbackLeavesTheSavedSetupAsTheUsersChoice)
{
    OpeningRig rig ({ deafCombo, speakers }, 0, 0, { { "audioSetup", setupXml ("Combo", "Combo") } });
    rig.startUpToTheOpening();
    rig.session->getOpening().tryStartAudio();
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_TRUE (rig.device()->getActiveInputChannels().isZero());

    // What JUCE's holder stores at its end is the device manager's last chosen state: still the
    // saved setup, and the settings hold it too.
    const auto chosen = rig.deviceManager->createStateXml();
    ASSERT_NE (chosen, nullptr);
    EXPECT_EQ (chosen->getStringAttribute ("audioOutputDeviceName"), "Combo");
    EXPECT_EQ (chosen->getStringAttribute ("audioInputDeviceName"), "Combo");
    EXPECT_EQ (rig.settings.get().getValue ("audioSetup"), setupXml ("Combo", "Combo"));
}

TEST (AudioOpening, TheMicNoticeIsNeverBroughtBackByTheTimer)
{
    OpeningRig rig ({ deafCombo }, 0, 0);
    rig.startUpToTheOpening();
    rig.session->getOpening().tryStartAudio();
    ASSERT_EQ (rig.statusText(), AudioNotices::micDidntOpen);

    rig.processor.setStatusNotice ({}, false); // the user's next action clears the line
    auto& notices = rig.session->getNotices();
    notices.tick();
    EXPECT_EQ (rig.statusText(), "");
    EXPECT_FALSE (notices.isWaitingToShow());
}

TEST (AudioOpening, NothingHappensWithoutAWindowOrWithADeviceRunning)
{
    {
        OpeningRig rig ({ speakers }, 0, -1);
        rig.startUpToTheOpening();
        rig.windowExists = false;
        rig.session->getOpening().tryStartAudio();
        EXPECT_TRUE (rig.log->opens.isEmpty());
        EXPECT_EQ (rig.settings.onDisk ("audioOpenPending"), "<absent>");
    }
    {
        OpeningRig rig ({ speakers }, 0, -1);
        rig.startUpToTheOpening();
        rig.deviceManager->initialise (0, 2, nullptr, true);
        ASSERT_NE (rig.device(), nullptr);
        const auto opensBefore = rig.log->opens.size();
        rig.session->getOpening().tryStartAudio();
        EXPECT_EQ (rig.log->opens.size(), opensBefore);
        EXPECT_EQ (rig.settings.onDisk ("audioOpenPending"), "<absent>");
    }
}

TEST (AudioOpening, StartsAQuarterSecondLaterUnlessTheLastOpeningNeverFinished)
{
    {
        OpeningRig rig ({ speakers }, 0, -1);
        rig.startUpToTheOpening();
        pk::test::DelayedCalls later;
        rig.session->startAudio (later.recorder());
        ASSERT_EQ (later.calls.size(), 1u);
        EXPECT_EQ (later.calls[0].milliseconds, 250);
        EXPECT_TRUE (rig.log->opens.isEmpty()) << "nothing opens before the delay";
        later.runNext();
        EXPECT_NE (rig.device(), nullptr);
    }
    {
        // A second instance started while the first is opening, or a start after a driver hung.
        OpeningRig rig ({ speakers }, 0, -1, { { "audioOpenPending", "1" } });
        rig.startUpToTheOpening();
        pk::test::DelayedCalls later;
        rig.session->startAudio (later.recorder());
        EXPECT_TRUE (later.calls.empty());
        EXPECT_EQ (rig.statusText(), AudioNotices::didntStartLastTime);
        EXPECT_TRUE (rig.statusAlert());
        EXPECT_TRUE (rig.log->opens.isEmpty());
        EXPECT_EQ (rig.settings.onDisk ("audioOpenPending"), "1");

        // The user picks a device in JUCE's dialog: the first running device ends it all.
        rig.deviceManager->initialise (0, 2, nullptr, true);
        rig.session->onAudioDeviceChanged();
        EXPECT_EQ (rig.statusText(), "");
        EXPECT_EQ (rig.settings.onDisk ("audioOpenPending"), "<absent>");
    }
    {
        // The delayed call comes after the program has begun to shut down.
        pk::test::DelayedCalls later;
        std::shared_ptr<pk::test::FakeDeviceLog> log;
        {
            OpeningRig rig ({ speakers }, 0, -1);
            rig.startUpToTheOpening();
            rig.session->startAudio (later.recorder());
            log = rig.log;
        }
        later.runNext();
        EXPECT_TRUE (log->opens.isEmpty());
    }
}
