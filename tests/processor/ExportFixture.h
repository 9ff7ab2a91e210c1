#pragma once

// What the export tests share: requests for synthetic vocals, the files a folder holds (so that a
// leftover temporary file shows), WAV files read back, a file-size limit that makes writes fail
// for any user (root included), and the out-of-date notice.

#include "PlaybackFixture.h"
#include "SignedNoticeSettings.h"

#include "processor/export/DropExport.h"
#include "processor/export/Mp3Export.h"
#include "processor/export/RequestedDrop.h"

#include "document/PresetTable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <sys/resource.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace pk::test
{

/** A vocal of two different tones (left 220 Hz, right 330 Hz), `seconds` long at `rate`. */
inline std::shared_ptr<Plonkwerk::VocalData> stereoVocal (double rate, double seconds)
{
    auto v = toneVocal (rate, seconds);
    for (int i = 0; i < v->samples.getNumSamples(); ++i)
        v->samples.setSample (1, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / rate));
    return v;
}

/** A 440 Hz tone on the left and a quieter 660 Hz tone on the right, at `rate`. */
inline float toneAt (int channel, int i, double rate)
{
    const double hz = channel == 0 ? 440.0 : 660.0;
    return (channel == 0 ? 0.5f : 0.3f) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
}

/** Puts a file holding "old" at `name`, so that a failure can be seen to leave it alone. */
inline juce::File oldTarget (const ScratchFolder& scratch, const char* name)
{
    const auto file = scratch.file (name);
    file.replaceWithText ("old");
    return file;
}

/** A request for `vocal` with preset `recipe` and its macros, aimed at `target`. */
inline Plonkwerk::RenderRequest exportRequest (std::shared_ptr<Plonkwerk::VocalData> vocal, const juce::File& target,
                                               int recipe = 0)
{
    Plonkwerk::RenderRequest r;
    r.vocal = std::move (vocal);
    r.treatment = pk::drop::treatmentFromRecipe (recipe);
    r.macros = r.treatment.macros;
    r.targetPath = target.getFullPathName();
    return r;
}

/** A sample Blort whose file is not there, so that the render lists it as missing. */
inline pk::drop::SoundBlock missingSampleBlort (const juce::String& path, double start = 0.1)
{
    auto b = pk::drop::makeSoundBlock (pk::drop::BlortKind::sample, start, start + 0.3, 0.0f);
    b.samplePath = path.toStdString();
    return b;
}

/** The names of everything directly in a folder (hidden ones too), sorted. */
inline std::set<std::string> namesIn (const juce::File& folder)
{
    std::set<std::string> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.insert (f.getFileName().toStdString());
    return names;
}

/** A WAV file read back: its format and its samples. */
struct WavContents
{
    bool read = false;
    double sampleRate = 0.0;
    int channels = 0;
    int bits = 0;
    juce::AudioBuffer<float> samples;
};

inline WavContents readWav (const juce::File& file)
{
    WavContents c;
    juce::WavAudioFormat wav;
    auto input = file.createInputStream();
    if (input == nullptr)
        return c;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (input.release(), true));
    if (reader == nullptr)
        return c;
    c.sampleRate = reader->sampleRate;
    c.channels = (int) reader->numChannels;
    c.bits = (int) reader->bitsPerSample;
    c.samples.setSize (c.channels, (int) reader->lengthInSamples);
    c.read = reader->read (&c.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return c;
}

/** While it lives, no file of this process may grow beyond `bytes` (RLIMIT_FSIZE, which binds
    root too); a write past it fails with EFBIG instead of ending the process. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        applied = setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool applied = false;

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};

/** Makes the processor's notice service mark this version out of date: a notice signed with the
    tests' key, stored in `settings` (which outlives the processor) and loaded by the service. */
inline void markVersionOutOfDate (SignedNoticeSettings& settings, PlonkwerkAudioProcessor& p)
{
    settings.storeOutOfDateNotice();
    settings.attach (p.noticeService);
}

/** Runs the timer step until no export is busy (bounded). */
inline bool waitForExport (PlonkwerkAudioProcessor& p, int timeoutMs = 30000)
{
    return tickUntil (
        p, [&] { return ! p.exportBusy.load(); }, timeoutMs);
}

/** An encoder that writes nothing and keeps what it was given: the rate and bitrate, the size of
    every chunk and every PCM sample. It can fail at one step with a given text, and can write
    `bytesPerChunk` bytes of its own into the file. */
struct RecordingMp3Encoder : Plonkwerk::Mp3Encoder
{
    juce::String begin (const juce::File& f, int sampleRate, int bitrateKbps) override
    {
        file = f;
        rate = sampleRate;
        bitrate = bitrateKbps;
        if (bytesPerChunk > 0)
            f.create();
        return failBegin;
    }

    juce::String encode (const std::int16_t* interleaved, int numFrames) override
    {
        chunks.push_back (numFrames);
        pcm.insert (pcm.end(), interleaved, interleaved + 2 * numFrames);
        if (bytesPerChunk > 0)
        {
            std::vector<char> junk ((size_t) bytesPerChunk, 'm');
            file.appendData (junk.data(), junk.size());
        }
        return (int) chunks.size() == failAtChunk ? failEncode : juce::String();
    }

    juce::String finish() override
    {
        finished = true;
        if (onFinish)
            onFinish();
        return failFinish;
    }

    int bytesPerChunk = 0;
    juce::String failBegin, failEncode, failFinish;
    int failAtChunk = 0;
    std::function<void()> onFinish;

    juce::File file;
    int rate = 0, bitrate = 0;
    std::vector<int> chunks;
    std::vector<std::int16_t> pcm;
    bool finished = false;
};

/** A two-channel buffer of `n` samples from a function of channel and index. */
inline juce::AudioBuffer<float> bufferOf (int n, const std::function<float (int, int)>& sample)
{
    juce::AudioBuffer<float> b (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, sample (ch, i));
    return b;
}

} // namespace pk::test
