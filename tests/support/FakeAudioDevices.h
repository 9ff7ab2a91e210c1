/*
 * Gives juce::AudioDeviceManager a list of devices that exist only as specs, so a test can play
 * through device choice, failure and restart without hardware. The type answers name and index
 * questions from its specs, and createDevice turns one or two of them into a device that holds its
 * own copies. The manager then opens, starts, stops and closes that device. Type and devices share
 * one log, where scans and open calls are noted.
 */
#pragma once

// A device type for juce::AudioDeviceManager whose devices open, fail or take only some of what
// is asked of them, as a test describes them. No thread runs: a device that starts only tells its
// callback that it is about to start.

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

namespace pk::test
{

/** One device of the fake type: an input, an output or both under one name. */
struct FakeDeviceSpec
{
    juce::String name;
    bool input = false;
    bool output = true;
    bool outputOpens = true;                // its output side opens
    bool inputOpens = true;                 // its input side opens
    juce::String error = "Device is busy."; // what a failing open reports
    // The number of names is also the number of channels: an open cannot leave more active than
    // are listed here.
    juce::StringArray inputChannels { "Input 1", "Input 2" };
    juce::StringArray outputChannels { "Output 1", "Output 2" };
};

// Held by shared pointer in the type and in its devices, so a test that keeps a copy can still
// read it after the manager has destroyed them.
struct FakeDeviceLog
{
    juce::StringArray opens; // "output|input" of each open call, in order
    int scans = 0;
    // Runs inside open, after the entry is added and before success or failure is decided. A
    // missing side is passed as an empty name.
    std::function<void (const juce::String& output, const juce::String& input)> onOpen;
};

class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    // At least one spec must be given, because the name is read from the input spec when there is
    // no output spec. With both, the device carries the output's name.
    FakeAudioDevice (const juce::String& deviceTypeName, const FakeDeviceSpec* outputSpec, const FakeDeviceSpec* inputSpec,
                     std::shared_ptr<FakeDeviceLog> deviceLog)
        : juce::AudioIODevice (outputSpec != nullptr ? outputSpec->name : inputSpec->name, deviceTypeName),
          out (outputSpec != nullptr ? *outputSpec : FakeDeviceSpec {}), in (inputSpec != nullptr ? *inputSpec : FakeDeviceSpec {}),
          hasOut (outputSpec != nullptr), hasIn (inputSpec != nullptr), log (std::move (deviceLog))
    {
    }

    // A device destroyed while playing still tells its callback that it stopped.
    ~FakeAudioDevice() override { close(); }

    // A missing side is filled with a default spec that also lists two channels, so hasOut and
    // hasIn decide, not the spec.
    juce::StringArray getOutputChannelNames() override { return hasOut ? out.outputChannels : juce::StringArray(); }
    juce::StringArray getInputChannelNames() override { return hasIn ? in.inputChannels : juce::StringArray(); }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override
    {
        const auto outName = hasOut ? out.name : juce::String();
        const auto inName = hasIn ? in.name : juce::String();
        // Added before the outcome is known, so failed opens are listed too. An output-only device
        // named "A" gives "A|".
        log->opens.add (outName + "|" + inName);
        if (log->onOpen)
            log->onOpen (outName, inName);

        lastError.clear();
        // A side can fail only if the device has it and channels are asked of it; a request with
        // no input channels succeeds even when inputOpens is false. If both sides would fail, the
        // output's error is reported.
        if (hasOut && ! outputChannels.isZero() && ! out.outputOpens)
            lastError = out.error;
        else if (hasIn && ! inputChannels.isZero() && ! in.inputOpens)
            lastError = in.error;
        // The text alone marks failure, so a spec meant to fail needs a non-empty error.
        if (lastError.isNotEmpty())
            return lastError;

        // Channels beyond the listed names are dropped silently: bits 0 to 3 asked of a
        // two-channel side leave bits 0 and 1.
        activeIn = limitTo (inputChannels, getInputChannelNames().size());
        activeOut = limitTo (outputChannels, getOutputChannelNames().size());
        // Zero or less selects the default; other values are taken as given, without comparing
        // them with the available lists.
        rate = sampleRate > 0.0 ? sampleRate : 48000.0;
        bufferSize = bufferSizeSamples > 0 ? bufferSizeSamples : 512;
        isOpenNow = true;
        return {};
    }

