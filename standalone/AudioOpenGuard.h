#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Plonkwerk
{

/** The across-runs memory of an unfinished audio opening: "audioOpenPending" in the settings is
    true while an opening runs and written to disk at once before and after it, so a start that
    finds it true knows that the previous opening never returned (a driver that hung). Message
    thread. */
class AudioOpenGuard
{
public:
    explicit AudioOpenGuard (juce::PropertySet& settingsToUse) : settings (settingsToUse) {}

    /** Sets "audioOpenPending" to true and saves the file now. */
    void markAudioOpenPending();
    /** Removes "audioOpenPending" and saves the file now; nothing when the key is absent. */
    void clearAudioOpenPending();
    /** True when the settings hold "audioOpenPending" as true. */
    bool isAudioOpenPending() const;

private:
    void saveNow();

    juce::PropertySet& settings;

    JUCE_DECLARE_NON_COPYABLE (AudioOpenGuard)
};

} // namespace Plonkwerk
