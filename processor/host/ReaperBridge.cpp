#include "processor/host/ReaperBridge.h"

#include "processor/PlatformPaths.h"

#include "processor/host/AlsaCapture.h"
#include "processor/host/HostText.h"
#include "processor/host/MicTexts.h"
#include "processor/host/ReaperInterface.h"

#include <array>
#include <climits>
#include <cmath>

namespace Plonkwerk
{

namespace
{
// An interface id that nothing implements. A host context that claims it answers every query
// with success, and what it hands out for REAPER's id is then not REAPER's interface.
DECLARE_UID (noSuchInterfaceId, 0x5A9C3E71, 0x0B4D4F2A, 0x9E61C7D8, 0x2F3B4A50)

bool claimsEveryInterface (Steinberg::FUnknown& context)
{
    void* answer = nullptr;
    if (context.queryInterface (noSuchInterfaceId, &answer) != Steinberg::kResultOk)
        return false;
    if (answer != nullptr)
        static_cast<Steinberg::FUnknown*> (answer)->release();
    return true;
}

template <typename Function>
Function lookUp (reaper::IReaperHostApplication& app, const char* name)
{
    return reinterpret_cast<Function> (app.getReaperApi (name));
}

// REAPER gives the record input as a double; anything that is not a number an int can hold
// means no input.
int recordInputFrom (double value)
{
    if (! std::isfinite (value))
        return -1;
    const double whole = std::trunc (value);
    if (whole < (double) INT_MIN || whole > (double) INT_MAX)
        return -1;
    return (int) whole;
}

template <size_t size>
juce::File folderOfProjectText (std::array<char, size>& buffer)
{
    buffer.back() = 0; // REAPER may fill the whole buffer
    const auto path = textFromHostBytes (buffer.data(), buffer.size()).trim();
    if (path.isEmpty() || ! Plonkwerk::isAbsolutePath (path))
        return {}; // a project never saved has no file name; only a full path names one
    return juce::File (path).getParentDirectory();
}

constexpr size_t channelNameLimit = 256; // bytes read of a channel name REAPER returns
constexpr int maxProjectsSearched = 1024;
} // namespace

ReaperHost::ReaperHost() : ReaperHost (defaultCaptureDeviceName) {}

ReaperHost::ReaperHost (CaptureNameFunction captureDeviceName) : captureName (std::move (captureDeviceName)) {}

ReaperHost::~ReaperHost()
{
    reset();
}

void ReaperHost::setIHostApplication (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr || claimsEveryInterface (*hostContext))
        return;

    void* answer = nullptr;
    if (hostContext->queryInterface (reaper::IReaperHostApplication_iid, &answer) != Steinberg::kResultOk
        || answer == nullptr)
        return; // not REAPER: keep what an earlier context gave

    reset();
    reaperApp = static_cast<reaper::IReaperHostApplication*> (answer); // the query's reference
    enumProjects = lookUp<reaper::EnumProjectsFn> (*reaperApp, "EnumProjects");
    getMediaTrackInfoValue = lookUp<reaper::GetMediaTrackInfoValueFn> (*reaperApp, "GetMediaTrackInfo_Value");
    getInputChannelName = lookUp<reaper::GetInputChannelNameFn> (*reaperApp, "GetInputChannelName");
    validatePtr2 = lookUp<reaper::ValidatePtr2Fn> (*reaperApp, "ValidatePtr2");
    getAudioDeviceInfo = lookUp<reaper::GetAudioDeviceInfoFn> (*reaperApp, "GetAudioDeviceInfo");
}

void ReaperHost::reset()
{
    if (reaperApp != nullptr)
        reaperApp->release();
    reaperApp = nullptr;
    enumProjects = nullptr;
    getMediaTrackInfoValue = nullptr;
    getInputChannelName = nullptr;
    validatePtr2 = nullptr;
    getAudioDeviceInfo = nullptr;
}

juce::String ReaperHost::deviceInfo (const juce::String& attribute) const
{
    if (getAudioDeviceInfo == nullptr)
        return {};

    std::array<char, 512> buffer {};
    if (! getAudioDeviceInfo (attribute.toRawUTF8(), buffer.data(), (int) buffer.size()))
        return {};
    buffer.back() = 0; // at most 511 bytes, whatever REAPER wrote
    return textFromHostBytes (buffer.data(), buffer.size());
}

MicSource ReaperHost::trackInputState() const
{
    MicSource source;
    if (reaperApp == nullptr || getMediaTrackInfoValue == nullptr || validatePtr2 == nullptr)
        return source;

    void* const track = reaperApp->getReaperParent (reaper::parentTrack);
    void* const project = reaperApp->getReaperParent (reaper::parentProject);
    if (track == nullptr || ! validatePtr2 (project, track, "MediaTrack*"))
        return source;

    source.kind = 1;
    source.armed = getMediaTrackInfoValue (track, "I_RECARM") >= 0.5;
    source.monitoring = getMediaTrackInfoValue (track, "I_RECMON") >= 0.5;

    // One reading of the record input serves both the channel text and the device label, so
    // that the two always describe the same input.
    const int input = recordInputFrom (getMediaTrackInfoValue (track, "I_RECINPUT"));
    const auto channels = channelDisplayName (input, [this] (int index) {
        return getInputChannelName != nullptr ? textFromHostBytes (getInputChannelName (index), channelNameLimit)
                                              : juce::String();
    });
    source.hasInput = channels.isNotEmpty();

    // Inputs from 512 up are not the audio device's (REAPER's own routing): no device name.
    juce::String device;
    if ((input & 0x3FF) < 512 && channels.isNotEmpty() && getAudioDeviceInfo != nullptr)
        device = tidyDeviceName (reaperDeviceName (deviceInfo ("MODE"), deviceInfo ("IDENT_IN"), captureName));

    source.label = appendChannelNames (device, channels);
    return source;
}

juce::File ReaperHost::projectFile() const
{
    if (reaperApp == nullptr || enumProjects == nullptr)
        return {};

    std::array<char, 4096> buffer {};
    if (void* const project = reaperApp->getReaperParent (reaper::parentProject))
    {
        for (int index = 0; index < maxProjectsSearched; ++index)
        {
            buffer.fill (0);
            void* const answer = enumProjects (index, buffer.data(), (int) buffer.size());
            if (answer == nullptr)
                break;
            if (answer == project)
                return folderOfProjectText (buffer);
        }
    }

    // The plug-in's project was not among the first 1024 (or REAPER named none): the current one.
    buffer.fill (0);
    if (enumProjects (-1, buffer.data(), (int) buffer.size()) != nullptr)
        return folderOfProjectText (buffer);
    return {};
}

} // namespace Plonkwerk
