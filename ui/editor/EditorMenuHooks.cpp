// The editor's block menu (a right click on a Zorp or Blort), the CLEAR and LENGTH menus and the
// DROP LENGTH dialog. Each result re-reads the working copy, since the drop may have changed
// while a menu or the dialog was open, and does nothing once the editor has gone.

#include "ui/editor/EditorMenus.h"
#include "ui/editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

using namespace Plonkwerk::UI;

namespace
{
/** Shows a menu of the page, in the page's look; the result reaches `onResult` only while the
    editor exists. */
void showPageMenu (PlonkwerkAudioProcessorEditor& editor, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (PlonkwerkAudioProcessorEditor&, int)> onResult)
{
    menu.setLookAndFeel (&editor.getLookAndFeel());
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> safe (&editor);
    editor.presenter.showMenu (std::move (menu), options, [safe, onResult = std::move (onResult)] (int itemId) {
        if (auto* e = safe.getComponent())
            onResult (*e, itemId);
    });
}
}

void PlonkwerkAudioProcessorEditor::showBlockMenu (Selection block)
{
    auto menu = makeBlockMenu (editController->getWorking(), block);
    if (! menu.has_value())
        return;

    // It drops down at the pointer.
    const auto pointer = pointerScreenPosition ? pointerScreenPosition() : juce::Desktop::getMousePosition();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (dropStrip.get())
                             .withTargetScreenArea (juce::Rectangle<int> (pointer.x, pointer.y, 0, 0));
    showPageMenu (*this, std::move (*menu), options, [block] (auto& e, int itemId) { e.blockMenuResult (block, itemId); });
}

void PlonkwerkAudioProcessorEditor::blockMenuResult (Selection block, int itemId)
{
    const auto& working = editController->getWorking();
    if (! isBlockOf (working, block))
        return;

    const auto i = (std::size_t) block.index;
    switch (itemId)
    {
        case blockMenuEnable:
        {
            const bool enabled = block.isZorp() ? working.effects[i].enabled : working.sounds[i].enabled;
            editController->setBlockEnabled (block, ! enabled);
            break;
        }
        case blockMenuDuplicate:
            editController->select (block);
            editController->duplicateSelected();
            break;
        case blockMenuDelete:
            editController->select (block);
            editController->removeSelected();
            break;
        case blockMenuReplace:
        {
            if (! block.isBlort() || working.sounds[i].kind != pk::drop::BlortKind::sample)
                return;
            const auto oldPath = juce::String::fromUTF8 (working.sounds[i].samplePath.c_str());
            juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
            chooseSample ([editor, oldPath] (const juce::File& file) {
                if (auto* e = editor.getComponent())
                    e->replaceSample (oldPath, file);
            });
            return;
        }
        default: return;
    }

    refreshDropViews();
}

void PlonkwerkAudioProcessorEditor::replaceSample (const juce::String& oldPath, const juce::File& file)
{
    if (file == juce::File())
        return;

    // Edits not yet handed over go first, so the relink works on the drop as the user sees it;
    // the relinked document then comes back as a step of its own.
    editController->flushToProcessor();
    processor.relinkSample (oldPath, file.getFullPathName());
    editController->syncFromProcessor();
    refreshDropViews();
}

void PlonkwerkAudioProcessorEditor::showClearMenu()
{
    showPageMenu (*this, makeClearMenu (editController->getWorking()), juce::PopupMenu::Options().withTargetComponent (&clearButton),
                  [] (auto& e, int itemId) { e.clearBlocks (itemId); });
}

void PlonkwerkAudioProcessorEditor::clearBlocks (int what)
{
    switch (what)
    {
        case clearZorpsItem: editController->clearEffects(); break;
        case clearBlortsItem: editController->clearBlorts(); break;
        case clearEverythingItem: editController->clearAll(); break;
        default: return;
    }

    // A note about the last preset card would no longer be true.
    transientTitle.clear();
    transientDetail.clear();
    transientUntilMs = 0.0;

    refreshDropViews();
}

void PlonkwerkAudioProcessorEditor::showLengthMenu()
{
    showPageMenu (*this, makeLengthMenu (editController->getWorking()), juce::PopupMenu::Options().withTargetComponent (&lengthButton),
                  [] (auto& e, int itemId) { e.lengthMenuResult (itemId); });
}

void PlonkwerkAudioProcessorEditor::lengthMenuResult (int itemId)
{
    const auto& working = editController->getWorking();

    if (itemId == lengthAutoItem)
        editController->setDropLength (true, working.lengthSeconds); // the fixed length stays for later
    else if (const auto seconds = lengthOfMenuItem (itemId))
        editController->setDropLength (false, *seconds);
    else if (itemId == lengthCustomItem)
        showLengthDialog();
    else
        return;

    refreshDropViews();
}

void PlonkwerkAudioProcessorEditor::showLengthDialog()
{
    closeLengthDialog();

    const int serial = ++lengthDialogSerial;
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
    lengthDialog = presenter.showPrompt (makeLengthDialogSpec (editController->getWorking().lengthSeconds), *this, comicLook,
                                         [editor, serial] (int result) {
                                             auto* e = editor.getComponent();
                                             if (e != nullptr && e->lengthDialog != nullptr && e->lengthDialogSerial == serial)
                                                 e->lengthDialogResult (result);
                                         });
}

void PlonkwerkAudioProcessorEditor::lengthDialogResult (int result)
{
    if (lengthDialog == nullptr)
        return;

    lengthDialog->dismiss();

    if (result == 1)
        if (const auto seconds = parseLengthEntry (lengthDialog->getFieldText()))
        {
            editController->setDropLength (false, *seconds);
            refreshDropViews();
        }

    // The dialog goes from a posted message, never inside its own callback.
    const int serial = lengthDialogSerial;
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
    presenter.post ([editor, serial] {
        auto* e = editor.getComponent();
        if (e != nullptr && e->lengthDialog != nullptr && e->lengthDialogSerial == serial)
            e->closeLengthDialog();
    });
}

void PlonkwerkAudioProcessorEditor::closeLengthDialog()
{
    // Deleting the window takes its look away first.
    lengthDialog.reset();
}
