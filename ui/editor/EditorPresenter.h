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

    /** Launches a file chooser with JUCE's browser flags; `onDone` runs when it closes. */
    std::function<void (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> onDone)>
        launchChooser;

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
