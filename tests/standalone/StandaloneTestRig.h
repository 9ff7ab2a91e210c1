#pragma once

// The desktop program's pieces wired the way the application wires them, over a settings file in
// a temporary folder, a real processor for the status line, and a device manager that knows only
// a fake device type. "windowExists" plays the main window: without it the parts are empty.

#include "processor/PluginProcessor.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"

#include "FakeAudioDevices.h"
#include "UniqueTemporaryFolder.h"

#include <map>
#include <memory>
#include <vector>

namespace pk::test
{

struct DelayedCalls
{
    struct Call
    {
        int milliseconds;
        std::function<void()> call;
    };
    std::vector<Call> calls;

    Plonkwerk::DelayedCall recorder()
    {
        return [this] (int ms, std::function<void()> call) { calls.push_back ({ ms, std::move (call) }); };
    }
    /** Runs the oldest pending call, as the message loop would once its time has come. */
    void runNext()
    {
        auto next = std::move (calls.front());
        calls.erase (calls.begin());
        if (next.call)
            next.call();
    }
};

class SettingsOnDisk
{
public:
    explicit SettingsOnDisk (const std::map<juce::String, juce::String>& values = {})
        : folder (makeUniqueTemporaryFolder ("plonkwerk-settings"))
    {
        file = folder.getChildFile ("Plonkwerk.settings");
        if (! values.empty())
        {
            juce::PropertiesFile seed (file, Plonkwerk::standaloneSettingsOptions());
            for (const auto& [key, value] : values)
                seed.setValue (key, value);
            seed.saveIfNeeded();
        }
        open();
    }
    ~SettingsOnDisk()
    {
        settings.reset();
        folder.deleteRecursively();
    }

    void open() { settings = std::make_unique<juce::PropertiesFile> (file, Plonkwerk::standaloneSettingsOptions()); }

    /** The key as a fresh reader of the file sees it now; "<absent>" when it is not there. */
    juce::String onDisk (const juce::String& key) const
    {
        juce::PropertiesFile reader (file, Plonkwerk::standaloneSettingsOptions());
        return reader.containsKey (key) ? reader.getValue (key) : juce::String ("<absent>");
    }

    juce::PropertiesFile& get() { return *settings; }

    juce::File folder, file;
    std::unique_ptr<juce::PropertiesFile> settings;
};

struct OpeningRig
{
    OpeningRig (std::vector<FakeDeviceSpec> devices, int defaultOutput, int defaultInput,
                const std::map<juce::String, juce::String>& values = {})
        : settings (values)
    {
        auto type = std::make_unique<FakeAudioDeviceType> (std::move (devices), defaultOutput, defaultInput);
        log = type->log;
        fakeType = type.get();
        deviceManager = makeFakeDeviceManager (std::move (type));
        session = std::make_unique<Plonkwerk::StandaloneSession> (settings.get(), [this] { return parts(); });
    }

    Plonkwerk::StandaloneParts parts()
    {
        if (! windowExists)
            return {};
        return { deviceManager.get(), &processor };
    }

    /** The steps of a start up to the opening: the holder is made from the reduced setup (it
        opens nothing) and the saved setup goes back. */
    void startUpToTheOpening()
    {
        session->prepareSettingsForHolder();
        deviceManager->initialise (2, 2, settings.get().getXmlValue ("audioSetup").get(), true);
        session->getSavedSetup().writeBackSavedAudioSetup();
    }

    juce::String statusText() const { return processor.getStatusNotice().text; }
    bool statusAlert() const { return processor.getStatusNotice().alert; }
    juce::AudioIODevice* device() const { return deviceManager->getCurrentAudioDevice(); }

    SettingsOnDisk settings;
    PlonkwerkAudioProcessor processor;
    std::shared_ptr<FakeDeviceLog> log;
    FakeAudioDeviceType* fakeType = nullptr;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    std::unique_ptr<Plonkwerk::StandaloneSession> session;
    bool windowExists = true;
};

} // namespace pk::test
