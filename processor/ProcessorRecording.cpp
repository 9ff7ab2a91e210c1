// Mic recording: RECORD MIC arms a take, the audio thread listens for the first sound and records
// up to 60 s, a click, the host's transport stopping or a full take ends it, and the timer stores
// it as the new vocal.
//
// The audio thread writes the take without locks. It owns the onset ring, the write position and
// the last loud sample, and publishes the counts and the state through atomics; every change of
// `recordState` that can meet another thread's is a compare-and-exchange. `takeWriterBusy` around
// each write, and the timer clearing `takeBuffer` before it tests that flag, keep the timer from
// taking or freeing a buffer that the audio thread is writing. Everything that allocates runs on
// the message thread.

#include "processor/PluginProcessor.h"

#include "processor/files/TakeAudio.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
using Plonkwerk::recordIdle, Plonkwerk::recordListening, Plonkwerk::recordRecording, Plonkwerk::recordStopped,
    Plonkwerk::recordStoring;

constexpr double takeSeconds = 60.0;     // after the pre-roll
constexpr double keptQuietSeconds = 0.5; // trailing quiet up to this long stays in the take
constexpr double stopFallbackMs = 250.0; // the timer ends a take whose stop the audio thread missed

bool isLive (int state) noexcept
{
    return state == recordListening || state == recordRecording;
}

juce::String nothingRecorded()
{
    return juce::String::fromUTF8 ("NOTHING RECORDED \xe2\x80\x94 no sound reached the plug-in. Arm this track, set its "
                                   "input to your mic and turn input monitoring on");
}

juce::String couldNotRecord (std::exception_ptr error)
{
    return "COULDN'T RECORD: " + Plonkwerk::describeException (error);
}
}

//==============================================================================
// Message thread: starting and stopping

void PlonkwerkAudioProcessor::startRecording()
{
    const juce::ScopedLock sl (recordLock);
    if (recordState.load() != recordIdle)
        return;

    recordStatus.clear();
    lastTakeSeconds = 0.0;

    const double rate = deviceRate.load();
    if (preRollLength <= 0 || ! (rate > 0.0))
    {
        recordStatus = nothingRecorded(); // audio was never prepared
        return;
    }

    if (ownedTakeBuffer != nullptr)
    {
        if (takeBuffer.load() != nullptr || takeWriterBusy.load())
            return; // the audio thread has not let go of the old take yet
        ownedTakeBuffer.reset();
    }

    std::unique_ptr<Plonkwerk::TakeBuffer> take;
    try
    {
        if (takeAllocationHook)
            takeAllocationHook (TakeAllocation::arming);

        const double capacity = std::round (rate * takeSeconds) + preRollLength;
        if (capacity > (double) std::numeric_limits<int>::max())
            throw std::bad_alloc();

        take = std::make_unique<Plonkwerk::TakeBuffer>();
        take->sampleRate = rate;
        take->capacity = (int) capacity;
        take->samples.setSize (2, take->capacity);
        // Touching every page here means the audio thread never takes a page fault on memory it
        // writes for the first time.
        take->samples.clear();
    }
    catch (...)
    {
        recordStatus = couldNotRecord (std::current_exception());
        return;
    }

    ownedTakeBuffer = std::move (take);

    // The audio thread touches these only while a recording listens or records: they are set
    // before the state says so.
    preRollWritePos = 0;
    preRollCount = 0;
    takeWritePos = 0;
    lastLoudSample = -1;
    takeSamplesWritten.store (0);
    takeLoudEnd.store (0);
    stopRecordingRequested.store (false);

    takeBuffer.store (ownedTakeBuffer.get());
    recordState.store (recordListening);
}

void PlonkwerkAudioProcessor::stopRecording()
{
    if (! isLive (recordState.load()))
        return;
    stopClickMs = nowMs();
    stopRecordingRequested.store (true);
}

int PlonkwerkAudioProcessor::getRecordState() const noexcept
{
    const int state = recordState.load();
    return state == recordStoring ? recordStopped : state;
}

