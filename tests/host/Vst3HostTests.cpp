// Loads the built VST3 bundle through JUCE's own VST3 hosting code, the way a host would.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
// Starting from Plonkwerk.so, the first step up gives x86_64-linux, the second Contents and the
// third the bundle folder itself. The count of three is tied to that layout, so a binary path of
// another depth yields a wrong folder, which the first checks of BundleDescribesThePlugin report.
juce::File bundleFolder()
{
    // The module binary lies at Plonkwerk.vst3/Contents/x86_64-linux/Plonkwerk.so.
    return juce::File (PLONKWERK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

// Scans the bundle and creates an instance at 48 kHz with blocks of 512 samples, the same figures
// the test later passes to prepareToPlay. The result is null when the scan does not give exactly
// one type or when creation fails, so callers assert on it before use.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFolder().getFullPathName());
    if (types.size() != 1)
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    // This has to be EXPECT: the ASSERT macros return without a value and do not compile in a
    // function that returns a pointer. The caller's own null check stops the test.
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Searches in the plug-in's order and returns the first parameter whose name matches exactly, case
// included, or null. The pointer belongs to the plug-in and must not outlive it.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

/** The plug-in's own state inside the state a VST3 host keeps: the host stores the component's
    state (which starts with the plug-in's XML chunk) as text under "IComponent". */
std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& hostState)
{
    // Two layers are unpacked here: the host's binary block becomes XML, then the base64 text
    // under IComponent becomes a second binary block that holds the plug-in's XML. A failure at
    // either layer gives null rather than a partial result.
    const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (host == nullptr || host->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (host->getChildByName ("IComponent")->getAllSubText()))
        return nullptr;
    // The XML chunk records its own length, so whatever the component stores after it is not
    // parsed as XML.
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

/** The host's state with the plug-in's own state replaced. */
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginState)
{
    // The inverse of pluginStateIn, but without its checks: the host state must have been through
    // pluginStateIn successfully, or the host and element pointers below could be null. The new
    // component text holds the XML chunk alone.
    auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (pluginState, component);
    auto* element = host->getChildByName ("IComponent");
    // The old text has to go first, because getAllSubText joins the text elements and would return
    // the old and new base64 run together.
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}
}

TEST (Vst3Host, BundleDescribesThePlugin)
{
    ASSERT_TRUE (bundleFolder().isDirectory()) << bundleFolder().getFullPathName();
    EXPECT_EQ (bundleFolder().getFileName(), "Plonkwerk.vst3");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFolder().getFullPathName());
    // A fatal check, since types[0] is dereferenced on the next line.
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
    // Host-side values are normalised to 0..1. These are read before the test sets anything, so
    // they are the values a new instance starts with.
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
        // The sine's phase follows the absolute sample position, block * 512 + i, so it runs on
        // across block borders without a click. Both channels get the same signal.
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
    // The 0.7 given to Space differs from the 0.3 seen after loading, so the second instance
    // cannot pass the later check with its starting value.
    findParameter (*plugin, "Bypass")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);

    // The drop is edited (the plug-in's editor would do this; here its saved form is changed and
    // handed back), then saved again by the same instance.
    auto edited = pluginStateIn (state);
    ASSERT_NE (edited, nullptr);
    EXPECT_EQ (edited->getTagName(), "PlonkwerkState");
    auto* treatment = edited->getChildByName ("Drop")->getChildByName ("Treatment");
    ASSERT_NE (treatment, nullptr);
    treatment->setAttribute ("recipe", -1);
    treatment->setAttribute ("autoLength", 0);
    treatment->setAttribute ("lengthSeconds", "2.75");
    auto* radio = treatment->createNewChildElement ("Effect");
    radio->setAttribute ("kind", "radio");
    radio->setAttribute ("start", "0.5");
    radio->setAttribute ("end", "1.5");
    radio->setAttribute ("spansVocal", 0);
    const auto editedHostState = withPluginState (state, *edited);
    // The edited state goes back into the same instance and is saved again at once. The checks
    // read this new save, so the edits must have passed through the plug-in's own loading and
    // saving.
    plugin->setStateInformation (editedHostState.getData(), (int) editedHostState.getSize());
    juce::MemoryBlock editedState;
    plugin->getStateInformation (editedState);
    const auto saved = pluginStateIn (editedState);
    ASSERT_NE (saved, nullptr);
    const auto* savedTreatment = saved->getChildByName ("Drop")->getChildByName ("Treatment");
    // Compared as numbers, so the way the plug-in formats its decimals does not matter. The values
    // 2.75, 0.5 and 1.5 are exact in binary, which allows equality without a tolerance.
    EXPECT_EQ (savedTreatment->getDoubleAttribute ("lengthSeconds"), 2.75);
    EXPECT_EQ (savedTreatment->getIntAttribute ("recipe"), -1);
    // Found by its kind rather than by position, as the treatment may hold other effects.
    const auto* savedRadio = savedTreatment->getChildByAttribute ("kind", "radio");
    ASSERT_NE (savedRadio, nullptr);
    EXPECT_EQ (savedRadio->getDoubleAttribute ("start"), 0.5);
    EXPECT_EQ (savedRadio->getDoubleAttribute ("end"), 1.5);
    plugin->releaseResources();

    auto second = loadPlugin (format);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (editedState.getData(), (int) editedState.getSize());
    EXPECT_NEAR (findParameter (*second, "Space")->getValue(), 0.7f, 1e-6f);
    EXPECT_NEAR (findParameter (*second, "Bypass")->getValue(), 1.0f, 1e-6f);
    juce::MemoryBlock secondState;
    second->getStateInformation (secondState);
    const auto restored = pluginStateIn (secondState);
    ASSERT_NE (restored, nullptr);
    // The second instance's save is compared with the first's, not with the hand-edited XML, so
    // the whole Drop subtree must survive, not just the edited values. The false argument makes
    // the order of attributes count too.
    EXPECT_TRUE (restored->getChildByName ("Drop")->isEquivalentTo (saved->getChildByName ("Drop"), false))
        << restored->getChildByName ("Drop")->toString();
}
