/*
 * Lets the user rename the current take through a one-field prompt. Showing it stores the prompt
 * in `nameTakeDialog`, its result callback runs the finishing step, and that step renames through
 * the processor. Closing then happens in a posted message, which reopens the prompt with the
 * processor's error if the rename failed. A serial number ties each callback and posted message to
 * the prompt it was made for.
 */
#include "ui/editor/PluginEditor.h"

#include "processor/PlatformPaths.h"
#include "processor/PluginProcessor.h"

using namespace Plonkwerk::UI;

void PlonkwerkAudioProcessorEditor::showNameTakeDialog (const juce::String& problem)
{
    const auto vocal = processor.getVocal();
    if (vocal == nullptr || vocal->takeId.isEmpty())
        return;

    closeNameTakeDialog();

    // The take's file path may come from a saved state: only an absolute path names a file.
    const juce::File takeFile = Plonkwerk::isAbsolutePath (vocal->takeFile) ? juce::File (vocal->takeFile) : juce::File();
    const juce::String where = takeFile.existsAsFile() ? "It's saved in " + takeFile.getParentDirectory().getFullPathName() + "."
                                                       : juce::String ("It's kept inside the project.");

    PromptSpec spec;
    spec.title = "NAME THIS RECORDING";
    // On a retry the reason for the refusal comes first, then a blank line, then where the take is
    // kept.
    spec.message = problem.isEmpty() ? where : problem + "\r\n\r\n" + where;
    spec.fieldName = "name";
    spec.fieldLabel = "Name:";
    spec.fieldText = vocal->takeName;
    spec.buttons = { { "SAVE NAME", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                     { "KEEP THIS NAME", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };

    // If prompt 1's callback arrives while prompt 2 is open, 1 no longer equals the current serial
    // and nothing happens.
    const int serial = ++nameTakeDialogSerial;
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
    nameTakeDialog = presenter.showPrompt (spec, *this, comicLook, [editor, serial] (int result) {
        if (auto* e = editor.getComponent(); e != nullptr && e->nameTakeDialog != nullptr && e->nameTakeDialogSerial == serial)
            e->nameTakeDialogFinished (result);
    });
}

void PlonkwerkAudioProcessorEditor::nameTakeDialogFinished (int result)
{
    if (nameTakeDialog == nullptr)
        return;

    // Only hides the window: the prompt object must live on, as its field is read just below.
    nameTakeDialog->dismiss();

    juce::String error;
    if (result == 1)
        error = processor.renameTake (nameTakeDialog->getFieldText());

    // The dialog goes, and a failed rename asks again, from a posted message: never inside the
    // dialog's own callback.
    const int serial = nameTakeDialogSerial;
    juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
    presenter.post ([editor, serial, error] {
        auto* e = editor.getComponent();
        if (e == nullptr)
            return;
        if (e->nameTakeDialog != nullptr && e->nameTakeDialogSerial == serial)
            e->closeNameTakeDialog();
        // The reopened field starts from the take's stored name, not the refused entry.
        if (error.isNotEmpty())
            e->showNameTakeDialog (error);
    });

    updateMicButtons();
}

void PlonkwerkAudioProcessorEditor::closeNameTakeDialog()
{
    nameTakeDialog.reset();
}
