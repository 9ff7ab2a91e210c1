// The SOUND PACKS menu: its header and items for each state of the notice service, and what a
// choice does: the download starts (or is refused) with its text, and its outcome reaches the
// status line, also after the editor has gone. Downloads go through a scripted client; their
// ends are delivered by the test in place of the message thread.

#include "../notice/ServiceTestSupport.h"
#include "EditorFixture.h"
#include "MenuRows.h"

#include "ui/editor/FooterMenus.h"

#include <gtest/gtest.h>
#include <sodium.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
const std::string springBody = "spring sounds", autumnBody = "autumn sounds";

std::string sha256Hex (const std::string& body)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, reinterpret_cast<const unsigned char*> (body.data()), body.size());
    return juce::String::toHexString (digest, (int) sizeof (digest), 0).toStdString();
}

juce::String packsJson (const std::string& springSha)
{
    return R"("soundPacks":[{"name":"Spring","url":"https://example.invalid/spring.bin","sha256":")" + juce::String (springSha)
        + R"("},{"name":"Autumn","url":"https://example.invalid/autumn.bin","sha256":")" + juce::String (sha256Hex (autumnBody)) + R"("}])";
}

juce::String packNotice (const std::string& springSha = sha256Hex (springBody))
{
    return "{" + packsJson (springSha) + "}";
}

juce::String outOfDatePackNotice()
{
    return R"({"latestVersion":"99.0","minRecommendedVersion":"99.0","graceEndsAt":"2000-01-01",)" + packsJson (sha256Hex (springBody)) + "}";
}

const juce::String downloadingSpring = juce::String::fromUTF8 ("Downloading Spring\xe2\x80\xa6");
const juce::String refused = "A download is already running. Try again in a moment";

/** An editor over a notice service whose downloads are scripted and whose job ends wait for
    the test. */
struct PackSession
{
    PackSession()
    {
        script->downloadBodies["https://example.invalid/spring.bin"] = springBody;
        script->downloadBodies["https://example.invalid/autumn.bin"] = autumnBody;
        auto& service = s.p->noticeService;
        service.httpFactory = [script = script] { return std::make_unique<ScriptedHttp> (script); };
        service.messagePoster = steps.poster();
    }

    void useNotice (const juce::String& payload)
    {
        settings.storeSignedNotice (payload);
        settings.attach (s.p->noticeService);
    }

    juce::File packFolder (int i) const
    {
        return s.p->noticeService.packFolder (s.p->noticeService.soundPacks()[(size_t) i]);
    }

    std::vector<MenuRow> shownMenu()
    {
        s.desktop.menus.clear();
        s.editor().showSoundPackMenu();
        EXPECT_EQ (s.desktop.menus.size(), 1u);
        EXPECT_EQ (s.desktop.menus.back().target, &s.editor().getFooter());
        return menuRows (s.desktop.menus.back().menu);
    }

    SignedNoticeSettings settings;
    std::shared_ptr<HttpScript> script = std::make_shared<HttpScript>();
    PostedSteps steps;
    EditorSession s; // last, so its service goes first
};

std::vector<MenuRow> packRows (const char* header, bool enabled, bool springTicked = false, bool autumnTicked = false)
{
    return { menuHeader (header), menuItem (1, "Spring", enabled, springTicked), menuItem (2, "Autumn", enabled, autumnTicked) };
}
}

TEST (SoundPackMenu, HeaderAndItemsForEachState)
{
    const char* canDownload = "Sound packs: click to download";
    const char* mustUpdate = "Sound packs (update to download)";
    {
        PackSession p;
        EXPECT_EQ (p.shownMenu(), std::vector<MenuRow> { menuHeader (canDownload) }) << "no notice";
    }
    {
        PackSession p;
        p.useNotice (packNotice());
        EXPECT_EQ (p.shownMenu(), packRows (canDownload, true)) << "two packs";
        ASSERT_TRUE (p.packFolder (1).createDirectory());
        EXPECT_EQ (p.shownMenu(), packRows (canDownload, true, false, true)) << "the second one installed";
    }
    {
        PackSession p;
        p.useNotice (outOfDatePackNotice());
        ASSERT_TRUE (p.s.p->noticeService.isVersionOutOfDate());
        ASSERT_TRUE (p.packFolder (0).createDirectory());
        EXPECT_EQ (p.shownMenu(), packRows (mustUpdate, false, true, false)) << "out of date";
    }
    {
        PackSession p;
        p.useNotice (packNotice());
        p.script->holdDownloads = true;
        p.s.editor().soundPackMenuResult (0);
        ASSERT_TRUE (p.script->waitUntilHolding());
        EXPECT_EQ (p.shownMenu(), packRows (canDownload, false)) << "while a download runs";

        p.script->release();
        ASSERT_TRUE (p.steps.finishNextJob());
        EXPECT_EQ (p.shownMenu(), packRows (canDownload, true, true, false)) << "after it";
    }
}