double PlonkwerkAudioProcessor::getRecordedSeconds() const
{
    const int state = recordState.load();
    if (state == recordListening)
        return 0.0;
    if (state != recordIdle)
    {
        const double rate = deviceRate.load();
        return rate > 0.0 ? takeSamplesWritten.load() / rate : 0.0;
    }
    const juce::ScopedLock sl (recordLock);
    return lastTakeSeconds;
}

juce::String PlonkwerkAudioProcessor::getRecordStatus() const
{
    const juce::ScopedLock sl (recordLock);
    return recordStatus;
}

double PlonkwerkAudioProcessor::getLastTakeSeconds() const
{
    const juce::ScopedLock sl (recordLock);
    return lastTakeSeconds;
}

juce::File PlonkwerkAudioProcessor::takesFolder() const
{
    return Plonkwerk::defaultTakesFolder();
}

juce::File PlonkwerkAudioProcessor::folderForTakes() const
{
    return takesFolderProvider ? takesFolderProvider() : takesFolder();
}

//==============================================================================
// Audio thread

void PlonkwerkAudioProcessor::endRecordingIfAsked() noexcept
{
    // Once per host block, before the sub-blocks. The transport stopping ends a take that
    // records, not one that still listens.
    const int state = recordState.load();
    if (! isLive (state))
        return;

    const bool asked = stopRecordingRequested.exchange (false);
    if (! asked && ! (transportJustStopped && state == recordRecording))
        return;

    const bool recorded = state == recordRecording;
    takeLoudEnd.store (recorded ? lastLoudSample + 1 : 0);
    takeSamplesWritten.store (recorded ? takeWritePos : 0);
    int expected = state;
    recordState.compare_exchange_strong (expected, recordStopped);
}

void PlonkwerkAudioProcessor::feedTake (const float* left, const float* right, int n) noexcept
{
    takeWriterBusy.store (true);
    if (auto* take = takeBuffer.load())
        appendToTake (*take, left, right, n);
    takeWriterBusy.store (false);
}

void PlonkwerkAudioProcessor::appendToTake (Plonkwerk::TakeBuffer& take, const float* left, const float* right,
                                            int n) noexcept
{
    const int state = recordState.load();
    if (! isLive (state))
        return;
    take.samples.setNotClear();

    const auto loud = [threshold = onsetThreshold] (float l, float r) noexcept {
        return std::abs (l) > threshold || std::abs (r) > threshold;
    };

    float* takeLeft = take.samples.getWritePointer (0);
    float* takeRight = take.samples.getWritePointer (1);

    int i = 0;
    if (state == recordListening)
    {
        // Listening: the input goes round the onset ring until the first loud sample.
        for (; i < n && ! loud (left[i], right[i]); ++i)
        {
            preRollLeft[(size_t) preRollWritePos] = left[i];
            preRollRight[(size_t) preRollWritePos] = right[i];
            if (++preRollWritePos == preRollLength)
                preRollWritePos = 0;
            preRollCount = juce::jmin (preRollLength, preRollCount + 1);
        }
        if (i == n)
            return;

        // The onset: the take starts with the ring, oldest first.
        const int k = juce::jmin (preRollCount, take.capacity);
        int from = (preRollWritePos + preRollLength - preRollCount) % preRollLength;
        for (int j = 0; j < k; ++j)
        {
            takeLeft[j] = preRollLeft[(size_t) from];
            takeRight[j] = preRollRight[(size_t) from];
            if (++from == preRollLength)
                from = 0;
        }
        takeWritePos = k;
        lastLoudSample = -1;

        int expected = recordListening;
        if (! recordState.compare_exchange_strong (expected, recordRecording))
            return; // stopped meanwhile
    }

    const int m = juce::jmin (take.capacity - takeWritePos, n - i);
    for (int j = i; j < i + m; ++j)
    {
        takeLeft[takeWritePos] = left[j];
        takeRight[takeWritePos] = right[j];
        if (loud (left[j], right[j]))
            lastLoudSample = takeWritePos; // the onset sample is the first one here, so it counts
        ++takeWritePos;
    }

    takeLoudEnd.store (lastLoudSample + 1);
    takeSamplesWritten.store (takeWritePos);

    if (takeWritePos >= take.capacity)
    {
        int expected = recordRecording;
        recordState.compare_exchange_strong (expected, recordStopped); // a full take stops itself
    }
}

