#pragma once

#include "live/LivePresetChain.h"

#include <array>
#include <memory>
#include <vector>

/** The two live preset voices of the processor. A preset change resets the idle voice to the
    new row and crossfades to it over 8 ms while the sounding voice keeps its old row until the
    fade ends; a change asked for during a crossfade waits for its end and then takes the latest
    values. Audio thread only, except `prepare`, which runs while audio is stopped. */
class LivePresetVoicePair
{
public:
    LivePresetVoicePair() = default;

    /** Creates the voices on first use, prepares both, ends any crossfade and drops a pending
        switch. The scratch copies hold `blockSize` samples. */
    void prepare (double sampleRate, int blockSize);

    /** Asks for a switch to a preset; a later call before the switch replaces the values. */
    void queueSwitch (int presetIndex, const std::array<float, pk::drop::numMacros>& macros,
                      float tempoBpm, float phraseSeconds, bool reduced) noexcept;

    /** Performs the pending switch at once: resets the idle voice to it and starts the fade. */
    void switchNow() noexcept;

    /** The active voice gets the macros as targets and the tempo, phrase length and flag; while
        a crossfade runs the other voice also gets the tempo, phrase length and flag. */
    void setLiveInputs (const std::array<float, pk::drop::numMacros>& macros, float tempoBpm,
                        float phraseSeconds, bool reduced) noexcept;

    /** Runs the heard voice (both during a crossfade) on the samples in place. */
    void process (float* left, float* right, int numSamples) noexcept;

    bool isCrossfading() const noexcept { return crossfadeRemaining > 0; }
    bool isSwitchPending() const noexcept { return switchPending; }

    /** The latency of the voice in slot 0; 0 before prepare. */
    int getLatency() const noexcept;

    /** The heard voice; null before prepare. */
    pk::drop::LivePresetChain* getActiveVoice() noexcept { return voices[(size_t) activeIndex].get(); }
    const pk::drop::LivePresetChain* getActiveVoice() const noexcept { return voices[(size_t) activeIndex].get(); }
    int getActiveIndex() const noexcept { return activeIndex; }

    int getCrossfadeLength() const noexcept { return crossfadeLength; }
    int getCrossfadeRemaining() const noexcept { return crossfadeRemaining; }

private:
    struct PendingSwitch
    {
        int presetIndex = 0;
        std::array<float, pk::drop::numMacros> macros {};
        float tempoBpm = 120.0f;
        float phraseSeconds = 0.0f;
        bool reduced = false;
        bool onsetDetection = true;
        bool retrigger = false;
    };

    void processSegment (float* left, float* right, int n) noexcept;

    std::array<std::unique_ptr<pk::drop::LivePresetChain>, 2> voices;
    std::vector<float> scratchLeft, scratchRight;
    int activeIndex = 0;
    int crossfadeLength = 400;
    int crossfadeRemaining = 0;
    PendingSwitch pending;
    bool switchPending = false;
};
