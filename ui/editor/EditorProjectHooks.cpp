// The editor's project and export dialogs, the footer's SOUND PACKS and help menus, the About
// dialog and the notice banner's link. Every dialog and menu goes through `presenter`; each
// result callback holds a safe pointer to the editor and does nothing once it has gone, except
// the update check's and a download's, which hold the processor (it outlives the editor) so
// their outcome still reaches the status line.

#include "ui/editor/PluginEditor.h"
#include "ui/editor/FooterMenus.h"
#include "ui/editor/InstalledDocuments.h"
#include "ui/editor/WebAddress.h"

#include "processor/PlatformPaths.h"
#include "processor/PluginProcessor.h"

using namespace Plonkwerk::UI;

namespace
{
/** A notices file larger than this is not shown: an installed copy is about 130 kB. */
constexpr juce::int64 maxNoticesBytes = 4 * 1024 * 1024;
}

//==============================================================================
// The question before writing over another file

void PlonkwerkAudioProcessorEditor::writeAfterAsking (const juce::File& chosen, const juce::File& target,
                                                      std::function<void (const juce::File&)> write)
{
    if (! needsReplaceQuestion (chosen, target))
    {
        write (target);
        return;
    }

    // The dialog asked about the chosen name only; the extension made it another file that
    // exists, so ask about that one before writing over it.
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
    presenter.askQuestion (replaceQuestion (target), *this, [editor, target, write = std::move (write)] (bool ok) {
        if (ok && editor.getComponent() != nullptr)
            write (target);
    });
}

//==============================================================================
// Export dialogs

juce::String PlonkwerkAudioProcessorEditor::exportDefaultName (const juce::String& extension) const
{
    const auto vocal = processor.getVocal();
    return Plonkwerk::UI::exportDefaultName (vocal.get(), processor.getRecipeIndex(), extension);
}

FileChooserSpec PlonkwerkAudioProcessorEditor::exportDialogSpecForEditor (const juce::String& extension) const
{
    const auto vocal = processor.getVocal();
    if (vocal == nullptr)
        return {};
    return exportDialogSpec (extension, exportStartFolder (*vocal, processor.getLastExportFolder()), exportDefaultName (extension));
}

void PlonkwerkAudioProcessorEditor::exportDialog (const juce::String& extension)
{
    if (processor.getVocal() == nullptr)
        return;

    openFileChooser (exportDialogSpecForEditor (extension), [this, extension] (const juce::File& result) {
        exportChooserResult (result, extension);
    });
}

void PlonkwerkAudioProcessorEditor::exportChooserResult (const juce::File& result, const juce::String& extension)
{
    if (result.getFullPathName().isEmpty())
        return;

    // The processor checks the rest (a vocal, the out-of-date rule, an export already running)
    // and reports on the status line.
    writeAfterAsking (result, fileWithExtension (result, extension), [this] (const juce::File& target) {
        processor.startExport (target);
    });
}

//==============================================================================
// Project dialogs

FileChooserSpec PlonkwerkAudioProcessorEditor::projectDialogSpecForEditor (bool save) const
{
    const auto vocal = processor.getVocal();
    return projectDialogSpec (save, PlonkwerkAudioProcessor::projectsFolder(), vocal.get());
}

void PlonkwerkAudioProcessorEditor::projectDialog (bool save)
{
    // The processor refuses projects in an out-of-date version too; here nothing opens.
    if (processor.noticeService.isVersionOutOfDate())
        return;

    // A failure is left to the dialog, which decides what to show for a missing folder.
    PlonkwerkAudioProcessor::projectsFolder().createDirectory();

    openFileChooser (projectDialogSpecForEditor (save), [this, save] (const juce::File& result) {
        projectChooserResult (result, save);
    });
}

void PlonkwerkAudioProcessorEditor::projectChooserResult (const juce::File& result, bool save)
{
    if (result.getFullPathName().isEmpty())
        return;

    if (save)
    {
        writeAfterAsking (result, fileWithExtension (result, projectExtension), [this] (const juce::File& target) {
            saveProjectTo (target);
        });
        return;
    }

    // A loaded project reaches the page through the tick.
    const auto error = processor.loadProject (result);
    if (error.isNotEmpty())
        processor.setStatusNotice (error, true);
}

void PlonkwerkAudioProcessorEditor::saveProjectTo (const juce::File& target)
{
    const auto error = processor.saveProject (target);
    if (error.isNotEmpty())
        processor.setStatusNotice (error, true);
    else
        processor.setStatusNotice ("Saved " + Plonkwerk::fileNameOf (target.getFullPathName()), false);
}

//==============================================================================
// SOUND PACKS

void PlonkwerkAudioProcessorEditor::showSoundPackMenu()
{
    auto& service = processor.noticeService;
    const auto packs = service.soundPacks();
    const bool outOfDate = service.banner().outOfDate;

    std::vector<SoundPackMenuEntry> entries;
    for (const auto& pack : packs)
        entries.push_back ({ pack.name, service.packFolder (pack).isDirectory() });

    auto menu = buildSoundPackMenu (entries, outOfDate, service.isBusy());
    menu.setLookAndFeel (&getLookAndFeel()); // JUCE 7 draws a menu in its own look or the default one
    const int count = (int) packs.size();
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
    presenter.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&footer), [editor, count] (int result) {
        if (auto* e = editor.getComponent(); e != nullptr && result >= 1 && result <= count)
            e->soundPackMenuResult (result - 1);
    });
}

