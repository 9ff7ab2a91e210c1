/*
 * Works out what the audio start may try and what it tells the user, from plain values alone. A
 * saved setup is cut down to its device type or tested for device names, output names are put in a
 * trial order by the class their wording suggests, and an error text becomes a one-line notice.
 * Nothing here opens a device or keeps state between calls.
 */
#include "standalone/AudioSetupRules.h"

namespace Plonkwerk
{

std::unique_ptr<juce::XmlElement> makeReducedDeviceSetup (const juce::XmlElement* keptSetup)
{
    auto reduced = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    if (keptSetup != nullptr && keptSetup->getTagName().equalsIgnoreCase ("DEVICESETUP"))
    {
        const auto type = keptSetup->getStringAttribute ("deviceType");
        if (type.isNotEmpty())
            reduced->setAttribute ("deviceType", type);
    }
    return reduced;
}

bool hasNoSavedDeviceNames (const juce::XmlElement* setup)
{
    if (setup == nullptr)
        return true;
    for (auto* attribute : { "audioDeviceName", "audioOutputDeviceName", "audioInputDeviceName" })
        if (setup->getStringAttribute (attribute).isNotEmpty())
            return false;
    return true;
}

int outputDeviceClass (const juce::String& deviceName)
{
    const auto name = deviceName.toLowerCase();
    // Tested first, so "Digital Speakers" is class 0 although it also contains "digital".
    if (name.contains ("speaker") || name.contains ("headphone"))
        return 0;
    if (name.contains ("virtual") || name.contains ("digital") || name.contains ("cable"))
        return 2;
    return 1;
}

juce::StringArray rankOutputDevices (const juce::StringArray& names, int defaultIndex, const juce::String& savedName)
{
    juce::StringArray ranked;
    auto addOnce = [&ranked] (const juce::String& name) {
        if (! ranked.contains (name)) // exact match
            ranked.add (name);
    };

    // With names HDMI, Cable, Speakers, default index 1 and saved name HDMI, the order is HDMI,
    // Cable, Speakers: the later class passes meet HDMI and Cable again and addOnce drops them. An
    // index of -1 skips the default.
    if (savedName.isNotEmpty() && names.contains (savedName))
        addOnce (savedName);
    if (defaultIndex >= 0 && defaultIndex < names.size())
        addOnce (names[defaultIndex]);
    for (int deviceClass : { 0, 1, 2 })
        for (const auto& name : names)
            if (outputDeviceClass (name) == deviceClass)
                addOnce (name);
    return ranked;
}

juce::String noAudioReason (const juce::String& error)
{
    return error.containsIgnoreCase ("input") ? juce::String (AudioNotices::noSpeakersReason) : error;
}

juce::String noAudioNoticeText (const juce::String& reason)
{
    // One line: every run of white space becomes one space.
    auto words = juce::StringArray::fromTokens (reason, " \t\r\n\f\v", {});
    words.removeEmptyStrings();
    auto t = words.joinIntoString (" ");
    // Marks and spaces can alternate at the end, so one pass is not enough: "busy ! ." becomes
    // "busy !", then "busy", and the next pass changes nothing and ends the loop.
    for (;;)
    {
        const auto shorter = t.trimCharactersAtEnd (".!").trimEnd();
        if (shorter == t)
            break;
        t = shorter;
    }

    juce::String notice (AudioNotices::noAudio);
    if (t.isNotEmpty())
        notice << " (" << t.toUpperCase() << ")";
    return notice;
}

} // namespace Plonkwerk
