// Damaged settings files, unusable "audioSetup" values and device types that offer nothing or fail
// every call: the start runs through as the program runs it (the settings check, JUCE's holder
// made from the reduced setup, the opening over the holder's device manager), the page is made and
// painted, and the notice says what to pick. One table.

#include "processor/PluginProcessor.h"
#include "processor/ProcessorFactory.h"
#include "standalone/AudioSetupRules.h"
#include "standalone/JuceStandaloneWrapper.h"
#include "standalone/StandaloneHolder.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"

#include "CaseNames.h"
#include "FakeAudioDevices.h"
#include "UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Plonkwerk;
using pk::test::FakeDeviceSpec;

namespace
{
enum class FileKind
{
    settingsText,   // the text below is the whole file
    withAudioSetup, // a well-formed file whose "audioSetup" value is the text below
    folder          // a folder where the file belongs
};

enum class Devices
{
    speakers,     // one output that opens, the default
    none,         // the type lists no device
    failEveryCall // devices are listed, none can be made
};

struct BadInputCase
{
    const char* name;
    FileKind kind;
    const char* text;
    Devices devices;
    const char* notice;          // the status line after the opening
    bool keptAside;              // "<file>.damaged" holds the old file
    const char* audioSetupAfter; // null: the key is absent after the run
};

class BadInputTest : public ::testing::TestWithParam<BadInputCase>
{
};

juce::String wellFormedFileWith (const juce::String& audioSetup)
{
    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "audioSetup");
    value->setAttribute ("val", audioSetup); // written escaped, never parsed here
    return root.toString();
}

std::unique_ptr<pk::test::FakeAudioDeviceType> makeDevices (Devices devices)
{
    const FakeDeviceSpec speakers { .name = "Speakers", .input = false, .output = true };
    switch (devices)
    {
        case Devices::speakers: return std::make_unique<pk::test::FakeAudioDeviceType> (std::vector<FakeDeviceSpec> { speakers }, 0, -1, "Fake");
        case Devices::none: return std::make_unique<pk::test::FakeAudioDeviceType> (std::vector<FakeDeviceSpec> {}, -1, -1, "Fake");
        case Devices::failEveryCall:
        {
            auto type = std::make_unique<pk::test::FakeAudioDeviceType> (std::vector<FakeDeviceSpec> { speakers }, 0, -1, "Fake");
            type->createsNothing = true;
            return type;
        }
    }
    return nullptr;
}

bool paintsSomething (juce::Component& page)
{
    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}
} // namespace

