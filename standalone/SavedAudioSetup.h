#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace Plonkwerk
{

/** The user's saved audio setup for one run of the desktop program. JUCE's holder opens whatever
    "audioSetup" names as soon as it is made, and at its end stores whatever the device manager
    last treated as chosen; around it this keeps the saved setup unchanged: the holder starts from
    a reduced setup that opens nothing, the saved one goes back right after, the opening uses it,
    and after the holder is gone it is put back unless the run chose a device. Message thread. */
class SavedAudioSetup
{
public:
    explicit SavedAudioSetup (juce::PropertySet& settingsToUse) : settings (settingsToUse) {}

    /** Before the holder is made: keeps "audioSetup" parsed as XML (none when the key is missing
        or its text is not XML), stores the reduced setup under "audioSetup" and an empty value
        under "shouldMuteInput" (which JUCE's holder reads as false). */
    void keepAndReduce();

    /** The kept setup goes back under "audioSetup"; the key is removed when nothing was kept. */
    void writeBackSavedAudioSetup();

    /** After the holder is gone: when "audioSetup" is missing, not XML or names no device, the
        kept setup is written back; a setup the run chose stays. */
    void restoreAfterHolder();

    /** The setup found at start; null on a first run. */
    const juce::XmlElement* getKeptSetup() const noexcept { return keptAudioSetup.get(); }

private:
    juce::PropertySet& settings;
    std::unique_ptr<juce::XmlElement> keptAudioSetup;

    JUCE_DECLARE_NON_COPYABLE (SavedAudioSetup)
};

/** The "audioSetup" of the settings parsed as XML (through the untrusted-XML reader: the value
    comes from a file); null when the key is missing or empty or its text is refused. */
std::unique_ptr<juce::XmlElement> readAudioSetup (const juce::PropertySet& settings);

} // namespace Plonkwerk
