/*
 * Connects the editor's presenter to JUCE's real windows, menus, choosers and message queue.
 * `desktop()` fills in one function per kind of interaction, unless a replacement factory is
 * stored, in which case it returns that factory's presenter. The factory is consulted on each
 * call, so presenters handed out earlier keep the functions they have. Prompts are wrapped in
 * `AlertPrompt`, which owns its alert window and is itself owned by the caller.
 */
#include "ui/editor/EditorPresenter.h"

namespace Plonkwerk::UI
{
namespace
{
/** A JUCE alert window with one text field; not deleted by its own dismissal. */
class AlertPrompt final : public Prompt
{
public:
    AlertPrompt (const PromptSpec& spec, juce::Component& associatedWith, juce::LookAndFeel& look)
        : window (std::make_unique<juce::AlertWindow> (spec.title, spec.message, juce::MessageBoxIconType::NoIcon, &associatedWith)),
          fieldName (spec.fieldName)
    {
        window->setLookAndFeel (&look);
        window->addTextEditor (spec.fieldName, spec.fieldText, spec.fieldLabel, false);
        for (const auto& button : spec.buttons)
            window->addButton (button.text, button.result, button.key);
    }

    ~AlertPrompt() override
    {
        // Detaches the caller's look before the window is destroyed.
        window->setLookAndFeel (nullptr);
    }

    void open (std::function<void (int)> onResult)
    {
        // The final false tells JUCE not to delete the window on dismissal; `window` owns it, and
        // a second delete would follow otherwise. The field takes the focus afterwards, because
        // entering the modal state gives it to the window.
        window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), false);
        if (auto* field = window->getTextEditor (fieldName))
        {
            field->grabKeyboardFocus();
            field->selectAll();
        }
    }

    juce::String getFieldText() const override
    {
        return window->getTextEditorContents (fieldName);
    }

    void dismiss() override
    {
        window->setVisible (false);
        // A button press has already ended the modal state, so it is ended here only if still
        // running.
        if (window->isCurrentlyModal())
            window->exitModalState (0);
    }

private:
    std::unique_ptr<juce::AlertWindow> window;
    juce::String fieldName;
};

std::function<EditorPresenter()>& desktopReplacement()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static std::function<EditorPresenter()> factory;
    return factory;
}
}

void EditorPresenter::replaceDesktop (std::function<EditorPresenter()> factory)
{
    desktopReplacement() = std::move (factory);
}

EditorPresenter EditorPresenter::desktop()
{
    if (const auto& factory = desktopReplacement())
        return factory();

    EditorPresenter presenter;

    presenter.showPrompt = [] (const PromptSpec& spec, juce::Component& associatedWith, juce::LookAndFeel& look,
                               std::function<void (int)> onResult) -> std::unique_ptr<Prompt> {
        auto prompt = std::make_unique<AlertPrompt> (spec, associatedWith, look);
        // JUCE delivers modal results asynchronously, so the caller holds the returned prompt
        // before `onResult` can run.
        prompt->open (std::move (onResult));
        return prompt;
    };

    presenter.showMenu = [] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                             std::function<void (int)> onResult) {
        menu.showMenuAsync (options, std::move (onResult));
    };

    presenter.launchChooser = [] (const FileChooserSpec& spec, std::function<void (const juce::File&)> onDone) {
        // The chooser must outlive its asynchronous launch, so it is returned for the caller to
        // keep.
        auto chooser = std::make_unique<juce::FileChooser> (spec.title, spec.start, spec.patterns, spec.native, false, spec.parent);
        chooser->launchAsync (
            spec.flags, [done = std::move (onDone)] (const juce::FileChooser& closed) { done (closed.getResult()); },
            spec.preview);
        return chooser;
    };

    presenter.askQuestion = [] (const QuestionSpec& spec, juce::Component& associatedWith, std::function<void (bool)> onResult) {
        // With a callback the box is asynchronous; OK gives 1, Cancel and Escape 0.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, spec.title, spec.message, spec.okText,
                                            spec.cancelText, &associatedWith,
                                            juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result) {
                                                // Calling an empty `std::function` would throw, so a
                                                // question may be asked without a handler.
                                                if (onResult)
                                                    onResult (result == 1);
                                            }));
    };

    presenter.launchDialog = [] (juce::DialogWindow::LaunchOptions& options) {
        return options.launchAsync();
    };

    presenter.post = [] (std::function<void()> message) {
        // The message runs after the current callback has returned, which lets the name dialog
        // delete its prompt from there.
        juce::MessageManager::callAsync (std::move (message));
    };

    return presenter;
}

} // namespace Plonkwerk::UI
