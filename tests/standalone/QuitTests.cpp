// A quit request closes every modal component and asks again 100 ms later until none is left;
// SIGTERM and SIGINT reach the message thread as a quit request.

#include "standalone/QuitRequest.h"
#include "standalone/QuitSignals.h"

#include "StandaloneTestRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>

using namespace Plonkwerk;

namespace
{
/** A dialog that opens itself again when it is told to close, as many times as it is given. */
struct StubbornDialog : juce::Component
{
    explicit StubbornDialog (int reopenings) : reopeningsLeft (reopenings) { open(); }
    ~StubbornDialog() override
    {
        if (isCurrentlyModal (false))
            exitModalState (0);
    }

    void open()
    {
        enterModalState (false, juce::ModalCallbackFunction::create ([this] (int) {
                             if (reopeningsLeft-- > 0)
                                 open();
                         }));
    }

    int reopeningsLeft;
};

struct QuitRig
{
    QuitRig()
    {
        steps.saveState = [this] { ++saves; };
        steps.closeModals = [] { return juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); };
        steps.askAgain = [this] {
            // JUCE finishes a closed modal component on a message of its own, which the 100 ms
            // wait lets through; pass the waiting messages without waiting, then retry.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            handleQuitRequest (steps);
        };
        steps.quit = [this] { ++quits; };
        steps.later = later.recorder();
    }

    QuitSteps steps;
    pk::test::DelayedCalls later;
    int saves = 0, quits = 0;
};

bool runMessagesUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 100 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return done();
}
} // namespace

TEST (QuitRequest, QuitsAtOnceWithoutAModalComponent)
{
    QuitRig rig;
    handleQuitRequest (rig.steps);
    EXPECT_EQ (rig.saves, 1);
    EXPECT_EQ (rig.quits, 1);
    EXPECT_TRUE (rig.later.calls.empty());
}

TEST (QuitRequest, RetriesEvery100MsUntilNoModalComponentIsLeft)
{
    QuitRig rig;
    StubbornDialog dialog (2); // closes on the third request
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    handleQuitRequest (rig.steps);
    for (int retry = 0; retry < 3; ++retry)
    {
        EXPECT_EQ (rig.quits, 0);
        ASSERT_EQ (rig.later.calls.size(), 1u) << "retry " << retry;
        EXPECT_EQ (rig.later.calls[0].milliseconds, 100);
        rig.later.runNext();
    }
    EXPECT_EQ (rig.quits, 1);
    EXPECT_TRUE (rig.later.calls.empty());
    EXPECT_EQ (rig.saves, 4); // the state is saved by every request
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (QuitSignals, TermAndIntArriveOnTheMessageThreadAsQuitRequests)
{
    for (const int number : { SIGTERM, SIGINT })
    {
        int requests = 0;
        bool onMessageThread = false;
        QuitSignals signals ([&] {
            ++requests;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        ASSERT_TRUE (signals.isActive());

        raise (number); // without the handler this would end the test program
        EXPECT_TRUE (runMessagesUntil ([&] { return requests > 0; })) << number;
        EXPECT_EQ (requests, 1);
        EXPECT_TRUE (onMessageThread);

        // A second one, after the first was read, is a second request (a retry while a dialog
        // is open), not the end.
        raise (number);
        EXPECT_TRUE (runMessagesUntil ([&] { return requests > 1; }));
    }
}

TEST (QuitSignals, TheHandlersGoWithTheObject)
{
    struct sigaction before
    {
    }, during {}, after {};
    sigaction (SIGTERM, nullptr, &before);
    {
        QuitSignals signals ([] {});
        sigaction (SIGTERM, nullptr, &during);
        EXPECT_NE (during.sa_handler, before.sa_handler);
    }
    sigaction (SIGTERM, nullptr, &after);
    EXPECT_EQ (after.sa_handler, before.sa_handler);
}
