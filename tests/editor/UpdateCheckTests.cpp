// The help menu's update check: the three texts of its outcome, and checks run end to end
// against a notice server on loopback with the program's own HTTP client and message thread,
// the outcome reaching the status line after the editor has gone too.

#include "EditorFixture.h"
#include "LoopbackHttpServer.h"
#include "MenuRows.h"
#include "ScopedEnvironment.h"
#include "SignedNoticeSettings.h"

#include "ui/editor/FooterMenus.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
// These tests drive the help menu's update item and judge it by the processor's status notice,
// which outlives the editor. One test hands the outcome straight to the editor class; the others
// go through ServedCheck, which points the notice service at a loopback server and lets each test
// choose the server's answer. The outcome is only seen while the message loop runs, so a test
// makes its choice, checks what shows at once, then pumps the loop until the checking text is
// replaced.
const juce::String checkingText = juce::String::fromUTF8 ("Checking for updates\xe2\x80\xa6");
const juce::String failedText = "Couldn't check for updates (no connection?). Try again later";

// The version is pasted in without JSON escaping, so it must hold no quotes or backslashes.
juce::String noticeOf (const juce::String& latest)
{
    return R"({"latestVersion":")" + latest + R"(","downloadUrl":"https://example.invalid/get"})";
}

/** Runs the message loop until `done` holds, at most 10 s. */
bool runMessagesUntil (const std::function<bool()>& done)
{
    // The limit counts requested slices of 10 ms, 1000 at most, not clock time. A condition that
    // already holds returns without dispatching anything.
    for (int waited = 0; ! done() && waited < 10000; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // Asked once more, so a condition met during the last slice still counts; `done` must
    // therefore bear repeated calls.
    return done();
}

/** A notice server on loopback that the processor's notice service fetches from. */
struct ServedCheck
{
    explicit ServedCheck (std::function<HttpResponse()> answer)
        : server ([answer] (const HttpRequest& request) {
              return request.path == "/notice.json" ? answer() : HttpResponse::withStatus (404);
          }),
          address ("PK_NOTICE_URL", server.url ("/notice.json").c_str())
    {
        settings.attach (s.p->noticeService);
    }

    static HttpResponse signedNotice (const juce::String& latest)
    {
        return HttpResponse::ok (noticeTestSigner().envelope (noticeOf (latest)).toStdString());
    }

    SignedNoticeSettings settings;
    LoopbackHttpServer server;
    // Declared after the server because its value is the server's URL, and members are initialised
    // in declaration order.
    ScopedEnvironment address;
    EditorSession s; // last, so it goes first: its service ends any transfer still running
};
}

TEST (UpdateCheck, TheOutcomeTexts)
{
    const struct Row
    {
        const char* name;
        const char* storedLatest; // nullptr: no notice
        // Stands in for the fetch's own result, so these rows need no server.
        bool ok;
        juce::String text;
        bool alert;
    } rows[] = {
        { "a newer version found", "1.2.0", true, "Plonkwerk 1.2.0 is out: get it from the ? menu", false },
        { "this version is the newest", "1.0.0", true, "You have the newest version of Plonkwerk", false },
        { "an older one announced", "0.9", true, "You have the newest version of Plonkwerk", false },
        { "no connection", nullptr, false, failedText, true },
        { "failed, though an older notice is kept", "1.2.0", false, failedText, true },
    };
    for (const auto& row : rows)
    {
        SignedNoticeSettings settings;
        // A fresh session for each row: two neighbouring rows expect the same text, and a leftover
        // notice would let the second pass unearned.
        EditorSession s;
        if (row.storedLatest != nullptr)
            settings.storeSignedNotice (noticeOf (row.storedLatest));
        settings.attach (s.p->noticeService);

        PlonkwerkAudioProcessorEditor::updateCheckResult (*s.p, row.ok);
        EXPECT_EQ (s.p->getStatusNotice().text, row.text) << row.name;
        EXPECT_EQ (s.p->getStatusNotice().alert, row.alert) << row.name;
    }
}

