// The audio notice on the processor's shared status line: it waits while another text stands,
// comes back on the timer's next step once the line is empty, and leaves only as an exact copy
// when a device comes up.

#include "standalone/AudioSetupRules.h"

#include "StandaloneTestRig.h"

#include <gtest/gtest.h>

using namespace Plonkwerk;
using pk::test::FakeDeviceSpec;
using pk::test::OpeningRig;

namespace
{
const FakeDeviceSpec speakers { .name = "Speakers", .input = false, .output = true };

struct SlotRig : OpeningRig
{
    SlotRig() : OpeningRig ({ speakers }, 0, -1) {}
    AudioNoticeSlot& slot() { return session->getNotices(); }
    void deviceComesUp()
    {
        deviceManager->initialise (0, 2, nullptr, true);
        session->onAudioDeviceChanged();
    }
};
} // namespace

TEST (AudioNoticeSlot, ShowsOnAnEmptyLineAsAnAlertAndKeepsTheTimerRunning)
{
    SlotRig rig;
    rig.slot().postAudioNotice (AudioNotices::didntStartLastTime);
    EXPECT_EQ (rig.statusText(), AudioNotices::didntStartLastTime);
    EXPECT_TRUE (rig.statusAlert());
    EXPECT_TRUE (rig.slot().isWaitingToShow());
    EXPECT_EQ (rig.slot().timerIntervalMs(), 500);
}

TEST (AudioNoticeSlot, WaitsWhileAnotherTextStandsAndReturnsOnTheNextStepOnceTheLineIsEmpty)
{
    SlotRig rig;
    rig.processor.setStatusNotice ("Could not load voice.wav", true);
    rig.slot().postAudioNotice (AudioNotices::noAudio);
    EXPECT_EQ (rig.statusText(), "Could not load voice.wav");

    rig.slot().tick(); // 500 ms later: the load error still stands
    EXPECT_EQ (rig.statusText(), "Could not load voice.wav");
    EXPECT_TRUE (rig.slot().isWaitingToShow());

    rig.processor.setStatusNotice ({}, false); // cleared by the next action
    rig.slot().tick();                         // at most 500 ms later
    EXPECT_EQ (rig.statusText(), AudioNotices::noAudio);
    EXPECT_TRUE (rig.statusAlert());

    // A later notice replaces the pending one and restarts the timer.
    rig.processor.setStatusNotice ({}, false);
    rig.slot().postAudioNotice ("NO AUDIO: PICK A DEVICE IN OPTIONS (DEVICE IS BUSY)");
    EXPECT_EQ (rig.slot().getPendingAudioNotice(), "NO AUDIO: PICK A DEVICE IN OPTIONS (DEVICE IS BUSY)");
    EXPECT_EQ (rig.statusText(), "NO AUDIO: PICK A DEVICE IN OPTIONS (DEVICE IS BUSY)");
}

TEST (AudioNoticeSlot, ADeviceThatComesUpWithdrawsOnlyAnExactCopy)
{
    struct Row
    {
        const char* onTheLine;
        const char* afterwards;
    };
    const Row rows[] = {
        { AudioNotices::didntStartLastTime, "" },
        { "audio didn't start last time: pick a device in options", "audio didn't start last time: pick a device in options" },
        { "Could not load voice.wav", "Could not load voice.wav" },
    };
    for (const auto& row : rows)
    {
        SlotRig rig;
        rig.slot().postAudioNotice (AudioNotices::didntStartLastTime);
        rig.processor.setStatusNotice (row.onTheLine, true);
        rig.deviceComesUp();
        EXPECT_TRUE (rig.slot().hasAudioComeUp());
        EXPECT_EQ (rig.statusText(), juce::String (row.afterwards)) << row.onTheLine;

        // The timer finds audio up and stops, without touching the line.
        rig.processor.setStatusNotice ({}, false);
        rig.slot().tick();
        EXPECT_FALSE (rig.slot().isWaitingToShow());
        EXPECT_EQ (rig.statusText(), "");
    }
}

TEST (AudioNoticeSlot, ALaterDeviceChangeLeavesTheLineAlone)
{
    SlotRig rig;
    rig.slot().postAudioNotice (AudioNotices::noAudio);
    rig.deviceComesUp();
    ASSERT_EQ (rig.statusText(), "");

    // The same text again (say from somewhere else), then the device changes once more.
    rig.processor.setStatusNotice (AudioNotices::noAudio, true);
    rig.deviceManager->closeAudioDevice();
    rig.deviceManager->initialise (0, 2, nullptr, true);
    rig.session->onAudioDeviceChanged();
    EXPECT_EQ (rig.statusText(), AudioNotices::noAudio);

    // Once audio has come up a new notice never reaches the line.
    rig.processor.setStatusNotice ({}, false);
    rig.slot().postAudioNotice (AudioNotices::noAudio);
    EXPECT_EQ (rig.statusText(), "");
}

TEST (AudioNoticeSlot, WithoutAWindowNothingIsShownAndTheTimerStops)
{
    SlotRig rig;
    rig.windowExists = false;
    rig.slot().postAudioNotice (AudioNotices::noAudio);
    EXPECT_EQ (rig.statusText(), "");
    EXPECT_TRUE (rig.slot().isWaitingToShow());
    rig.slot().tick();
    EXPECT_FALSE (rig.slot().isWaitingToShow());
    EXPECT_EQ (rig.statusText(), "");

    // A device change without a window does nothing either.
    rig.deviceManager->initialise (0, 2, nullptr, true);
    rig.session->onAudioDeviceChanged();
    EXPECT_FALSE (rig.slot().hasAudioComeUp());
}
