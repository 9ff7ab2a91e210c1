#pragma once

// A processor recording mic takes the way a host and the message thread drive it: synthetic input
// through processBlock at 48 kHz, clicks on RECORD MIC, the host's transport, and timer steps
// through tick() on a clock the test sets; HOME is a temporary folder, so the default takes folder
// lies inside it.

#include "PlaybackFixture.h"
#include "TemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace pk::test
{

/** Input by the sample index counted from the start of the segment it is fed in. */
using Signal = std::function<float (int channel, juce::int64 index)>;

inline Signal silence()
{
    return [] (int, juce::int64) { return 0.0f; };
}

/** A voice that is loud (above the onset threshold) at every sample, different in each channel. */
inline Signal speech (float level = 0.25f)
{
    return [level] (int channel, juce::int64 i) {
        return level + 0.05f * (float) std::sin (0.05 * (double) i + (channel == 0 ? 0.0 : 1.3));
    };
}

/** Room noise below the onset threshold of 0.001, but not silence. */
inline Signal quiet()
{
    return [] (int channel, juce::int64 i) { return 0.0005f * (float) std::sin (0.3 * (double) i + channel); };
}

inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

inline const juce::String& nothingRecordedText()
{
    static const auto text = utf8 ("NOTHING RECORDED \xe2\x80\x94 no sound reached the plug-in. Arm this track, set its input "
                                   "to your mic and turn input monitoring on");
    return text;
}

struct RecordingSession
{
    explicit RecordingSession (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3,
                               double deviceRate = 48000.0, int preparedBlock = 512)
        : rate (deviceRate)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        p = std::make_unique<PlonkwerkAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        clock.attach (*p);
        p->setPlayHead (&head);
        p->prepareToPlay (rate, preparedBlock);
    }

    ~RecordingSession()
    {
        if (p != nullptr)
            p->setPlayHead (nullptr);
    }

    /** Feeds `seconds` of `signal` in host blocks of `hostBlock` samples (the last one shorter),
        moving the clock on with the audio. The output of the last block is kept in `lastOutput`. */
    void feed (double seconds, const Signal& signal, int hostBlock = 480)
    {
        feedSamples ((juce::int64) std::llround (seconds * rate), signal, hostBlock);
    }

    void feedSamples (juce::int64 total, const Signal& signal, int hostBlock = 480)
    {
        juce::MidiBuffer midi;
        for (juce::int64 done = 0; done < total;)
        {
            const int n = (int) juce::jmin ((juce::int64) hostBlock, total - done);
            lastOutput.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    lastOutput.setSample (ch, i, signal (ch, done + i));
            p->processBlock (lastOutput, midi);
            done += n;
            clock.ms += 1000.0 * n / rate;
        }
    }

    /** One empty host block: the audio thread takes what was asked of it. */
    void block() { feedSamples (64, silence(), 64); }

    /** Timer steps until the recording is idle again and no load is in flight (bounded). */
    bool settle()
    {
        return tickUntil (*p, [&] { return p->recordState.load() == Plonkwerk::recordIdle && p->loadsInFlight.load() == 0; });
    }

    /** Arms, feeds the parts in order, clicks stop, lets the audio thread take it and settles. */
    bool recordTake (std::initializer_list<std::pair<double, Signal>> parts)
    {
        p->startRecording();
        for (const auto& [seconds, signal] : parts)
            feed (seconds, signal);
        p->stopRecording();
        block();
        return settle();
    }

    int samples (double seconds) const { return (int) std::lround (seconds * rate); }

    std::shared_ptr<const Plonkwerk::VocalData> vocal() const { return p->getVocal(); }

    /** The audio files in a folder, by name. */
    static juce::StringArray filesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    TemporaryHome home;
    StepClock clock;
    FakePlayHead head;
    double rate;
    std::unique_ptr<PlonkwerkAudioProcessor> p;
    juce::AudioBuffer<float> lastOutput;
};

} // namespace pk::test
