// The processor's notice service: its start loads the state of the settings file and checks the
// schedule; a fetch that is running when the processor goes is cancelled and joined.

#include "SignedNoticeSettings.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorNotices, TheStartLoadsTheStoredNoticeAndChecksTheSchedule)
{
    pk::test::SignedNoticeSettings settings; // "noticeCheckedAt" is now: nothing is due
    settings.storeOutOfDateNotice();
    PlonkwerkAudioProcessor processor;
    processor.noticeService.publicKeyOverride = settings.publicKey();
    EXPECT_FALSE (processor.noticeService.isVersionOutOfDate()); // nothing is read before the start

    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.noticeService.isVersionOutOfDate());
    EXPECT_EQ (processor.noticeService.banner().kind, pk::notice::outOfDateBanner);
    EXPECT_FALSE (processor.noticeService.isBusy());
}

TEST (ProcessorNotices, ADueFetchStartsAndEndsWithTheProcessor)
{
    pk::test::SignedNoticeSettings settings;
    settings.removeValue ("noticeCheckedAt");
    const auto before = juce::Time::currentTimeMillis() / 1000;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        PlonkwerkAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512); // the test program's notice address refuses connections
        EXPECT_TRUE (processor.noticeService.isBusy());
        EXPECT_GE (settings.value ("noticeCheckedAt").getLargeIntValue(), before);
    }
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
}
