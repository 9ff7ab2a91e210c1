#pragma once

#include "document/DropRecords.h"
#include "document/PresetTable.h"

#include <array>
#include <cstdint>
#include <memory>

namespace pk::drop
{

/** The working values of the live preset voice for one 32-sample chunk, derived from the
    preset row, the smoothed macros and the tempo. */
struct ChainParameters
{
    float riserSemitones = 0.0f;
    float riserSeconds = 3.5f;
    float riserFilterMix = 0.0f;
    float cutoffStart = 70.0f;
    float cutoffEnd = 70.0f;
    float riserQ = 0.9f;
    float riserNoiseLevel = 0.0f;

    float ringMix = 0.0f;
    float ringHz = 200.0f;
    float shiftMix = 0.0f;
    float shiftHz = 0.0f;
    float combMix = 0.0f;
    float combHz = 140.0f;
    float combFeedback = 0.55f;

    float crushMix = 0.0f;
    float crushBits = 16.0f;
    float crushRateHz = 44100.0f;
    float crushDriveDb = 0.0f;

    float reverbAmount = 0.0f;
    float reverbDecay = 0.25f;
    float reverbDamping = 0.0f;
    float preDelayMs = 0.0f;
    float gateHoldSeconds = 0.0f;

    float echoLevel = 0.0f;
    float echoSeconds = 0.25f;
    float echoFeedback = 0.0f;
    float tailSeconds = 0.6f;

    float grainMix = 0.0f;
    float grainMs = 250.0f;
    float width = 0.0f;
    float outputGain = 1.0f;
};

/** The chunk's working values. `macros` are the smoothed riser, laser, crush, space and throw
    (each clamped to 0..1, NaN as 0); the tempo is clamped to 40..300 BPM (non-finite: 120);
    `phraseSeconds` > 0 shortens the riser to fit the phrase; `reduced` thins reverb and grains. */
ChainParameters deriveChainParameters (const PresetRow& row,
                                       const std::array<float, numMacros>& macros,
                                       float tempoBpm,
                                       float phraseSeconds,
                                       bool reduced) noexcept;

/** The live preset voice: a fixed chain of 19 stages that dresses a live voice in the sound of
    one preset, driven by the preset's row, the five macros and the host tempo. It listens to
    the voice: after 0.3 s of silence it arms itself, and the next onset restarts the riser,
    fires the impact boom and click and restarts the tape brake and the stutter.

    Audio thread only once prepared; `process` neither allocates nor locks. */
class LivePresetChain
{
public:
    LivePresetChain();
    ~LivePresetChain();

    LivePresetChain (const LivePresetChain&) = delete;
    LivePresetChain& operator= (const LivePresetChain&) = delete;

    /** Row clamp(index, 0, 9) of the preset table. */
    void setPreset (int index) noexcept;
    /** The values the macros glide to (riser, laser, crush, space, throw). */
    void setMacroTargets (const std::array<float, numMacros>& targets) noexcept;
    /** Sets the smoothed macros at once, without gliding. */
    void setSmoothedMacros (const std::array<float, numMacros>& values) noexcept;
    void setTempo (float bpm) noexcept;
    void setPhraseSeconds (float seconds) noexcept;
    void setReduced (bool shouldBeReduced) noexcept;
    void setOnsetDetection (bool shouldDetect) noexcept;

    /** Sizes every kernel for the rate, then resets. */
    void prepare (double sampleRate);
    /** Silences every kernel and returns to the armed state. */
    void reset() noexcept;
    /** A phrase onset: restarts the riser, the stutter, the tape brake and fires the boom. */
    void retrigger() noexcept;

    /** Processes n samples in place, in chunks of at most 32 samples. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** The delay of the voice in samples: the lookahead of the output limiter. */
    int getLatencySamples() const noexcept;

    // Read-outs of the listening state, for the processor's displays and for tests.
    const PresetRow& getPresetRow() const noexcept { return *row; }
    const std::array<float, numMacros>& getSmoothedMacros() const noexcept { return smoothedMacros; }
    const std::array<float, numMacros>& getMacroTargets() const noexcept { return macroTargets; }
    float getTempo() const noexcept { return tempoBpm; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isArmed() const noexcept { return armed; }
    bool isRiserRunning() const noexcept { return riserRunning; }
    int getSilenceCounter() const noexcept { return silenceCounter; }
    double getRiserElapsed() const noexcept { return riserElapsed; }
    float getRiserClimb() const noexcept { return climb; }
    float getTailGain() const noexcept { return tailGain; }
    /** Puts the silence counter at a number of samples, so that long-running checks can start
        deep into a silence without running hours of audio. */
    void setSilenceCounter (int samples) noexcept { silenceCounter = samples < 0 ? 0 : samples; }
    /** How many phrase onsets the chain has run since it was constructed. */
    std::uint32_t getRetriggerCount() const noexcept { return retriggerCount; }

    static constexpr int chunkSize = 32;

private:
    struct Kernels;

    void processChunk (float* left, float* right, int n) noexcept;
    void addRiserNoiseAndBoom (float* left, float* right, int n, float progress,
                               const ChainParameters& p) noexcept;

    std::unique_ptr<Kernels> kernels;

    double sampleRate = 44100.0;
    const PresetRow* row = nullptr;

    std::array<float, numMacros> macroTargets {};
    std::array<float, numMacros> smoothedMacros {};
    float tempoBpm = 120.0f;
    float phraseSeconds = 0.0f;
    bool reduced = false;
    float macroCoefficient = 0.05f;

    bool onsetDetection = true;
    bool armed = true;
    bool riserRunning = false;

    int silenceCounter = 0;
    double riserElapsed = 0.0;
    float climb = 0.0f;
    float cutoff = 70.0f;
    float tailGain = 1.0f;
    const PresetRow* eqRow = nullptr;

    std::uint32_t retriggerCount = 0;
};

} // namespace pk::drop
