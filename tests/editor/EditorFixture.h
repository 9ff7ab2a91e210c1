#pragma once

// The editor page on a real processor, driven the way the window drives it: the processor runs
// at 48 kHz with a clock the test sets, audio goes through processBlock, and each step of the
// editor's timer is one call of `tick()` (the processor's timer step, then the editor's). The
// desktop is replaced by a recorder: prompts, menus and choosers are kept with their result
// handlers, which the test calls; follow-ups posted to the message thread wait until the test
// delivers them.

#include "../processor/RecordingFixture.h"
#include "PaintedImages.h"

#include "ui/editor/PluginEditor.h"

#include <memory>
#include <vector>

namespace pk::test
{

/** What a prompt shows and what happened to it; kept by the test after the window is gone. */
struct PromptRecord
{
    Plonkwerk::UI::PromptSpec spec;
    std::function<void (int)> onResult;
    juce::String fieldText;
    bool dismissed = false;
    bool closed = false;           // the editor deleted the window
    std::function<void()> onClose; // called as it is deleted
};

/** The desktop as the editor sees it, recording instead of showing. */
struct DesktopRecorder
{
    std::vector<std::shared_ptr<PromptRecord>> prompts;
    std::vector<std::function<void()>> posted;
    struct MenuRecord
    {
        juce::PopupMenu menu;
        std::function<void (int)> onResult;
        juce::Component* target = nullptr;
        juce::Rectangle<int> targetArea;
    };
    std::vector<MenuRecord> menus;
    /** A chooser as the editor asked for it, with the handler its closing would call. */
    struct ChooserRecord
    {
        Plonkwerk::UI::FileChooserSpec spec;
        std::function<void (const juce::File&)> onDone;
    };
    std::vector<ChooserRecord> choosers;
    int choosersLaunched = 0;
    struct QuestionRecord
    {
        Plonkwerk::UI::QuestionSpec spec;
        std::function<void (bool)> onResult;
    };
    std::vector<QuestionRecord> questions;
    /** A launched dialog window's options, and the window (not on the desktop) made from them. */
    struct DialogRecord
    {
        juce::String title;
        juce::Colour background;
        juce::Component* centredAround = nullptr;
        bool escapeCloses = false, nativeTitleBar = false, resizable = false, cornerResizer = false;
        juce::Component::SafePointer<juce::DialogWindow> window;
    };
    std::vector<DialogRecord> dialogs;

    Plonkwerk::UI::EditorPresenter presenter()
    {
        Plonkwerk::UI::EditorPresenter p;
        p.showPrompt = [this] (const Plonkwerk::UI::PromptSpec& spec, juce::Component&, juce::LookAndFeel&,
                               std::function<void (int)> onResult) -> std::unique_ptr<Plonkwerk::UI::Prompt> {
            auto record = std::make_shared<PromptRecord>();
            record->spec = spec;
            record->fieldText = spec.fieldText;
            record->onResult = std::move (onResult);
            prompts.push_back (record);
            return std::make_unique<Window> (record);
        };
        p.showMenu = [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult) {
            menus.push_back ({ std::move (menu), std::move (onResult), options.getTargetComponent(), options.getTargetScreenArea() });
        };
        p.askQuestion = [this] (const Plonkwerk::UI::QuestionSpec& spec, juce::Component&, std::function<void (bool)> onResult) {
            questions.push_back ({ spec, std::move (onResult) });
        };
        p.launchDialog = [this] (juce::DialogWindow::LaunchOptions& options) {
            // The window a launch makes, but kept off the desktop; whoever launched it owns it.
            auto* window = new juce::DialogWindow (options.dialogTitle, options.dialogBackgroundColour,
                                                   options.escapeKeyTriggersCloseButton, false);
            window->setContentOwned (options.content.release(), true);
            window->setResizable (options.resizable, options.useBottomRightCornerResizer);
            dialogs.push_back ({ options.dialogTitle, options.dialogBackgroundColour, options.componentToCentreAround,
                                 options.escapeKeyTriggersCloseButton, options.useNativeTitleBar, options.resizable,
                                 options.useBottomRightCornerResizer, window });
            return window;
        };
        p.launchChooser = [this] (const Plonkwerk::UI::FileChooserSpec& spec,
                                  std::function<void (const juce::File&)> onDone) -> std::unique_ptr<juce::FileChooser> {
            ++choosersLaunched;
            choosers.push_back ({ spec, std::move (onDone) });
            return nullptr;
        };
        p.post = [this] (std::function<void()> message) { posted.push_back (std::move (message)); };
        return p;
    }