TEST (SoundPackMenu, AChoiceStartsTheDownloadAndItsOutcomeReachesTheStatusLine)
{
    PackSession p;
    p.useNotice (packNotice());
    p.shownMenu();
    p.s.desktop.menus.back().onResult (1);
    EXPECT_EQ (p.s.p->getStatusNotice().text, downloadingSpring);
    EXPECT_FALSE (p.s.p->getStatusNotice().alert);

    ASSERT_TRUE (p.steps.finishNextJob());
    EXPECT_EQ (p.s.p->getStatusNotice().text, "Spring is ready in " + p.packFolder (0).getFullPathName());
    EXPECT_FALSE (p.s.p->getStatusNotice().alert);
    EXPECT_EQ (p.packFolder (0).getChildFile ("spring.bin").loadFileAsString().toStdString(), springBody);

    const auto calls = p.script->callsSoFar();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].url, "https://example.invalid/spring.bin");
}

TEST (SoundPackMenu, TheOutcomeArrivesAfterTheEditorHasGone)
{
    const struct Row
    {
        const char* name;
        std::string springSha;
        bool ok;
    } rows[] = {
        { "a download that passes its checksum", sha256Hex (springBody), true },
        { "one that does not", sha256Hex ("something else"), false },
    };
    for (const auto& row : rows)
    {
        PackSession p;
        p.useNotice (packNotice (row.springSha));
        p.s.editor().soundPackMenuResult (0);
        p.s.closeEditor();
        ASSERT_TRUE (p.steps.finishNextJob()) << row.name;

        const auto status = p.s.p->getStatusNotice();
        EXPECT_EQ (status.alert, ! row.ok) << row.name;
        EXPECT_TRUE (status.text.startsWith (row.ok ? "Spring is ready in " : "Spring: ")) << row.name << ": " << status.text;
    }
}

TEST (SoundPackMenu, RefusedDownloadsAndChoicesThatNameNoPack)
{
    {
        PackSession p; // another job runs
        p.useNotice (packNotice());
        p.script->holdDownloads = true;
        p.s.editor().soundPackMenuResult (0);
        ASSERT_TRUE (p.script->waitUntilHolding());
        p.s.editor().soundPackMenuResult (1);
        EXPECT_EQ (p.s.p->getStatusNotice().text, refused);
        EXPECT_TRUE (p.s.p->getStatusNotice().alert);
        p.script->release();
        ASSERT_TRUE (p.steps.finishNextJob());
        EXPECT_EQ (p.script->callsSoFar().size(), 1u);
    }
    {
        PackSession p; // out of date
        p.useNotice (outOfDatePackNotice());
        p.s.editor().soundPackMenuResult (0);
        EXPECT_EQ (p.s.p->getStatusNotice().text, refused);
        EXPECT_TRUE (p.s.p->getStatusNotice().alert);
        EXPECT_TRUE (p.script->callsSoFar().empty());
    }

    // Indexes and menu results that name no pack of the notice do nothing at all.
    PackSession p;
    p.useNotice (packNotice());
    p.s.p->setStatusNotice ("before", false);
    for (int index : { -1, 2, 100 })
        p.s.editor().soundPackMenuResult (index);
    p.shownMenu();
    auto onResult = p.s.desktop.menus.back().onResult;
    for (int result : { 0, -1, 3 })
        onResult (result);
    p.s.closeEditor();
    onResult (1); // the editor has gone
    EXPECT_EQ (p.s.p->getStatusNotice().text, "before");
    EXPECT_FALSE (p.s.p->noticeService.isBusy());
    EXPECT_TRUE (p.script->callsSoFar().empty());
}
