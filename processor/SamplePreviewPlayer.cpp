#include "processor/SamplePreviewPlayer.h"

#include "processor/files/VocalFile.h"

#include <cmath>
#include <limits>
#include <new>

namespace Plonkwerk
{

std::unique_ptr<SamplePreviewPlayer::Preview> SamplePreviewPlayer::prepare (const juce::File& file,
                                                                            juce::AudioFormatManager& formats) const
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return nullptr;

    // The sizes below come from the file's header: a rate no audio has, no channels, or more
    // audio than an uncompressed file holds is not taken for audio.
    const double sourceRate = reader->sampleRate;
    if (! std::isfinite (sourceRate) || ! (sourceRate > 0.0) || sourceRate > maxFileSampleRate
        || reader->numChannels == 0 || reader->lengthInSamples < 1 || ! holdsClaimedAudio (*reader, file))
        return nullptr;

    const auto count = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (sourceRate * maxSeconds),
                                         (juce::int64) std::numeric_limits<int>::max());
    if (count < 1)
        return nullptr;

    Preview source (2, count);
    source.clear();
    float* channels[2] = { source.getWritePointer (0), source.getWritePointer (1) };
    // A read that fails would leave silence in place of the sound: no preview instead.
    if (! reader->read (channels, reader->numChannels > 1 ? 2 : 1, 0, count))
        return nullptr;
    if (reader->numChannels == 1)
        source.copyFrom (1, 0, source, 0, 0, count);

    const double ratio = sourceRate / deviceRate.load();
    const double exactLength = std::floor ((double) count / ratio);
    const int length = (int) juce::jlimit (1.0, (double) std::numeric_limits<int>::max(), exactLength);

    auto preview = std::make_unique<Preview> (2, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* out = preview->getWritePointer (ch);
        if (std::abs (ratio - 1.0) < 1e-9)
        {
            const int copied = juce::jmin (length, count);
            std::copy (source.getReadPointer (ch), source.getReadPointer (ch) + copied, out);
            std::fill (out + copied, out + length, 0.0f);
        }
        else
        {
            // Without wrap-around, reading past the end of the input gives zeros.
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio, source.getReadPointer (ch), out, length, count, 0);
        }

        for (int i = 0; i < length; ++i)
            out[i] = std::isfinite (out[i]) ? out[i] * gain : 0.0f;
    }
    return preview;
}

bool SamplePreviewPlayer::play (const juce::File& file, juce::AudioFormatManager& formats)
{
    stop();

    std::unique_ptr<Preview> preview;
    try
    {
        preview = prepare (file, formats);
    }
    catch (const std::bad_alloc&)
    {
        return false; // a sound too large for the memory left is not previewed
    }
    if (preview == nullptr)
        return false;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (buffer, preview);
        position = 0;
        sounding.store (true);
    }
    // The buffer it replaced (none after the stop above) is freed here, outside the lock.
    return true;
}

void SamplePreviewPlayer::stop()
{
    std::unique_ptr<Preview> old;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        sounding.store (false);
        std::swap (buffer, old);
        position = 0;
    }
    // Freed after the lock: the audio thread has let go of it.
}

void SamplePreviewPlayer::mixInto (float* left, float* right, int numSamples) noexcept
{
    if (! sounding.load() || numSamples <= 0)
        return;

    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
        return; // the message thread is swapping the preview: this block has none

    if (buffer == nullptr)
        return;

    const int length = buffer->getNumSamples();
    const int k = juce::jmin (length - position, numSamples);
    if (k > 0)
    {
        const float* a = buffer->getReadPointer (0) + position;
        const float* b = buffer->getReadPointer (1) + position;
        if (right != nullptr)
        {
            for (int i = 0; i < k; ++i)
            {
                left[i] += a[i];
                right[i] += b[i];
            }
        }
        else
        {
            for (int i = 0; i < k; ++i)
                left[i] += (a[i] + b[i]) * 0.5f;
        }
        position += k;
    }
    if (position >= length)
        sounding.store (false);
}

} // namespace Plonkwerk
