// The help menu: its rows for each state of the notice service, where it opens, and what each
// item does (the manual, the update item, the donation page, About and the notice's links).

#include "EditorFixture.h"
#include "MenuRows.h"
#include "SignedNoticeSettings.h"
#include "UniqueTemporaryFolder.h"

#include "ui/editor/FooterMenus.h"
#include "ui/editor/InstalledDocuments.h"
#include "ui/editor/WebAddress.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
// Labels count from 0, as in noticeWith, so expectedHelpRows fits links from either source.
std::vector<pk::notice::NoticeLink> someLinks (int count)
{
    std::vector<pk::notice::NoticeLink> links;
    for (int i = 0; i < count; ++i)
        links.push_back ({ "Link " + juce::String (i), "https://example.invalid/" + juce::String (i) });
    return links;
}

// Only the update row and the links vary. With two links, items 100 and 101 stand between two
// separators; with none, a single separator is left between the donation item and About.
std::vector<MenuRow> expectedHelpRows (const MenuRow& updateRow, int links)
{
    std::vector<MenuRow> rows { menuHeader ("Plonkwerk 1.0.0"), menuItem (1, "How-To Comic (the manual)"), menuSeparator(),
                                updateRow, menuSeparator(), menuItem (5, "Buy me a coffee") };
    if (links > 0)
        rows.push_back (menuSeparator());
    for (int i = 0; i < links; ++i)
        rows.push_back (menuItem (100 + i, "Link " + juce::String (i)));
    rows.push_back (menuSeparator());
    rows.push_back (menuItem (6, "About Plonkwerk"));
    return rows;
}

/** A signed notice of the given version, download address and number of links. */
juce::String noticeWith (const juce::String& latest, const juce::String& downloadUrl, int links)
{
    // The text is put together without escaping, so the arguments must hold no quotes or
    // backslashes. An empty download address leaves the whole key out instead of writing an empty
    // value. This is plain JSON; useNotice passes it on to storeSignedNotice.
    juce::String payload = R"({"latestVersion":")" + latest + "\"";
    if (downloadUrl.isNotEmpty())
        payload << R"(,"downloadUrl":")" << downloadUrl << "\"";
    payload << R"(,"links":[)";
    for (int i = 0; i < links; ++i)
        payload << (i > 0 ? "," : "") << R"({"label":"Link )" << i << R"(","url":"https://example.invalid/)" << i << "\"}";
    return payload + "]}";
}

/** An editor whose web pages and documents are recorded instead of opened. */
struct HelpSession
{
    HelpSession()
    {
        auto& e = s.editor();
        // This hook belongs to the one editor, and toString (true) keeps the address's parameters
        // in the record.
        e.openUrlHook = [this] (const juce::URL& url) { opened.add (url.toString (true)); };
        // Unlike the hook above, this opener is not tied to an editor: it is set for the whole
        // program, and a later session replaces it. It holds `this`, so it must be taken out
        // before the session goes.
        Plonkwerk::setWebAddressOpener ([this] (const juce::String& address) {
            launched.add (address);
            return true;
        });
    }
    // The destructor's body runs before the members are destroyed, so the opener is gone before
    // the list it writes to.
    ~HelpSession() { Plonkwerk::setWebAddressOpener ({}); }

    void useNotice (const juce::String& payload)
    {
        // The notice is stored before the service is attached to the settings, so it is already
        // there to be found.
        settings.storeSignedNotice (payload);
        settings.attach (s.p->noticeService);
    }

    SignedNoticeSettings settings; // before the processor, so its start reads this file
    EditorSession s;
    // Two lists keep the routes apart: `opened` takes pages that go through the editor's hook,
    // `launched` what reaches the program-wide opener, such as the manual's path.
    juce::StringArray opened, launched;
};
}

