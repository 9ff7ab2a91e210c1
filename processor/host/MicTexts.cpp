/*
 * Builds the mic panel's texts by testing cases in a fixed order, where the first match decides
 * the answer. The label comes from two halves, the channel text and a device name that is picked
 * and then shortened, and they are joined last; an empty channel text empties the whole label. The
 * status line is worked out separately, from the flags in MicSource.
 */
#include "processor/host/MicTexts.h"

namespace Plonkwerk
{

juce::String channelDisplayName (int recordInput, const ChannelNameLookup& lookup)
{
    if (recordInput < 0 || (recordInput & 0x1000) != 0)
        return {};

    const auto name = [&lookup] (int index) {
        auto text = lookup ? lookup (index).trim() : juce::String();
        return text.isNotEmpty() ? text : "Input " + juce::String (index + 1);
    };

    // 0x402 gives first = 2 with the stereo bit set, so without names it reads "Input 3 / Input
    // 4".
    const int first = recordInput & 0x3FF;
    // Tested before the stereo bit, so a value carrying both reads as multichannel.
    if ((recordInput & 0x800) != 0)
        return name (first) + " + more";
    if ((recordInput & 0x400) != 0)
        return name (first) + " / " + name (first + 1);
    return name (first);
}

juce::String tidyDeviceName (const juce::String& deviceName)
{
    const auto s = deviceName.trim();
    // The first bracket counts: "Mic (USB (2))" gives "USB (2)".
    const int open = s.indexOf (" (");
    if (open > 0 && s.endsWithChar (')'))
    {
        const auto inner = s.substring (open + 2, s.length() - 1).trim();
        if (inner.isNotEmpty())
            return inner;
    }
    return s;
}

juce::String appendChannelNames (const juce::String& deviceLabel, const juce::String& channelText)
{
    if (channelText.isEmpty())
        return {};
    if (deviceLabel.isNotEmpty() && ! channelText.containsIgnoreCase (deviceLabel))
        return deviceLabel + " (" + channelText + ")";
    return channelText;
}

juce::String reaperDeviceName (const juce::String& audioMode,
                               const juce::String& inputDeviceId,
                               const std::function<juce::String()>& defaultCaptureName)
{
    const auto id = inputDeviceId.trim();
    if (id.isNotEmpty() && ! id.equalsIgnoreCase ("default") && ! id.startsWithIgnoreCase ("default "))
        return id;

    const auto mode = audioMode.trim();
    // An empty std::function throws when called, so it is tested before the call.
    if (mode.isNotEmpty() && ! mode.containsIgnoreCase ("ASIO") && ! mode.containsIgnoreCase ("dummy")
        && defaultCaptureName)
        return defaultCaptureName().trim();

    return {};
}

juce::String deviceStatusText (const MicSource& source, bool audioRunning, bool isStandalone)
{
    if (isStandalone)
    {
        if (! source.deviceOpen || ! audioRunning)
            return "NO AUDIO DEVICE: pick one in MIC SETTINGS";
        if (source.hasInput)
            return {};
        return "NO MIC: turn on an input in MIC SETTINGS";
    }

    if (! audioRunning)
        return source.kind == 1 ? "NO AUDIO: is REAPER's audio device on?" : "NO AUDIO: is the host's audio device on?";
    if (source.kind != 1)
        return {};
    // One missing step is named at a time: with arming and monitoring both off, arming comes
    // first.
    if (! source.hasInput)
        return "NO MIC: set this track's input to your mic";
    if (! source.armed)
        return "ARM THIS TRACK to hear the mic";
    if (! source.monitoring)
        return "TURN ON this track's input monitoring";
    return {};
}

} // namespace Plonkwerk
