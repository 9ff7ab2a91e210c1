#pragma once

// A processor driven the way a host and the message thread drive it, with a clock the test sets:
// synthetic vocals loaded through the take loader, play buffers made by hand, blocks of audio
// through processBlock, and timer steps through tick().

#include "AudioFixtures.h"

#include "processor/PluginProcessor.h"
#include "processor/files/VocalFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pk::test
{

/** The time every timed rule of a processor reads, set by the test. */
struct StepClock
{
    double ms = 1.0e6;

    void attach (PlonkwerkAudioProcessor& p)
    {
        p.clockHook = [this] { return ms; };
    }
};

/** A vocal held in memory: a 220 Hz tone, `seconds` long at `rate`, as a recorded take. */
inline std::shared_ptr<Plonkwerk::VocalData> toneVocal (double rate, double seconds, float level = 0.3f)
{
    auto v = std::make_shared<Plonkwerk::VocalData>();
    const int n = (int) std::lround (rate * seconds);
    v->samples.setSize (2, n);
    for (int i = 0; i < n; ++i)
    {
        const float s = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
        v->samples.setSample (0, i, s);
        v->samples.setSample (1, i, -s);
    }
    v->sampleRate = rate;
    v->numChannels = 2;
    v->lengthSeconds = (double) n / rate;
    v->overview = Plonkwerk::computeOverview (v->samples);
    v->takeId = "tone";
    v->takeName = "Tone";
    return v;
}

/** Makes `vocal` the processor's vocal through a take load and waits for it. */
inline bool useVocal (PlonkwerkAudioProcessor& p, std::shared_ptr<Plonkwerk::VocalData> vocal)
{
    p.startTakeLoad ([vocal] { return Plonkwerk::LoadResult { vocal, {} }; });
    return waitForLoads (p);
}

/** A play buffer whose drop and dry vocal follow the given functions of the sample index. */
inline std::shared_ptr<PlonkwerkAudioProcessor::PlayBuffer> makePlayBuffer (
    int length, const std::function<float (int channel, int index)>& drop,
    const std::function<float (int channel, int index)>& dry = [] (int, int) { return 0.0f; }, int vocalOffset = 0,
    bool seamless = false, int id = 1)
{
    auto b = std::make_shared<PlonkwerkAudioProcessor::PlayBuffer>();
    b->drop.setSize (2, length);
    b->dryVocal.setSize (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            b->drop.setSample (ch, i, drop (ch, i));
            b->dryVocal.setSample (ch, i, dry ? dry (ch, i) : 0.0f);
        }
    b->vocalOffset = vocalOffset;
    b->seamless = seamless;
    b->id = id;
    return b;
}

/** Runs blocks of `blockSize` samples through the processor, with the input from `input` (sample
    index counted from `firstSample`), and appends what came out. */
struct BlockRunner
{
    explicit BlockRunner (PlonkwerkAudioProcessor& processor) : p (processor) {}

    std::function<float (int channel, juce::int64 index)> input = [] (int, juce::int64) { return 0.0f; };

    /** One host block of n samples; returns it. */
    juce::AudioBuffer<float> block (int n)
    {
        juce::AudioBuffer<float> buffer (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, input (ch, position + i));
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        position += n;
        for (int ch = 0; ch < 2; ++ch)
            out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        return buffer;
    }

    /** Blocks of `blockSize` until at least `total` more samples have run. */
    void run (int total, int blockSize)
    {
        for (int done = 0; done < total; done += blockSize)
            block (blockSize);
    }

    PlonkwerkAudioProcessor& p;
    juce::int64 position = 0;
    std::array<std::vector<float>, 2> out;
};

/** A host's play head with a transport and a tempo the test sets. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (isPlaying);
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }

    bool isPlaying = false;
    std::optional<double> bpm;
};

/** Waits (bounded) until the worker pool has run every job, without applying any result. */
inline bool waitForPool (PlonkwerkAudioProcessor& p, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (p.getWorkerPool().getNumJobs() > 0)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

/** Runs timer steps until the render asked for last has been taken (bounded). */
inline bool waitForRender (PlonkwerkAudioProcessor& p)
{
    return tickUntil (
        p, [&] { return ! p.isRenderPending() && p.getWorkerPool().getNumJobs() == 0; }, 30000);
}

/** The document under its lock. */
inline pk::drop::DropDocument documentOf (PlonkwerkAudioProcessor& p)
{
    const juce::ScopedLock sl (p.documentLock);
    return p.document;
}

/** A parameter moved the way a host moves it. */
inline void hostSets (PlonkwerkAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Every sample is a number. */
inline bool allFinite (const std::vector<float>& samples)
{
    for (float s : samples)
        if (! std::isfinite (s))
            return false;
    return true;
}

} // namespace pk::test
