// The About dialog: its text (the credits, then the notices file), its window and text field, one
// dialog at a time, and notices files that are missing, folders or too large.

#include "EditorFixture.h"
#include "UniqueTemporaryFolder.h"

#include "ui/editor/FooterMenus.h"
#include "ui/editor/InstalledDocuments.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
// A session whose document lookups land in its own temporary folder, so a test decides what the
// editor finds by what it puts there. The asked list keeps each looked-up name in order, which
// lets a test check both the name and the number of lookups.
struct AboutSession : EditorSession
{
    AboutSession()
    {
        // The hook captures this, so it relies on the session staying where it was built. It
        // returns a path whether or not anything exists there; a missing file is for the editor to
        // handle.
        editor().locateDocumentHook = [this] (const juce::String& name) {
            asked.add (name);
            return documents.getChildFile (name);
        };
    }
    // This body runs before the EditorSession base is torn down, so the folder goes first.
    ~AboutSession() { documents.deleteRecursively(); }

    // Null both when no window is open and when its content is not a TextEditor, so callers assert
    // on it before use.
    juce::TextEditor* aboutText()
    {
        auto* window = editor().getAboutWindow();
        return window == nullptr ? nullptr : dynamic_cast<juce::TextEditor*> (window->getContentComponent());
    }

    const juce::File documents = makeUniqueTemporaryFolder ("plonkwerk-about");
    juce::StringArray asked;
};
}

TEST (AboutDialog, TheWindowHoldsTheCreditsThenTheNotices)
{
    AboutSession s;
    // The bytes e2 80 94 are one UTF-8 dash, so the text comparison below fails if the file is
    // read in another encoding.
    const auto notices = juce::String::fromUTF8 ("libfoo \xe2\x80\x94 ISC\nline two\n");
    s.documents.getChildFile ("THIRD-PARTY-NOTICES.txt").replaceWithText (notices);

    s.editor().showAbout();

    EXPECT_EQ (s.asked, juce::StringArray ("THIRD-PARTY-NOTICES.txt"));
    ASSERT_EQ (s.desktop.dialogs.size(), 1u);
    const auto& dialog = s.desktop.dialogs[0];
    EXPECT_EQ (dialog.title, "About Plonkwerk");
    EXPECT_EQ (dialog.background, juce::Colour (0xffffffff));
    EXPECT_EQ (dialog.centredAround, &s.editor());
    EXPECT_TRUE (dialog.escapeCloses);
    EXPECT_TRUE (dialog.nativeTitleBar);
    EXPECT_TRUE (dialog.resizable);
    EXPECT_FALSE (dialog.cornerResizer);
    EXPECT_EQ (s.editor().getAboutWindow(), dialog.window.getComponent());

    auto* text = s.aboutText();
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getName(), "aboutText");
    EXPECT_EQ (text->getText(), buildAboutText() + "\n" + notices);
    EXPECT_TRUE (text->isMultiLine());
    EXPECT_TRUE (text->isReadOnly());
    EXPECT_FALSE (text->isCaretVisible());
    EXPECT_TRUE (text->areScrollbarsShown());
    EXPECT_FLOAT_EQ (text->getFont().getHeight(), 15.0f);
    EXPECT_EQ (text->getWidth(), 620);
    EXPECT_EQ (text->getHeight(), 440);
}

TEST (AboutDialog, ASecondAboutWhileOneIsOpenMakesNoSecondWindow)
{
    AboutSession s;
    s.editor().showAbout();
    auto* first = s.editor().getAboutWindow();
    ASSERT_NE (first, nullptr);

    s.editor().showAbout();
    s.editor().helpMenuResult (helpAboutItem);
    EXPECT_EQ (s.desktop.dialogs.size(), 1u);
    EXPECT_EQ (s.editor().getAboutWindow(), first);

    // Closed (the window deletes itself when dismissed), the next About opens a new one.
    delete first;
    // The test deletes the window behind the editor's back; the editor must then report null and
    // not a dangling pointer.
    EXPECT_EQ (s.editor().getAboutWindow(), nullptr);
    s.editor().showAbout();
    // The desktop's list still counts the closed dialog, hence 2 and not 1.
    EXPECT_EQ (s.desktop.dialogs.size(), 2u);
    EXPECT_NE (s.editor().getAboutWindow(), nullptr);
}

TEST (AboutDialog, NoticesThatCannotBeShownLeaveTheCreditsAlone)
{
    const struct Row
    {
        const char* name;
        std::function<void (const juce::File& notices)> make;
    } rows[] = {
        { "no notices file", [] (const juce::File&) {} },
        { "a folder of that name", [] (const juce::File& f) { f.createDirectory(); } },
        { "a file of more than 4 MiB", [] (const juce::File& f) {
             juce::FileOutputStream out (f);
             juce::MemoryBlock block (1024 * 1024, true);
             // Five blocks of 1 MiB make 5,242,880 bytes, above the limit of 4,194,304. The stream
             // closes as the lambda returns, so the file is complete before About reads it.
             for (int i = 0; i < 5; ++i)
                 out.write (block.getData(), block.getSize());
         } },
    };

    for (const auto& row : rows)
    {
        AboutSession s;
        row.make (s.documents.getChildFile ("THIRD-PARTY-NOTICES.txt"));
        s.editor().showAbout();
        auto* text = s.aboutText();
        ASSERT_NE (text, nullptr) << row.name;
        EXPECT_EQ (text->getText(), buildAboutText()) << row.name;
        EXPECT_TRUE (s.p->getStatusNotice().text.isEmpty()) << row.name;
    }
}

TEST (AboutDialog, ClosingTheEditorClosesTheDialog)
{
    AboutSession s;
    s.editor().showAbout();
    // A SafePointer turns null when its component is deleted, so it can still be asked after the
    // editor has closed.
    juce::Component::SafePointer<juce::DialogWindow> window (s.editor().getAboutWindow());
    ASSERT_NE (window.getComponent(), nullptr);
    s.closeEditor();
    EXPECT_EQ (window.getComponent(), nullptr);
}