    /** Runs the posted follow-ups in order (and those they post). */
    void deliverPosted()
    {
        while (! posted.empty())
        {
            auto next = std::move (posted.front());
            posted.erase (posted.begin());
            next();
        }
    }

    std::shared_ptr<PromptRecord> lastPrompt() const { return prompts.empty() ? nullptr : prompts.back(); }
    const ChooserRecord* lastChooser() const { return choosers.empty() ? nullptr : &choosers.back(); }

private:
    struct Window : Plonkwerk::UI::Prompt
    {
        explicit Window (std::shared_ptr<PromptRecord> r) : record (std::move (r)) {}
        ~Window() override
        {
            record->closed = true;
            if (record->onClose)
                record->onClose();
        }
        juce::String getFieldText() const override { return record->fieldText; }
        void dismiss() override { record->dismissed = true; }
        std::shared_ptr<PromptRecord> record;
    };
};

/** Sets the wrapper type of the processors made while it lives. */
struct ProgramKind
{
    static constexpr auto plugIn = juce::AudioProcessor::wrapperType_VST3;
    static constexpr auto standalone = juce::AudioProcessor::wrapperType_Standalone;
};

struct EditorSession : RecordingSession
{
    explicit EditorSession (juce::AudioProcessor::WrapperType type = ProgramKind::plugIn, float scale = 1.0f)
        : RecordingSession (type)
    {
        p->editorScale = scale;
        Plonkwerk::UI::EditorPresenter::replaceDesktop ([this] { return desktop.presenter(); });
    }

    ~EditorSession()
    {
        closeEditor();
        Plonkwerk::UI::EditorPresenter::replaceDesktop ({});
    }

    /** The editor, made on first use (so a test can set the processor up first). */
    PlonkwerkAudioProcessorEditor& editor()
    {
        if (page == nullptr)
            openEditor();
        return *page;
    }

    PlonkwerkAudioProcessorEditor& openEditor()
    {
        closeEditor();
        page = std::make_unique<PlonkwerkAudioProcessorEditor> (*p);
        page->componentUnderPointer = [this] { return pointer; };
        return *page;
    }

    void closeEditor() { page.reset(); }

    /** One step of the window's timers: the processor's, then the editor's, 33 ms later. */
    void tick()
    {
        clock.ms += 33.0;
        p->tick();
        editor().timerCallback();
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }

    /** Moves the clock on without a tick. */
    void wait (double ms) { clock.ms += ms; }

    Plonkwerk::UI::InkButton& button (Plonkwerk::UI::InkButtonRole role) { return editor().inkButton (role); }

    /** The widget with the component id on the page, or null. */
    juce::Component* widget (const juce::String& id) { return findById (editor().getPage(), id); }

    static juce::Component* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* inner = findById (*child, id))
                return inner;
        }
        return nullptr;
    }

    /** The whole editor painted as the window paints it. */
    juce::Image paint()
    {
        auto& e = editor();
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        e.paintEntireComponent (g, false);
        return image;
    }

    /** Makes `vocal` the vocal (through a take load, taken by the processor's timer step). */
    void useVocal (std::shared_ptr<Plonkwerk::VocalData> vocal) { ASSERT_TRUE (pk::test::useVocal (*p, std::move (vocal))); }

    /** A vocal loaded from a file, as LOAD VOCAL loads one. */
    std::shared_ptr<Plonkwerk::VocalData> fileVocal (double seconds, double vocalRate, int channels)
    {
        auto v = toneVocal (vocalRate, seconds);
        v->takeId.clear();
        v->takeName.clear();
        v->numChannels = channels;
        v->source = home.folder.getChildFile ("take 3.wav");
        return v;
    }

    /** Lets audio run: one host block, so the processor counts its audio as running. */
    void runAudio() { feed (0.01, silence()); }

    DesktopRecorder desktop;
    juce::Component* pointer = nullptr;
    std::unique_ptr<PlonkwerkAudioProcessorEditor> page;
};

inline juce::String utf8Text (const char* text)
{
    return juce::String::fromUTF8 (text);
}

} // namespace pk::test
