// Loads the built VST3 bundle through JUCE's own VST3 hosting code, the way a host would.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
juce::File bundleFolder()
{
    // The module binary lies at Plonkwerk.vst3/Contents/x86_64-linux/Plonkwerk.so.
    return juce::File (PLONKWERK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFolder().getFullPathName());
    if (types.size() != 1)
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}
}

TEST (Vst3Host, BundleDescribesThePlugin)
{
    ASSERT_TRUE (bundleFolder().isDirectory()) << bundleFolder().getFullPathName();
    EXPECT_EQ (bundleFolder().getFileName(), "Plonkwerk.vst3");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFolder().getFullPathName());
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Plonkwerk");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.category.contains ("Fx"));
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Vst3Host, LoadsPreparesProcessesAndRestoresState)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Plonkwerk");

    // Parameters as the host sees them.
    const char* names[] = { "Preset", "Riser", "Laser", "Crush", "Space", "Throw", "Bypass" };
    for (auto* name : names)
        EXPECT_NE (findParameter (*plugin, name), nullptr) << name;
    auto* space = findParameter (*plugin, "Space");
    ASSERT_NE (space, nullptr);
    EXPECT_NEAR (space->getValue(), 0.3f, 1e-6f);
    EXPECT_NEAR (findParameter (*plugin, "Throw")->getValue(), 0.08f, 1e-6f);
    EXPECT_EQ (findParameter (*plugin, "Preset")->getNumSteps(), 10);

    // Buses.
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());

    // A few blocks of audio.
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    // The plug-in reports its latency change to the host, which takes it on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (plugin->getLatencySamples(), 72);

    // State saved from one instance restores into a second.
    space->setValueNotifyingHost (0.7f);
    findParameter (*plugin, "Bypass")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    plugin->releaseResources();

    auto second = loadPlugin (format);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (findParameter (*second, "Space")->getValue(), 0.7f, 1e-6f);
    EXPECT_NEAR (findParameter (*second, "Bypass")->getValue(), 1.0f, 1e-6f);
}
