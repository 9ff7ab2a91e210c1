/*
 * Checks where the application settings are stored and that values survive from one settings
 * object to the next. Each test first creates a TemporaryHome, under which the default file then
 * resolves, so the tests do not share saved values. The override, in contrast, is state that
 * outlives a settings object, and it has to be cleared before the default location applies again.
 */
#include "TemporaryHome.h"

#include "processor/AppSettings.h"

#include <gtest/gtest.h>

using pk::test::TemporaryHome;

TEST (AppSettings, OptionsAndDefaultLocation)
{
    TemporaryHome home;
    const auto options = Plonkwerk::appSettingsOptions();
    EXPECT_EQ (options.applicationName, "Plonkwerk");
    EXPECT_EQ (options.filenameSuffix, "xml");
    EXPECT_TRUE (options.folderName.isEmpty());
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_TRUE (options.getDefaultFile().isAChildOf (home.folder));
}

TEST (AppSettings, AValueWrittenIsSeenByTheNextObject)
{
    TemporaryHome home;
    const auto file = Plonkwerk::appSettingsOptions().getDefaultFile();
    {
        auto settings = Plonkwerk::openAppSettings();
        EXPECT_EQ (settings->getAllProperties().size(), 0);
        // The inner scope must end before the file is checked and reopened, since a change may
        // otherwise wait out the 3000 ms save delay in memory.
        settings->setValue ("lastSampleFolder", "/samples/drums");
    } // dropping the object saves and creates the folder
    EXPECT_TRUE (file.existsAsFile());

    auto again = Plonkwerk::openAppSettings();
    EXPECT_EQ (again->getValue ("lastSampleFolder"), "/samples/drums");
    EXPECT_FALSE (again->containsKey ("LASTSAMPLEFOLDER")); // key names keep their case
}

TEST (AppSettings, OverrideReplacesTheFileUntilCleared)
{
    TemporaryHome home;
    const auto overrideFile = home.folder.getChildFile ("elsewhere").getChildFile ("custom.xml");

    Plonkwerk::setAppSettingsOverride (overrideFile);
    // The temporary object dies at the end of the statement, which writes the file and creates its
    // missing folder.
    Plonkwerk::openAppSettings()->setValue ("noticeCheckedAt", "12345");
    EXPECT_TRUE (overrideFile.existsAsFile());
    EXPECT_EQ (Plonkwerk::openAppSettings()->getValue ("noticeCheckedAt"), "12345");

    // An empty File clears the override; leaving it set would redirect later tests in the same
    // process.
    Plonkwerk::setAppSettingsOverride (juce::File());
    auto defaults = Plonkwerk::openAppSettings();
    EXPECT_FALSE (defaults->containsKey ("noticeCheckedAt"));
    EXPECT_EQ (defaults->getFile(), Plonkwerk::appSettingsOptions().getDefaultFile());
}

TEST (AppSettings, AFileThatIsNotXmlGivesAnEmptySet)
{
    TemporaryHome home;
    const auto file = Plonkwerk::appSettingsOptions().getDefaultFile();
    // Nothing has been saved yet, so the folder must be made before the text can be written.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("this is <not xml");
    EXPECT_EQ (Plonkwerk::openAppSettings()->getAllProperties().size(), 0);
}
