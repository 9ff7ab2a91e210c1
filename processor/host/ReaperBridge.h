#pragma once

#include "processor/ProcessorTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace Plonkwerk
{

namespace reaper
{
class IReaperHostApplication;

// The REAPER API functions the bridge looks up by name. Projects and tracks are REAPER's own
// objects, only ever passed back to REAPER.
using EnumProjectsFn = void* (*) (int index, char* fileNameOut, int fileNameOutSize);
using GetMediaTrackInfoValueFn = double (*) (void* track, const char* valueName);
using GetInputChannelNameFn = const char* (*) (int channelIndex);
using ValidatePtr2Fn = bool (*) (void* project, void* pointer, const char* typeName);
using GetAudioDeviceInfoFn = bool (*) (const char* attribute, char* textOut, int textOutSize);
} // namespace reaper

/** The bridge to the REAPER workstation. When the plug-in runs inside REAPER, the VST3 host
    context offers REAPER's extension interface; the bridge keeps a counted reference to it and
    five of REAPER's functions, and answers two questions with them: the record input of the
    plug-in's own track (for the mic panel) and the folder of the project. In any other host,
    and in the standalone program, it stays empty and answers with defaults.

    Everything here runs on the message thread and takes no lock. */
class ReaperHost : public juce::VST3ClientExtensions
{
public:
    /** Gives the name of the machine's default capture device (used when REAPER records from
        its "default" input); the ALSA lookup unless a test hands in another. */
    using CaptureNameFunction = std::function<juce::String()>;

    ReaperHost();
    explicit ReaperHost (CaptureNameFunction captureDeviceName);
    ~ReaperHost() override;

    /** The host context the host hands the plug-in. Null does nothing; a context without
        REAPER's interface keeps whatever was found before; otherwise the bridge starts over
        with the new interface and looks its functions up again. */
    void setIHostApplication (Steinberg::FUnknown* hostContext) override;

    /** The track's record input: armed, monitoring, whether an input is chosen, and the label
        of device and channels. A fresh record (kind 0, every flag true) outside REAPER. */
    MicSource trackInputState() const;

    /** The folder that holds the REAPER project's file; the empty file when there is none (no
        REAPER, or a project never saved). */
    juce::File projectFile() const;

    /** Releases REAPER's interface and forgets every function. */
    void reset();

    /** One of REAPER's audio-device attributes ("MODE", "IDENT_IN", ...); empty when REAPER
        gives none. */
    juce::String deviceInfo (const juce::String& attribute) const;

private:
    reaper::IReaperHostApplication* reaperApp = nullptr;
    reaper::EnumProjectsFn enumProjects = nullptr;
    reaper::GetMediaTrackInfoValueFn getMediaTrackInfoValue = nullptr;
    reaper::GetInputChannelNameFn getInputChannelName = nullptr;
    reaper::ValidatePtr2Fn validatePtr2 = nullptr;
    reaper::GetAudioDeviceInfoFn getAudioDeviceInfo = nullptr;

    CaptureNameFunction captureName;

    JUCE_DECLARE_NON_COPYABLE (ReaperHost)
};

} // namespace Plonkwerk