//==============================================================================
// Message thread: the timer's step

void PlonkwerkAudioProcessor::finishRecording()
{
    const juce::ScopedLock sl (recordLock);
    int state = recordState.load();

    // A stop click that the audio thread has not taken (audio stalled or stopped running) ends
    // the take here, with what the audio thread had published.
    if (isLive (state) && stopRecordingRequested.load() && nowMs() - stopClickMs > stopFallbackMs)
    {
        int expected = state;
        if (recordState.compare_exchange_strong (expected, recordStopped))
        {
            stopRecordingRequested.store (false);
            if (state == recordListening)
                takeSamplesWritten.store (0);
        }
        state = recordState.load();
    }

    if (state == recordIdle)
    {
        // A take withdrawn from the audio thread (a rate change) is freed once it is let go.
        if (ownedTakeBuffer != nullptr && takeBuffer.load() == nullptr && ! takeWriterBusy.load())
            ownedTakeBuffer.reset();
        return;
    }
    if (state != recordStopped)
        return;

    takeBuffer.store (nullptr); // the audio thread no longer starts a write into it
    if (takeWriterBusy.load())
        return; // a write is still running: the next tick tries again
    if (ownedTakeBuffer == nullptr)
    {
        recordState.store (recordIdle); // nothing to store
        return;
    }

    recordState.store (recordStoring);
    const auto take = std::move (ownedTakeBuffer);
    storeTake (*take);
}

void PlonkwerkAudioProcessor::storeTake (const Plonkwerk::TakeBuffer& take)
{
    // The keep rule: trailing quiet longer than half a second is cut just after the last loud
    // sample; after a shorter one the whole take stays.
    const int written = juce::jlimit (0, take.capacity, takeSamplesWritten.load());
    const int loudEnd = juce::jlimit (0, written, takeLoudEnd.load());
    const int tail = (int) std::lround (take.sampleRate * keptQuietSeconds);
    const int keep = written - loudEnd > tail ? loudEnd : written;

    if (keep <= 0 || loudEnd <= 0)
    {
        lastTakeSeconds = 0.0;
        recordStatus = nothingRecorded();
        recordState.store (recordIdle);
        return;
    }

    try
    {
        if (takeAllocationHook)
            takeAllocationHook (TakeAllocation::storing);

        auto kept = std::make_shared<juce::AudioBuffer<float>> (2, keep);
        if (take.samples.hasBeenCleared())
        {
            kept->clear();
        }
        else
        {
            kept->copyFrom (0, 0, take.samples, 0, 0, keep);
            kept->copyFrom (1, 0, take.samples, 1, 0, keep);
        }

        const double rate = take.sampleRate;
        const double seconds = keep / rate;
        const auto id = juce::Uuid().toDashedString();
        const auto name = Plonkwerk::takeNameAt (juce::Time::getCurrentTime());
        const auto folder = folderForTakes();

        const int loadId = startTakeLoad ([kept, rate, id, name, folder] {
            return Plonkwerk::keepRecordedTake (*kept, rate, id, name, folder);
        });

        recordState.store (recordIdle);
        lastTakeSeconds = seconds;
        recordStatus = "RECORDED " + juce::String (seconds, 1) + " s";
        takeNameLoadId.store (loadId);
        // In the plug-in INPUT goes off, so the new vocal is not heard under the live mic.
        if (wrapperType != wrapperType_Standalone)
            inputOn.store (false);
    }
    catch (...)
    {
        recordState.store (recordIdle);
        lastTakeSeconds = 0.0;
        recordStatus = couldNotRecord (std::current_exception());
    }
}
