#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace Plonkwerk
{

/** The options of the per-user application settings file shared by the program and the plug-in. */
juce::PropertiesFile::Options appSettingsOptions();

/** Opens the application settings file (a new object each call, loaded at once). Changes are
    saved when the object is destroyed, 3 s after a change, or on saveIfNeeded. */
std::unique_ptr<juce::PropertiesFile> openAppSettings();

/** Replaces the process-wide override of the file's location; an empty file returns to the default. */
void setAppSettingsOverride (const juce::File& file);

} // namespace Plonkwerk