TEST_P (BadInputTest, TheProgramStillShowsItsPage)
{
    const auto& c = GetParam();
    const auto folder = pk::test::makeUniqueTemporaryFolder ("plonkwerk-bad-settings");
    const auto file = folder.getChildFile ("Plonkwerk.settings");
    const auto aside = folder.getChildFile ("Plonkwerk.settings.damaged");

    juce::MemoryBlock original;
    if (c.kind == FileKind::folder)
        file.createDirectory();
    else
    {
        if (c.kind == FileKind::withAudioSetup)
        {
            file.replaceWithText (wellFormedFileWith (c.text));
        }
        else if (juce::String (c.name).contains ("UTF-16"))
        {
            juce::FileOutputStream out (file);
            out.writeText (c.text, true, true, nullptr);
        }
        else
        {
            file.replaceWithData (c.text, std::strlen (c.text)); // the bytes as they are
        }
        file.loadFileAsData (original);
    }

    // The start, step by step, as the application takes it.
    const auto check = setAsideUnreadableSettingsFile (file);
    EXPECT_EQ (check.setAside.existsAsFile(), c.keptAside) << check.refusal;
    auto settings = std::make_unique<juce::PropertiesFile> (file, standaloneSettingsOptions());

    std::unique_ptr<juce::StandalonePluginHolder> holder;
    StandaloneSession session (*settings, [&] { return partsOf (holder.get()); });
    session.prepareSettingsForHolder();
    setProcessorFactoryHook ([&] (PlonkwerkAudioProcessor& p) {
        fillStandaloneHooks (p, [&] (const juce::AudioProcessor&) { return holder.get(); });
    });
    holder = std::make_unique<juce::StandalonePluginHolder> (settings.get(), false);
    session.adoptHolder (*holder);

    // The page.
    std::unique_ptr<juce::AudioProcessorEditor> page (holder->processor->createEditorIfNeeded());
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (paintsSomething (*page));

    // The machine's own drivers give way to the case's device type.
    auto& deviceManager = holder->deviceManager;
    while (deviceManager.getAvailableDeviceTypes().size() > 0)
        deviceManager.removeAudioDeviceType (deviceManager.getAvailableDeviceTypes().getFirst());
    deviceManager.addAudioDeviceType (makeDevices (c.devices));

    session.getOpening().tryStartAudio();
    auto* processor = dynamic_cast<PlonkwerkAudioProcessor*> (holder->processor.get());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getStatusNotice().text, juce::String (c.notice));
    EXPECT_EQ (session.getNotices().isWaitingToShow(), juce::String (c.notice).isNotEmpty());
    EXPECT_TRUE (paintsSomething (*page));

    // The end of the run.
    page.reset();
    session.stopNotices();
    holder.reset();
    setProcessorFactoryHook ({});
    session.restoreAfterHolder();
    if (c.audioSetupAfter == nullptr)
        EXPECT_FALSE (settings->containsKey ("audioSetup"));
    else
        EXPECT_EQ (settings->getValue ("audioSetup"), juce::String (c.audioSetupAfter));
    settings->saveIfNeeded();
    settings.reset();

    EXPECT_EQ (aside.existsAsFile(), c.keptAside);
    if (c.keptAside)
    {
        juce::MemoryBlock kept;
        aside.loadFileAsData (kept);
        EXPECT_EQ (kept, original) << "the damaged file is kept as it was";
    }
    if (c.kind != FileKind::folder)
    {
        // What the program wrote back is a settings file JUCE reads.
        juce::PropertiesFile reread (file, standaloneSettingsOptions());
        EXPECT_TRUE (reread.isValidFile());
        EXPECT_FALSE (reread.containsKey ("audioOpenPending"));
    }
    folder.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (
    Inputs,
    BadInputTest,
    ::testing::Values (
        BadInputCase { "settings file cut short", FileKind::settingsText, R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="windowX" val="1)", Devices::speakers, "", true, nullptr },
        BadInputCase { "settings file of junk bytes", FileKind::settingsText, "\x01\x02PROP\x7f junk \xff\xfe", Devices::speakers, "", true, nullptr },
        BadInputCase { "settings file that is not XML", FileKind::settingsText, "audioSetup=Speakers", Devices::speakers, "", true, nullptr },
        BadInputCase { "settings file with a self-referencing entity", FileKind::settingsText, R"(<?xml version="1.0"?><!DOCTYPE PROPERTIES [<!ENTITY a "x&a;">]><PROPERTIES><VALUE name="x" val="&a;"/></PROPERTIES>)", Devices::speakers, "", true, nullptr },
        BadInputCase { "settings file as UTF-16 text", FileKind::settingsText, R"(<?xml version="1.0"?><PROPERTIES><VALUE name="windowX" val="5"/></PROPERTIES>)", Devices::speakers, "", true, nullptr },
        BadInputCase { "settings file of another program", FileKind::settingsText, R"(<?xml version="1.0"?><plist><dict/></plist>)", Devices::speakers, "", true, nullptr },
        BadInputCase { "a folder where the settings file belongs", FileKind::folder, "", Devices::speakers, "", false, nullptr },
        BadInputCase { "audioSetup that is no XML", FileKind::withAudioSetup, "Speakers at 48 kHz", Devices::speakers, "", false, nullptr },
        BadInputCase { "audioSetup with a self-referencing entity", FileKind::withAudioSetup, R"(<!DOCTYPE DEVICESETUP [<!ENTITY a "x&a;">]><DEVICESETUP deviceType="&a;"/>)", Devices::speakers, "", false, nullptr },
        BadInputCase { "audioSetup naming absent devices", FileKind::withAudioSetup, R"(<DEVICESETUP deviceType="Fake" audioOutputDeviceName="Gone Card" audioInputDeviceName="Gone Mic"/>)", Devices::speakers, "", false, R"(<DEVICESETUP deviceType="Fake" audioOutputDeviceName="Gone Card" audioInputDeviceName="Gone Mic"/>)" },
        BadInputCase { "a device type without devices", FileKind::withAudioSetup, R"(<DEVICESETUP deviceType="Fake" audioOutputDeviceName="Speakers"/>)", Devices::none, "NO AUDIO: PICK A DEVICE IN OPTIONS", false, R"(<DEVICESETUP deviceType="Fake" audioOutputDeviceName="Speakers"/>)" },
        BadInputCase { "a device type that fails every call", FileKind::settingsText, "", Devices::failEveryCall, "NO AUDIO: PICK A DEVICE IN OPTIONS (CAN'T OPEN THE AUDIO DEVICE! THIS MAY BE BECAUSE ANOTHER APPLICATION IS CURRENTLY USING THE SAME DEVICE - IF SO, YOU SHOULD CLOSE ANY OTHER APPLICATIONS AND TRY AGAIN)", false, nullptr }),
    [] (const auto& caseInfo) { return pk::test::caseName (caseInfo.param.name); });
