// The settings file as JUCE writes it passes the check before reading untouched; the program's
// settings options put it beside the application settings file.

#include "standalone/StandaloneSettings.h"

#include "StandaloneTestRig.h"
#include "TemporaryHome.h"
#include "UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Plonkwerk;

// Fills a settings file with values that are awkward to store as XML, runs the check on it, and
// compares the text from before and after.
TEST (SettingsFile, AFileAsJuceWritesItIsReadAsItIs)
{
    const auto folder = pk::test::makeUniqueTemporaryFolder ("plonkwerk-settings");
    const auto file = folder.getChildFile ("Plonkwerk.settings");
    {
        juce::PropertiesFile written (file, standaloneSettingsOptions());
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        // fromUTF8 is needed for the dash and the curly quotes: juce::String's plain const char*
        // constructor expects ASCII.
        setup.setAttribute ("audioOutputDeviceName", juce::String::fromUTF8 ("HDA Intel PCH, ALC3246 Analog; Direct hardware — “front”"));
        setup.setAttribute ("audioDeviceRate", 48000.0);
        written.setValue ("audioSetup", &setup);
        // 100000 ints of 4 bytes make 400000 bytes, over half a million characters in Base64, so
        // the check also meets a very long value.
        juce::MemoryBlock state;
        for (int i = 0; i < 100000; ++i)
            state.append (&i, sizeof (i));
        written.setValue ("filterState", state.toBase64Encoding());
        // The angle brackets, ampersand and quotes have to be escaped in XML, and must not make
        // the file look damaged.
        written.setValue ("lastStateFile", juce::String::fromUTF8 ("/home/üser/<drops> & \"takes\"/state.xml"));
        written.setValue ("windowX", 221);
        written.setValue ("shouldMuteInput", juce::String());
        // Saving explicitly makes a write failure visible; the destructor would save too, but
        // without reporting the result.
        ASSERT_TRUE (written.saveIfNeeded());
    }
    const auto before = file.loadFileAsString();

    // Two empty results mean that the file was neither refused nor moved away.
    const auto check = setAsideUnreadableSettingsFile (file);
    EXPECT_EQ (check.refusal, "");
    EXPECT_EQ (check.setAside, juce::File());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString(), before);

    juce::PropertiesFile reread (file, standaloneSettingsOptions());
    EXPECT_TRUE (reread.isValidFile());
    EXPECT_EQ (reread.getIntValue ("windowX"), 221);
    // The reread object has changed no value, so its destructor has nothing to save into the
    // deleted folder.
    folder.deleteRecursively();
}

// The temporary home has to exist before the default path is worked out. With an empty folderName,
// JUCE on Linux uses a dot and the application name as the folder, which gives ".Plonkwerk";
// commonToAllUsers would leave the home folder altogether.
TEST (SettingsFile, LivesBesideTheApplicationSettingsUnderHome)
{
    pk::test::TemporaryHome home;
    const auto options = standaloneSettingsOptions();
    EXPECT_EQ (options.getDefaultFile(), home.folder.getChildFile (".Plonkwerk").getChildFile ("Plonkwerk.settings"));
    EXPECT_EQ (options.applicationName, "Plonkwerk");
    EXPECT_EQ (options.folderName, "");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);
}