    void close() override
    {
        // Stopping comes first, so the callback hears of it while isOpen still returns true.
        stop();
        isOpenNow = false;
    }
    bool isOpen() override { return isOpenNow; }

    void start (juce::AudioIODeviceCallback* callbackToUse) override
    {
        if (! isOpenNow || callbackToUse == nullptr)
            return;
        // Stored before the call, so isPlaying already returns true inside
        // audioDeviceAboutToStart.
        callback = callbackToUse;
        callback->audioDeviceAboutToStart (this);
    }

    void stop() override
    {
        // The pointer is cleared before the callback is told, so stop followed by close or
        // destruction reports only one stop.
        if (auto* c = std::exchange (callback, nullptr))
            c->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOut; }
    juce::BigInteger getActiveInputChannels() const override { return activeIn; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    static juce::BigInteger limitTo (juce::BigInteger channels, int count)
    {
        // Clears everything from bit `count` up. With highest bit 4 and count 2 the length is 4 +
        // 1 - 2 = 3, so bits 2 to 4 go. An empty set has highest bit -1, and jmax keeps the length
        // from going negative.
        channels.setRange (count, juce::jmax (0, channels.getHighestBit() + 1 - count), false);
        return channels;
    }

    FakeDeviceSpec out, in;
    bool hasOut, hasIn;
    std::shared_ptr<FakeDeviceLog> log;
    juce::String lastError;
    juce::BigInteger activeIn, activeOut;
    double rate = 48000.0;
    int bufferSize = 512;
    bool isOpenNow = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class FakeAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    /** Devices in the order the type lists them; the defaults are indexes into the lists of
        inputs and of outputs (-1 for none). createsNothing makes every createDevice fail. */
    FakeAudioDeviceType (std::vector<FakeDeviceSpec> deviceSpecs, int defaultOutputIndex = 0, int defaultInputIndex = 0,
                         const juce::String& deviceTypeName = "Fake")
        : juce::AudioIODeviceType (deviceTypeName), specs (std::move (deviceSpecs)), defaultOutput (defaultOutputIndex),
          defaultInput (defaultInputIndex)
    {
    }

    // Copy this pointer before the type is moved into a manager if the test is to read the log
    // later.
    std::shared_ptr<FakeDeviceLog> log = std::make_shared<FakeDeviceLog>();
    bool createsNothing = false;

    // Only counts: the names come from the specs, whether or not a scan has run.
    void scanForDevices() override { ++log->scans; }

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        juce::StringArray names;
        // Positions count only devices of the wanted direction. With A an output, B an input and C
        // both, the outputs are A, C and the inputs B, C, so index 1 means C in either list.
        for (const auto& s : specs)
            if (wantInputNames ? s.input : s.output)
                names.add (s.name);
        return names;
    }

    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? defaultInput : defaultOutput; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        // The lookup goes by the device's name, which is the output's when it was made from two
        // specs.
        return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
    }

    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override
    {
        if (createsNothing)
            return nullptr;
        // A name that is not found just leaves that side out; only when neither is found is there
        // no device. The caller owns the result.
        const auto* outSpec = find (outputDeviceName, false);
        const auto* inSpec = find (inputDeviceName, true);
        if (outSpec == nullptr && inSpec == nullptr)
            return nullptr;
        return new FakeAudioDevice (getTypeName(), outSpec, inSpec, log);
    }

private:
    // Both name and direction must match, and the first match wins among duplicates. The pointer
    // leads into `specs`, which does not change after construction.
    const FakeDeviceSpec* find (const juce::String& name, bool asInput) const
    {
        for (const auto& s : specs)
            if (s.name == name && (asInput ? s.input : s.output))
                return &s;
        return nullptr;
    }

    std::vector<FakeDeviceSpec> specs;
    int defaultOutput, defaultInput;
};

/** A device manager that knows only the given fake type (JUCE adds its own types only to a
    manager that has none). */
inline std::unique_ptr<juce::AudioDeviceManager> makeFakeDeviceManager (std::unique_ptr<FakeAudioDeviceType> type)
{
    auto manager = std::make_unique<juce::AudioDeviceManager>();
    manager->addAudioDeviceType (std::move (type));
    return manager;
}

} // namespace pk::test
