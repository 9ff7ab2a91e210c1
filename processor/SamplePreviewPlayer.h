#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace Plonkwerk
{

/** Auditions a sample file on top of whatever the processor plays. `play` and `stop` run on the
    message thread and do all the work there (reading at most 60 seconds, converting to the device
    rate, a gain of 0.7); the audio thread only adds the finished buffer into its output, under a
    spin lock that it only ever tries, so it never waits and skips a block instead. */
class SamplePreviewPlayer
{
public:
    static constexpr double maxSeconds = 60.0;
    static constexpr float gain = 0.7f;

    SamplePreviewPlayer() = default;

    /** Stops the current preview, then starts one of `file`; false when the file gives none (a
        missing file, a folder, no reader, no rate or samples, a failed read, or not enough memory
        for it). Message thread. */
    bool play (const juce::File& file, juce::AudioFormatManager& formats);

    /** Ends the preview; when the audio thread is adding it in just now, waits for that block. */
    void stop();

    /** Audio thread: adds the preview into the output (`right` null for one channel, which gets
        the average of the two). */
    void mixInto (float* left, float* right, int numSamples) noexcept;

    /** The rate previews are made for; a rate that is not a positive number gives 48000. */
    void setDeviceRate (double rate) noexcept { deviceRate.store (std::isfinite (rate) && rate > 0.0 ? rate : 48000.0); }
    double getDeviceRate() const noexcept { return deviceRate.load(); }
    bool isSounding() const noexcept { return sounding.load(); }

private:
    using Preview = juce::AudioBuffer<float>;

    std::unique_ptr<Preview> prepare (const juce::File& file, juce::AudioFormatManager& formats) const;

    juce::SpinLock lock; // guards buffer, position and the writes of sounding
    std::unique_ptr<Preview> buffer;
    int position = 0;
    std::atomic<bool> sounding { false };
    std::atomic<double> deviceRate { 48000.0 };

    JUCE_DECLARE_NON_COPYABLE (SamplePreviewPlayer)
};

} // namespace Plonkwerk
