#pragma once

// Small audio files made by the tests at run time: plain and crafted WAV headers, FLAC files,
// a scratch folder, and a bounded wait for a processor's loads.

#include "UniqueTemporaryFolder.h"

#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>

namespace pk::test
{

/** A fresh folder of this process alone in the temporary folder, removed with everything in it at the end. */
struct ScratchFolder
{
    ScratchFolder() : folder (makeUniqueTemporaryFolder ("plonkwerk-files")) {}
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

using SampleFunction = std::function<float (int channel, int index)>;

inline void putLE (juce::MemoryOutputStream& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** The bytes of a WAV header: RIFF (or RF64 with a ds64 chunk when `rf64Frames` > 0), a "fmt "
    chunk (format 1 for integers, 3 for floats) and the header of a "data" chunk that claims
    `claimedFrames` frames. The sample data itself is not included. */
inline juce::MemoryBlock wavHeader (std::uint32_t rate, int channels, int bits, bool isFloat,
                                    std::uint64_t claimedFrames, bool rf64 = false)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const std::uint64_t blockAlign = (std::uint64_t) channels * (std::uint64_t) (bits / 8);
    const std::uint64_t dataBytes = claimedFrames * blockAlign;
    const bool needs64 = rf64 || dataBytes > 0xffffffffull - 64;

    out.write (needs64 ? "RF64" : "RIFF", 4);
    putLE (out, needs64 ? 0xffffffffull : 36 + dataBytes, 4);
    out.write ("WAVE", 4);
    if (needs64)
    {
        out.write ("ds64", 4);
        putLE (out, 28, 4);
        putLE (out, 72 + dataBytes, 8); // RIFF size
        putLE (out, dataBytes, 8);      // data size
        putLE (out, claimedFrames, 8);  // sample count
        putLE (out, 0, 4);              // table length
    }
    out.write ("fmt ", 4);
    putLE (out, 16, 4);
    putLE (out, isFloat ? 3 : 1, 2);
    putLE (out, (std::uint64_t) channels, 2);
    putLE (out, rate, 4);
    putLE (out, (std::uint64_t) rate * blockAlign, 4);
    putLE (out, blockAlign, 2);
    putLE (out, (std::uint64_t) bits, 2);
    out.write ("data", 4);
    putLE (out, needs64 ? 0xffffffffull : dataBytes, 4);
    out.flush();
    return block;
}

/** A complete WAV file of 16-bit integers, or 32-bit floats when `isFloat` is set. */
inline juce::MemoryBlock wavBytes (std::uint32_t rate, int channels, int frames, bool isFloat, const SampleFunction& sample)
{
    auto block = wavHeader (rate, channels, isFloat ? 32 : 16, isFloat, (std::uint64_t) frames);
    juce::MemoryOutputStream out (block, true);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const float v = sample (ch, i);
            if (isFloat)
                out.writeFloat (v);
            else
                out.writeShort ((short) juce::jlimit (-32768, 32767, (int) std::lround (v * 32767.0f)));
        }
    out.flush();
    return block;
}

inline juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.deleteFile();
    if (bytes.getSize() == 0)
        file.create(); // JUCE's replaceWithData deletes the file for no data
    else
        file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** A FLAC file of `bits`-bit samples written by JUCE's FLAC writer. */
inline juce::File writeFlac (const juce::File& file, double rate, int channels, int frames, int bits,
                             const SampleFunction& sample)
{
    file.deleteFile();
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, sample (ch, i));

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

/** Runs the processor's timer step until `done` holds, for at most `timeoutMs` (the pool's jobs
    run meanwhile). Returns whether it came to hold. */
inline bool tickUntil (PlonkwerkAudioProcessor& processor, const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        processor.tick();
        if (done())
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::yield();
    }
}

/** Runs the timer step until no load is in flight. */
inline bool waitForLoads (PlonkwerkAudioProcessor& processor)
{
    return tickUntil (processor, [&] { return processor.loadsInFlight.load() == 0; });
}

/** Loads a file into the processor as its vocal and waits for the result. */
inline bool loadVocal (PlonkwerkAudioProcessor& processor, const juce::File& file)
{
    processor.startVocalLoad (file);
    return waitForLoads (processor);
}

/** A mono 16-bit WAV file of a quiet tone, `seconds` long at 8 kHz. */
inline juce::File writeVoice (const juce::File& file, double seconds)
{
    return writeBytes (file, wavBytes (8000, 1, (int) std::lround (seconds * 8000.0), false, [] (int, int i) { return 0.3f * std::sin (0.07f * (float) i); }));
}

} // namespace pk::test
