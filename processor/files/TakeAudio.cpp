#include "processor/files/TakeAudio.h"

#include "processor/PlatformPaths.h"
#include "processor/files/VocalFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace Plonkwerk
{

namespace
{
LoadResult refuse (const char* message)
{
    return { nullptr, message };
}

// Identical channels are stored once; a NaN in either channel counts as a difference.
bool channelsDiffer (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return false;
    const float* a = buffer.getReadPointer (0);
    const float* b = buffer.getReadPointer (1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (! (a[i] == b[i]))
            return true;
    return false;
}

// A file for `name` + ".wav" in `folder` that is not there yet: the name itself, else the name
// followed by " (2)", " (3)" and so on. (JUCE 7's getNonexistentChildFile leaves out the space.)
// A name that already ends in a number in brackets counts on from it.
juce::File nonexistentWav (const juce::File& folder, const juce::String& name)
{
    auto file = folder.getChildFile (name + ".wav");
    if (! file.exists())
        return file;

    auto stem = name;
    int number = 1;
    if (stem.endsWithChar (')'))
    {
        const int open = stem.lastIndexOf (" (");
        const auto digits = stem.substring (open + 2, stem.length() - 1);
        if (open > 0 && digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() < 9)
        {
            number = digits.getIntValue();
            stem = stem.substring (0, open);
        }
    }

    do
        file = folder.getChildFile (stem + " (" + juce::String (++number) + ").wav");
    while (file.exists());
    return file;
}

// Writes the first `channels` channels in short runs through a scratch copy in which every
// non-finite sample is 0: JUCE's float-to-integer conversion is undefined for them.
bool writeFinite (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int channels)
{
    constexpr int run = 4096;
    juce::AudioBuffer<float> scratch (channels, run);
    for (int start = 0; start < buffer.getNumSamples(); start += run)
    {
        const int n = juce::jmin (run, buffer.getNumSamples() - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* src = buffer.getReadPointer (ch, start);
            float* dst = scratch.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                dst[i] = std::isfinite (src[i]) ? src[i] : 0.0f;
        }
        if (! writer.writeFromFloatArrays (scratch.getArrayOfReadPointers(), channels, n))
            return false;
    }
    return true;
}
}

LoadResult encodeTakeFlac (const juce::AudioBuffer<float>& recorded, double sampleRate, const juce::String& takeId,
                           const juce::String& takeName)
{
    if (recorded.getNumSamples() <= 0 || ! (sampleRate > 0.0) || recorded.getNumChannels() <= 0)
        return refuse ("The recording is empty");

    const int channels = channelsDiffer (recorded) ? 2 : 1;
    auto block = std::make_shared<juce::MemoryBlock>();

    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (*block, false);
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
        if (writer == nullptr)
            return refuse ("The recording couldn't be stored");
        stream.release(); // the writer owns it now

        if (! writeFinite (*writer, recorded, channels))
            return refuse ("The recording couldn't be stored");
    } // deleting the writer completes the stream

    return decodeTakeFlac (std::move (block), takeId, takeName);
}

LoadResult decodeTakeFlac (std::shared_ptr<const juce::MemoryBlock> flac, const juce::String& takeId,
                           const juce::String& takeName)
{
    if (flac == nullptr || flac->getSize() == 0)
        return refuse ("The recording saved with this project is missing");

    const char* damaged = "The recording saved with this project is damaged";
    juce::FlacAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (flac->getData(), flac->getSize(), false), true));
    if (reader == nullptr || ! (reader->sampleRate > 0.0))
        return refuse (damaged);

    if (reader->lengthInSamples <= 0 || reader->numChannels == 0 || reader->sampleRate > maxFileSampleRate
        || (double) reader->lengthInSamples / reader->sampleRate > maxVocalSeconds)
        return refuse (damaged);

    auto vocal = std::make_shared<VocalData>();
    vocal->sampleRate = reader->sampleRate;
    vocal->takeId = takeId;
    vocal->takeName = takeName;
    vocal->flac = std::move (flac);

    const int length = (int) reader->lengthInSamples;
    vocal->samples.setSize (2, length);
    vocal->samples.clear();
    float* channels[2] = { vocal->samples.getWritePointer (0), vocal->samples.getWritePointer (1) };
    const int sourceChannels = reader->numChannels < 2 ? 1 : 2;
    if (! reader->read (channels, sourceChannels, 0, length))
        return refuse (damaged);

    return vocalFromRecording ({ std::move (vocal), {} }, sourceChannels);
}

LoadResult vocalFromRecording (LoadResult fresh, int sourceChannels)
{
    auto& vocal = *fresh.vocal;
    auto& samples = vocal.samples;
    if (sourceChannels == 1 && samples.getNumSamples() > 0 && samples.getNumChannels() >= 2)
        samples.copyFrom (1, 0, samples, 0, 0, samples.getNumSamples());

    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
    {
        auto* data = samples.getWritePointer (ch);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }

    vocal.numChannels = sourceChannels;
    vocal.lengthSeconds = vocal.sampleRate > 0.0 ? samples.getNumSamples() / vocal.sampleRate : 0.0;
    vocal.overview = computeOverview (samples);
    fresh.error.clear();
    return fresh;
}

juce::String saveTakeWav (const VocalData& take, const juce::File& folder)
{
    const auto name = juce::File::createLegalFileName (take.takeName.isEmpty() ? juce::String ("Mic take")
                                                                               : take.takeName)
                          .trim();
    if (folder == juce::File() || name.isEmpty() || ! folder.createDirectory())
        return {};

    const auto target = nonexistentWav (folder, name);
    auto stream = std::make_unique<juce::FileOutputStream> (target, 32768);
    if (stream->failedToOpen())
        return {};

    const int channels = juce::jlimit (1, 2, take.numChannels);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), take.sampleRate, (unsigned int) channels, 24, {}, 0));
    bool written = false;
    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        written = take.samples.getNumChannels() >= channels && writeFinite (*writer, take.samples, channels);
        writer.reset();
    }
    stream.reset();

    if (! written)
    {
        target.deleteFile();
        return {};
    }
    return target.getFullPathName();
}

LoadResult withTakeFile (LoadResult result, const juce::String& takeFile)
{
    if (result.vocal == nullptr)
        return result;
    auto copy = std::make_shared<VocalData> (*result.vocal);
    copy->takeFile = takeFile;
    result.vocal = std::move (copy);
    return result;
}

LoadResult keepRecordedTake (const juce::AudioBuffer<float>& kept, double sampleRate, const juce::String& takeId,
                             const juce::String& takeName, const juce::File& folder)
{
    auto result = encodeTakeFlac (kept, sampleRate, takeId, takeName);
    if (result.vocal == nullptr)
        return result;

    const auto path = saveTakeWav (*result.vocal, folder);
    result = withTakeFile (std::move (result), path);
    if (path.isEmpty() && folder != juce::File())
        result.error = "Couldn't save the recording's WAV file in " + folder.getFullPathName();
    return result;
}

juce::File defaultTakesFolder()
{
    return musicFolder().getChildFile ("Plonkwerk").getChildFile ("Vocals");
}

juce::String takeNameAt (juce::Time when)
{
    return "Mic take " + when.formatted ("%Y-%m-%d %H.%M.%S");
}

} // namespace Plonkwerk