void PlonkwerkAudioProcessorEditor::soundPackMenuResult (int packIndex)
{
    auto& service = processor.noticeService;
    const auto packs = service.soundPacks();
    if (packIndex < 0 || packIndex >= (int) packs.size())
        return;

    auto& owner = processor;
    const bool started = service.downloadPack (packIndex, [&owner] (bool ok, juce::String message) {
        owner.setStatusNotice (message, ! ok);
    });

    if (started)
        processor.setStatusNotice (downloadingText (packs[(size_t) packIndex].name), false);
    else
        processor.setStatusNotice (downloadRefusedText(), true);
}

//==============================================================================
// Help

juce::PopupMenu PlonkwerkAudioProcessorEditor::buildHelpMenuForEditor() const
{
    const auto& service = processor.noticeService;
    HelpMenuFacts facts;
    facts.newest = service.latestVersionIfNewer();
    facts.checking = service.isBusy();
    facts.links = service.links();
    return buildHelpMenu (facts);
}

void PlonkwerkAudioProcessorEditor::showHelpMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&footer)
                             .withTargetScreenArea (footer.localAreaToGlobal (footer.buttonBounds ("help")));
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
    auto menu = buildHelpMenuForEditor();
    menu.setLookAndFeel (&getLookAndFeel());
    presenter.showMenu (std::move (menu), options, [editor] (int result) {
        if (auto* e = editor.getComponent())
            e->helpMenuResult (result);
    });
}

void PlonkwerkAudioProcessorEditor::helpMenuResult (int itemId)
{
    auto& service = processor.noticeService;

    if (itemId == helpManualItem)
    {
        const auto manual = locateDocumentHook ? locateDocumentHook (manualFileName)
                                               : findInstalledDocument (manualFileName, moduleFile(), installFolder());
        if (manual.getFullPathName().isEmpty() || ! manual.existsAsFile())
            processor.setStatusNotice (manualMissingText(), true);
        else if (openDocumentHook)
            openDocumentHook (manual);
        else if (manual.existsAsFile())
            Plonkwerk::openWebAddress (manual.getFullPathName()); // the desktop's PDF reader, no shell
    }
    else if (itemId == helpUpdateItem)
    {
        if (service.latestVersionIfNewer().isEmpty())
        {
            auto& owner = processor;
            if (service.checkNow ([&owner] (bool ok) { updateCheckResult (owner, ok); }))
                processor.setStatusNotice (checkingForUpdatesText(), false);
        }
        else if (const auto notice = service.notice(); notice.has_value() && notice->downloadUrl.isNotEmpty())
        {
            openUrl (notice->downloadUrl);
        }
    }
    else if (itemId == helpDonateItem)
    {
        openUrl (donationAddress());
    }
    else if (itemId == helpAboutItem)
    {
        showAbout();
    }
    else if (itemId >= helpFirstLinkItem)
    {
        // The notice may have changed while the menu was open: a link that has gone does nothing.
        const auto links = service.links();
        if (itemId - helpFirstLinkItem < (int) links.size())
            openUrl (links[(size_t) (itemId - helpFirstLinkItem)].url);
    }
}

void PlonkwerkAudioProcessorEditor::updateCheckResult (PlonkwerkAudioProcessor& owner, bool ok)
{
    const auto status = updateCheckStatus (ok, owner.noticeService.latestVersionIfNewer());
    owner.setStatusNotice (status.text, status.alert);
}

void PlonkwerkAudioProcessorEditor::openUrl (const juce::String& address)
{
    // Without a donation address the item opens nothing.
    if (address.isEmpty())
        return;

    if (openUrlHook)
        openUrlHook (juce::URL (address));
    else
        Plonkwerk::openWebAddress (address);
}

//==============================================================================
// About

void PlonkwerkAudioProcessorEditor::showAbout()
{
    if (auto* open = aboutWindow.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto text = buildAboutText();
    const auto notices = locateDocumentHook ? locateDocumentHook (noticesFileName)
                                            : findInstalledDocument (noticesFileName, moduleFile(), installFolder());
    if (notices.getFullPathName().isNotEmpty() && notices.existsAsFile() && notices.getSize() <= maxNoticesBytes)
        text << "\n"
             << notices.loadFileAsString();

    auto content = std::make_unique<juce::TextEditor> ("aboutText");
    content->setMultiLine (true, true);
    content->setReadOnly (true);
    content->setScrollbarsShown (true);
    content->setCaretVisible (false);
    content->setFont (juce::Font (15.0f));
    content->setText (text, false);
    content->setSize (620, 440);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "About Plonkwerk";
    options.dialogBackgroundColour = juce::Colour (0xffffffff);
    options.content.setOwned (content.release());
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    aboutWindow = presenter.launchDialog (options);
}

//==============================================================================
// The notice banner

void PlonkwerkAudioProcessorEditor::openBannerAddress (const juce::String& address)
{
    // JUCE's own launcher hands the address to a shell on Linux; this one never does.
    if (isOpenableBannerAddress (address))
        Plonkwerk::openWebAddress (address);
}