TEST (HelpMenu, RowsForEachStateOfTheNotice)
{
    const struct Row
    {
        const char* name;
        // In order: the newer version, empty when there is none; whether a check is running; and
        // the notice's links.
        HelpMenuFacts facts;
        // A known newer version wins over a running check, as the third row shows. While only
        // checking, the item is greyed out (the false).
        MenuRow updateRow;
        // The menu stops at six links, so eight links still give items 100 to 105.
        int linksShown;
    } rows[] = {
        { "no notice", {}, menuItem (2, "Check for updates"), 0 },
        { "a newer version", { "1.2.0", false, {} }, menuItem (2, "Get the update: Plonkwerk 1.2.0"), 0 },
        { "a newer version while checking", { "1.2.0", true, someLinks (1) }, menuItem (2, "Get the update: Plonkwerk 1.2.0"), 1 },
        { "checking", { "", true, {} }, menuItem (2, "Checking for updates...", false), 0 },
        { "six links", { "", false, someLinks (6) }, menuItem (2, "Check for updates"), 6 },
        { "at most six links", { "", false, someLinks (8) }, menuItem (2, "Check for updates"), 6 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (menuRows (buildHelpMenu (row.facts)), expectedHelpRows (row.updateRow, row.linksShown)) << row.name;
}

TEST (HelpMenu, TheEditorsMenuReadsTheServiceAndOpensAtTheHelpButton)
{
    HelpSession h;
    h.useNotice (noticeWith ("1.2.0", "https://example.invalid/get", 2));
    auto& e = h.s.editor();

    e.showHelpMenu();
    ASSERT_EQ (h.s.desktop.menus.size(), 1u);
    const auto& shown = h.s.desktop.menus[0];
    EXPECT_EQ (menuRows (shown.menu), expectedHelpRows (menuItem (2, "Get the update: Plonkwerk 1.2.0"), 2));
    EXPECT_EQ (shown.target, &e.getFooter());
    // The button's bounds are in the footer's coordinates, while the menu is given an area on the
    // screen.
    const auto help = e.getFooter().localAreaToGlobal (e.getFooter().buttonBounds ("help"));
    // Two empty rectangles would compare equal, so the area must be shown to be a real one first.
    EXPECT_FALSE (help.isEmpty());
    EXPECT_EQ (shown.targetArea, help);

    // Without a notice: "Check for updates" and no links.
    HelpSession plain;
    EXPECT_EQ (menuRows (plain.s.editor().buildHelpMenuForEditor()), expectedHelpRows (menuItem (2, "Check for updates"), 0));
}

TEST (HelpMenu, EachItemDoesItsOwnThing)
{
    const auto manualAlert = "The How-To Comic isn't here: it's the PDF that came with Plonkwerk";
    const struct Row
    {
        const char* name;
        juce::String notice; // empty for none
        int item;
        // Runs after the row's folder and the default hook are in place, so it can put a manual
        // there. Most rows leave it empty.
        std::function<void (PlonkwerkAudioProcessorEditor&, const juce::File& documents)> setUp;
        juce::StringArray opened, launched;
        juce::String status;
        bool alert;
        size_t dialogs;
    } rows[] = {
        { "the update item opens the download page", noticeWith ("1.2.0", "https://example.invalid/get", 0), helpUpdateItem, {}, { "https://example.invalid/get" }, {}, "", false, 0 },
        { "no download address: nothing", noticeWith ("1.2.0", "", 0), helpUpdateItem, {}, {}, {}, "", false, 0 },
        { "the first link", noticeWith ("1.0.0", "", 3), 100, {}, { "https://example.invalid/0" }, {}, "", false, 0 },
        { "the last link", noticeWith ("1.0.0", "", 3), 102, {}, { "https://example.invalid/2" }, {}, "", false, 0 },
        { "a link that has vanished", noticeWith ("1.0.0", "", 3), 103, {}, {}, {}, "", false, 0 },
        { "a link without a notice", {}, 100, {}, {}, {}, "", false, 0 },
        { "a dismissed menu", noticeWith ("1.2.0", "https://example.invalid/get", 3), 0, {}, {}, {}, "", false, 0 },
        { "an unknown item", noticeWith ("1.2.0", "https://example.invalid/get", 3), 7, {}, {}, {}, "", false, 0 },
        { "the donation page of this build (none by default)", {}, helpDonateItem, {}, donationAddress().isEmpty() ? juce::StringArray() : juce::StringArray (donationAddress()), {}, "", false, 0 },
        { "About", {}, helpAboutItem, {}, {}, {}, "", false, 1 },
        { "no manual anywhere", {}, helpManualItem, {}, {}, {}, manualAlert, true, 0 },
        { "the manual's place holds a folder", {}, helpManualItem, [] (PlonkwerkAudioProcessorEditor& e, const juce::File& documents) {
             e.locateDocumentHook = [documents] (const juce::String& name) { return documents.getChildFile (name); };
             documents.getChildFile (manualFileName).createDirectory();
         },
          {},
          {},
          manualAlert,
          true,
          0 },
        { "the manual opens in the desktop's reader, its path the one argument", {}, helpManualItem, [] (PlonkwerkAudioProcessorEditor& e, const juce::File& documents) {
             e.locateDocumentHook = [documents] (const juce::String& name) { return documents.getChildFile (name); };
             documents.getChildFile (manualFileName).replaceWithText ("%PDF-1.4");
         },
          {},
          { "@manual" },
          "",
          false,
          0 },
    };

    // The result is handed to the editor directly, without showing a menu. With three links the
    // valid items are 100 to 102, so 103 must do nothing, just like 0 for a dismissed menu.
    for (const auto& row : rows)
    {
        HelpSession h;
        if (row.notice.isNotEmpty())
            h.useNotice (row.notice);
        const auto documents = makeUniqueTemporaryFolder ("plonkwerk-help");
        auto& e = h.s.editor();
        // Every row looks for documents in its own empty folder. Otherwise a manual installed on
        // the machine running the test could turn up in the "no manual anywhere" row.
        e.locateDocumentHook = [documents] (const juce::String& name) { return documents.getChildFile (name); };
        // Calling an empty std::function throws, so rows without a set-up are skipped here.
        if (row.setUp)
            row.setUp (e, documents);

        e.helpMenuResult (row.item);

        // The folder's path is known only inside the loop, so the table writes "@manual" and the
        // real path is put in here.
        juce::StringArray launched;
        for (const auto& l : row.launched)
            launched.add (l == "@manual" ? documents.getChildFile (manualFileName).getFullPathName() : l);
        EXPECT_EQ (h.opened, row.opened) << row.name;
        EXPECT_EQ (h.launched, launched) << row.name;
        EXPECT_EQ (h.s.p->getStatusNotice().text, row.status) << row.name;
        EXPECT_EQ (h.s.p->getStatusNotice().alert, row.alert) << row.name;
        EXPECT_EQ (h.s.desktop.dialogs.size(), row.dialogs) << row.name;
        EXPECT_EQ (h.s.desktop.choosers.size(), 0u) << row.name;
        // The checks above are EXPECTs, which don't leave the test when they fail, so the folder
        // is removed in either case.
        documents.deleteRecursively();
    }
}

TEST (HelpMenu, TheDocumentHookOpensTheManualInsteadOfTheDesktop)
{
    HelpSession h;
    const auto documents = makeUniqueTemporaryFolder ("plonkwerk-help");
    const auto manual = documents.getChildFile (manualFileName);
    manual.replaceWithText ("%PDF-1.4");
    auto& e = h.s.editor();
    e.locateDocumentHook = [documents] (const juce::String& name) { return documents.getChildFile (name); };
    juce::Array<juce::File> handed;
    // With this hook set, the file goes to it alone, and the opener that would record into
    // `launched` isn't reached.
    e.openDocumentHook = [&handed] (const juce::File& f) { handed.add (f); };

    e.helpMenuResult (helpManualItem);
    EXPECT_EQ (handed, juce::Array<juce::File> { manual });
    EXPECT_TRUE (h.launched.isEmpty());
    EXPECT_TRUE (h.s.p->getStatusNotice().text.isEmpty());
    documents.deleteRecursively();
}

TEST (HelpMenu, AMenuResultAfterTheEditorHasGoneDoesNothing)
{
    HelpSession h;
    h.s.editor().showHelpMenu();
    ASSERT_EQ (h.s.desktop.menus.size(), 1u);
    // The callback is copied before the editor closes, then called as if the menu had been
    // answered late.
    auto onResult = h.s.desktop.menus[0].onResult;
    h.s.closeEditor();
    onResult (helpAboutItem);
    // The two items would leave different traces: About a dialog, and a manual that isn't found a
    // notice. Both are checked below.
    onResult (helpManualItem);
    EXPECT_TRUE (h.s.desktop.dialogs.empty());
    EXPECT_TRUE (h.s.p->getStatusNotice().text.isEmpty());
}
