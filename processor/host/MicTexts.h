#pragma once

#include "processor/ProcessorTypes.h"

#include <functional>

namespace Plonkwerk
{

// The texts of the mic panel: the label that names where the microphone comes from, built from
// device and channel names, and the one-line status that tells the user what to set. Pure
// functions, callable on any thread.

/** Gives the name of one input channel by its index (0-based); may give an empty text. */
using ChannelNameLookup = std::function<juce::String (int channelIndex)>;

/** The channel text of a REAPER record-input value: empty for no input (negative) or a MIDI
    input (bit 0x1000); otherwise the first channel (value AND 0x3FF), followed by " + more"
    for a multichannel input (bit 0x800) or by " / " and the next channel for a stereo pair
    (bit 0x400). A channel without a name (or without a lookup) reads "Input " and its number
    counted from 1. */
juce::String channelDisplayName (int recordInput, const ChannelNameLookup& lookup);

/** The short name of a device: a trimmed name of the form "Kind (Device)" gives "Device";
    any other name, or one whose bracketed part is blank, is only trimmed. */
juce::String tidyDeviceName (const juce::String& deviceName);

/** The mic label: empty without a channel text; "Device (channels)" when the device label is
    not already part of the channel text (compared ignoring case); else the channel text. */
juce::String appendChannelNames (const juce::String& deviceLabel, const juce::String& channelText);

/** The device label from REAPER's audio mode and input-device identifier: the identifier itself,
    unless it is empty or names the default device ("default", or "default " and more, in any
    letter case); then the machine's default capture device, asked through defaultCaptureName,
    when a mode is set that is neither ASIO nor the dummy device; else empty. */
juce::String reaperDeviceName (const juce::String& audioMode,
                               const juce::String& inputDeviceId,
                               const std::function<juce::String()>& defaultCaptureName);

/** The mic panel's status line (empty when all is well): a missing audio device or mic in the
    standalone program; in the plug-in, audio that does not run and, on a REAPER track, an input
    that is not set, a track that is not armed or input monitoring that is off. */
juce::String deviceStatusText (const MicSource& source, bool audioRunning, bool isStandalone);

} // namespace Plonkwerk