TEST (UpdateCheck, FindsANewerVersionOnTheServer)
{
    ServedCheck check ([] { return ServedCheck::signedNotice ("1.2.0"); });
    auto& e = check.s.editor();
    EXPECT_EQ (menuRows (e.buildHelpMenuForEditor())[3], menuItem (2, "Check for updates"));

    e.helpMenuResult (helpUpdateItem);
    // Read before the loop is pumped again, so the outcome cannot have replaced this text yet.
    EXPECT_EQ (check.s.p->getStatusNotice().text, checkingText);
    EXPECT_FALSE (check.s.p->getStatusNotice().alert);

    // Waits for any other text, not the expected one, so a failed check shows up in the next
    // comparison instead of as a timeout.
    ASSERT_TRUE (runMessagesUntil ([&] { return check.s.p->getStatusNotice().text != checkingText; }));
    EXPECT_EQ (check.s.p->getStatusNotice().text, "Plonkwerk 1.2.0 is out: get it from the ? menu");
    EXPECT_FALSE (check.s.p->getStatusNotice().alert);
    EXPECT_EQ (menuRows (e.buildHelpMenuForEditor())[3], menuItem (2, "Get the update: Plonkwerk 1.2.0"));

    const auto requests = check.server.requests();
    // Stops the test here on a wrong count, since the next line indexes the first request.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
}

TEST (UpdateCheck, TheOutcomeArrivesAfterTheEditorHasGone)
{
    const struct Row
    {
        const char* name;
        std::function<HttpResponse()> answer;
        juce::String text;
        bool alert;
    } rows[] = {
        { "nothing newer", [] { return ServedCheck::signedNotice ("1.0.0"); }, "You have the newest version of Plonkwerk", false },
        { "a server error", [] { return HttpResponse::withStatus (500); }, failedText, true },
        { "a notice signed with another key", [] { return HttpResponse::ok (NoticeSigner (0x11).envelope (noticeOf ("1.2.0")).toStdString()); }, failedText, true },
    };
    for (const auto& row : rows)
    {
        ServedCheck check (row.answer);
        check.s.editor().helpMenuResult (helpUpdateItem);
        // Closed before any message is dispatched, so the outcome has to arrive without an editor.
        check.s.closeEditor();

        ASSERT_TRUE (runMessagesUntil ([&] { return check.s.p->getStatusNotice().text != checkingText; })) << row.name;
        EXPECT_EQ (check.s.p->getStatusNotice().text, row.text) << row.name;
        EXPECT_EQ (check.s.p->getStatusNotice().alert, row.alert) << row.name;
    }
}

TEST (UpdateCheck, WhileAJobRunsTheItemIsGreyedAndAChoiceChangesNothing)
{
    ServedCheck check ([] {
        auto held = ServedCheck::signedNotice ("1.2.0");
        // The unanswered request keeps the service busy for the rest of the test.
        held.holdBeforeHeaders = true;
        return held;
    });
    auto& e = check.s.editor();
    e.helpMenuResult (helpUpdateItem);
    ASSERT_TRUE (check.server.waitForHolds (1, std::chrono::seconds (10)));
    ASSERT_TRUE (check.s.p->noticeService.isBusy());

    EXPECT_EQ (menuRows (e.buildHelpMenuForEditor())[3], menuItem (2, "Checking for updates...", false));
    // A marker text: had the checking text stayed, a second start would write the same words and
    // go unnoticed.
    check.s.p->setStatusNotice ("something else", false);
    e.helpMenuResult (helpUpdateItem); // refused by the service: nothing changes
    EXPECT_EQ (check.s.p->getStatusNotice().text, "something else");
    // Still the first connection alone, so the refused choice sent nothing.
    EXPECT_EQ (check.server.connectionCount(), 1);
}
