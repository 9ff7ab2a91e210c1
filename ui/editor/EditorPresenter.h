#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Plonkwerk::UI
{

/** A prompt: an alert window with a message, one text field and its buttons (the editor's name
    and length dialogs). */
struct PromptSpec
{
    struct Button
    {
        juce::String text;
        int result = 0;
        juce::KeyPress key;
    };

    juce::String title, message;
    juce::String fieldName, fieldLabel, fieldText;
    std::vector<Button> buttons;
};

/** A question with two buttons, such as whether to replace a file. */
struct QuestionSpec
{
    juce::String title, message;
    juce::String okText = "OK", cancelText = "Cancel";
};

/** An open prompt, owned by the editor until it closes it. Deleting it closes the window. */
class Prompt
{
public:
    virtual ~Prompt() = default;

    /** The text field's contents as the user left them. */
    virtual juce::String getFieldText() const = 0;
    /** Hides the window and, while it is still modal, ends its modal state with 0. */
    virtual void dismiss() = 0;
};

/** What a file chooser shows and how it opens: its title, the file or folder it starts at, its
    patterns, the platform's own dialog or JUCE's, the component it lives in (null: a window of
    its own), JUCE's browser flags and a preview pane (null: none). */
struct FileChooserSpec
{
    juce::String title;
    juce::File start;
    juce::String patterns;
    bool native = true;
    juce::Component* parent = nullptr;
    int flags = 0;
    juce::FilePreviewComponent* preview = nullptr;
};

/** Everything through which the editor reaches the desktop: prompt windows, popup menus, file
    choosers and follow-ups posted to the message thread. `desktop()` gives JUCE's own (modal
    alert windows, asynchronous menus and choosers, `MessageManager::callAsync`); they need a
    display, so tests put recorders in their place and call the result handlers themselves. */
struct EditorPresenter
{
    /** Opens a prompt associated with the component, in the look, and enters its modal state;
        `onResult` gets the button's result when the user closes it (it may never run). */
    std::function<std::unique_ptr<Prompt> (const PromptSpec& spec, juce::Component& associatedWith,
                                           juce::LookAndFeel& look, std::function<void (int)> onResult)>
        showPrompt;

    /** Shows a popup menu; `onResult` gets the chosen item id, 0 when the menu was dismissed. */
    std::function<void (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                        std::function<void (int)> onResult)>
        showMenu;

    /** Makes the chooser so described and launches it; `onDone` gets the chosen file (an empty
        file when the user cancelled) when it closes. The caller owns the chooser: deleting it
        closes the dialog, and its `onDone` then never runs. It may be null (a test's). */
    std::function<std::unique_ptr<juce::FileChooser> (const FileChooserSpec& spec,
                                                      std::function<void (const juce::File& chosen)> onDone)>
        launchChooser;

    /** Asks a question in an asynchronous OK/Cancel box; `onResult` gets true for OK, false for
        Cancel or a closed box (it may never run). */
    std::function<void (const QuestionSpec& spec, juce::Component& associatedWith, std::function<void (bool ok)> onResult)>
        askQuestion;

    /** Launches a dialog window asynchronously (modal, deleted when dismissed) and returns it. */
    std::function<juce::DialogWindow*(juce::DialogWindow::LaunchOptions& options)> launchDialog;

    /** Runs the function later on the message thread. */
    std::function<void (std::function<void()>)> post;

    /** JUCE's windows, menus, choosers and message queue, or what `replaceDesktop` gives. Every
        editor takes this when it is made. */
    static EditorPresenter desktop();

    /** Makes `desktop()` give the factory's presenters instead, for the whole process (tests
        record with it, and an editor's very first tick already uses it); an empty function puts
        JUCE's back. Message thread. */
    static void replaceDesktop (std::function<EditorPresenter()> factory);
};

} // namespace Plonkwerk::UI
