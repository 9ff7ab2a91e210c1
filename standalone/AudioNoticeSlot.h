#pragma once

#include "standalone/StandaloneParts.h"

#include <juce_events/juce_events.h>

namespace Plonkwerk
{

/** The desktop program's audio notice on the processor's status line. The line is shared with the
    rest of the program, so the notice is written only while the line is empty: a notice that
    finds another text there waits, and a 500 ms timer puts it back once the line is empty, until
    audio has come up. Message thread. */
class AudioNoticeSlot : private juce::Timer
{
public:
    static constexpr int retryIntervalMs = 500;

    explicit AudioNoticeSlot (StandalonePartsFinder findParts);
    ~AudioNoticeSlot() override;

    /** Keeps the text as the pending notice and, while audio has not come up and the window's
        Plonkwerk processor has an empty status line, shows it there as an alert; (re)starts the
        timer in every case. */
    void postAudioNotice (const juce::String& text);

    /** The timer's step: while there is a window with a Plonkwerk processor and audio has not
        come up, an empty status line gets the pending notice as an alert and any other text is
        left alone; otherwise the timer stops. */
    void tick();

    /** Audio is up for good (set once, never cleared). The status line is cleared only when it
        shows exactly the pending notice; any other text stays. */
    void audioHasComeUp();

    bool hasAudioComeUp() const noexcept { return audioCameUp; }
    const juce::String& getPendingAudioNotice() const noexcept { return pendingAudioNotice; }

    /** True while the timer runs, and its interval (0 while it does not). */
    bool isWaitingToShow() const noexcept { return isTimerRunning(); }
    int timerIntervalMs() const noexcept { return getTimerInterval(); }
    void stop() { stopTimer(); }

private:
    void timerCallback() override { tick(); }

    StandalonePartsFinder findParts;
    bool audioCameUp = false;
    juce::String pendingAudioNotice;

    JUCE_DECLARE_NON_COPYABLE (AudioNoticeSlot)
};

} // namespace Plonkwerk
