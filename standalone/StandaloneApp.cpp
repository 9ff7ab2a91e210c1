// The desktop program: JUCE's application object around JUCE's standalone window. The window makes
// its own holder (which makes the processor and the device manager) and the editor in its
// constructor, so the settings are prepared before it, the processor's hooks are filled by the
// processor factory, and the holder is adjusted right after it.

#include "processor/PluginProcessor.h"
#include "processor/ProcessorFactory.h"
#include "standalone/JuceStandaloneWrapper.h"
#include "standalone/QuitRequest.h"
#include "standalone/QuitSignals.h"
#include "standalone/StandaloneHolder.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"

namespace
{

class PlonkwerkStandaloneApp final : public juce::JUCEApplication,
                                     private juce::ChangeListener
{
public:
    PlonkwerkStandaloneApp() { settings.setStorageParameters (Plonkwerk::standaloneSettingsOptions()); }

    const juce::String getApplicationName() override { return "Plonkwerk"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        Plonkwerk::setAsideUnreadableSettingsFile (Plonkwerk::standaloneSettingsOptions().getDefaultFile());
        auto& userSettings = *settings.getUserSettings();

        session = std::make_unique<Plonkwerk::StandaloneSession> (userSettings, [this] { return currentParts(); });
        session->prepareSettingsForHolder();

        // Every processor the holder makes (the first, and a new one after "Reset to default
        // state") gets the hooks before its editor exists.
        Plonkwerk::setProcessorFactoryHook ([this] (PlonkwerkAudioProcessor& processor) {
            Plonkwerk::fillStandaloneHooks (processor, [this] (const juce::AudioProcessor& p) { return findHolder (p); });
        });

        quitSignals = std::make_unique<Plonkwerk::QuitSignals> ([this] { systemRequestedQuit(); });

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // No display: the holder alone, adjusted and let go; no window, no audio.
            juce::StandalonePluginHolder holder (&userSettings, false);
            const juce::ScopedValueSetter<juce::StandalonePluginHolder*> lookup (headlessHolder, &holder);
            session->adoptHolder (holder);
            return;
        }

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            &userSettings, false);
        session->adoptHolder (*mainWindow->getPluginHolder());
        mainWindow->setVisible (true);

        mainWindow->getDeviceManager().addChangeListener (this);
        session->startAudio (Plonkwerk::messageThreadDelayedCall());
    }

    void shutdown() override
    {
        quitSignals.reset();
        if (session != nullptr)
            session->stopNotices();

        if (mainWindow != nullptr)
        {
            mainWindow->getDeviceManager().removeChangeListener (this);
            mainWindow.reset(); // with it the holder, which stores "audioSetup", and the processor
        }
        Plonkwerk::setProcessorFactoryHook ({});

        if (session != nullptr)
            session->restoreAfterHolder();
        settings.saveIfNeeded();
        session.reset();
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override
    {
        Plonkwerk::QuitSteps steps;
        steps.saveState = [this] {
            if (mainWindow != nullptr)
                mainWindow->getPluginHolder()->savePluginState();
        };
        steps.closeModals = [] { return juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); };
        steps.askAgain = [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        };
        steps.quit = [] { juce::JUCEApplicationBase::quit(); };
        steps.later = Plonkwerk::messageThreadDelayedCall();
        Plonkwerk::handleQuitRequest (steps);
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (session != nullptr)
            session->onAudioDeviceChanged();
    }

    Plonkwerk::StandaloneParts currentParts() const
    {
        return Plonkwerk::partsOf (mainWindow != nullptr ? mainWindow->getPluginHolder() : nullptr);
    }

    juce::StandalonePluginHolder* findHolder (const juce::AudioProcessor& processor) const
    {
        if (headlessHolder != nullptr && headlessHolder->processor.get() == &processor)
            return headlessHolder;
        return Plonkwerk::findWindowHolder (processor);
    }

    juce::ApplicationProperties settings;
    std::unique_ptr<Plonkwerk::StandaloneSession> session;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    juce::StandalonePluginHolder* headlessHolder = nullptr;
    std::unique_ptr<Plonkwerk::QuitSignals> quitSignals;
};

} // namespace

// JUCE's standalone client (built with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1) calls this from
// its main function; JUCE owns and deletes the application.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new PlonkwerkStandaloneApp();
}
