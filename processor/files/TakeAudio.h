#pragma once

#include "processor/ProcessorTypes.h"

#include <memory>

namespace Plonkwerk
{

/** Stores a recorded buffer as a take vocal: encodes channels 0 and 1 (only channel 0 when they
    are identical) as a 24-bit FLAC stream in memory, at `sampleRate`, and returns what
    decodeTakeFlac makes of those bytes, so the vocal that plays is exactly the one that state and
    project files keep. Non-finite samples are stored as 0. */
LoadResult encodeTakeFlac (const juce::AudioBuffer<float>& recorded, double sampleRate, const juce::String& takeId,
                           const juce::String& takeName);

/** Turns a take's FLAC bytes back into a take vocal (the bytes become its `flac`). Refuses
    missing bytes and bytes that are no FLAC stream, hold no audio, claim an implausible rate or
    more than 300 seconds, fail to decode, or hold less audio than they claim (or change their
    format on the way). Memory grows with the frames actually decoded, never with the stream's
    claim alone; the samples are those JUCE's FLAC reader gives for a sound stream. */
LoadResult decodeTakeFlac (std::shared_ptr<const juce::MemoryBlock> flac, const juce::String& takeId,
                           const juce::String& takeName);

/** Finishes a vocal whose `samples` (two channels) and `sampleRate` are freshly read: a one-channel
    source is copied to channel 1, non-finite samples become 0, and the channel count, length and
    overview are set. */
LoadResult vocalFromRecording (LoadResult fresh, int sourceChannels);

/** Writes the take as a 24-bit WAV file named after its take name ("Mic take" without one) in
    `folder`, which is created when missing; a name already in use gets a number in brackets.
    Returns the file's full path, or an empty text when nothing was written. */
juce::String saveTakeWav (const VocalData& take, const juce::File& folder);

/** A copy of the result whose vocal records `takeFile`; a result without a vocal as it came. */
LoadResult withTakeFile (LoadResult result, const juce::String& takeFile);

/** What keeping a fresh mic take does on the worker pool: encodes the kept samples as the take
    vocal (encodeTakeFlac), saves its WAV file in `folder` (saveTakeWav) and records the file in the
    vocal (withTakeFile). When the file could not be written the take still becomes the vocal,
    without a file, and the result's `error` says so ("Couldn't save the recording's WAV file in "
    and the folder); an empty `folder` means no file is wanted. */
LoadResult keepRecordedTake (const juce::AudioBuffer<float>& kept, double sampleRate, const juce::String& takeId,
                             const juce::String& takeName, const juce::File& folder);

/** The folder that mic takes are saved in: Plonkwerk/Vocals in the user's Music folder. */
juce::File defaultTakesFolder();

/** The name of a take recorded at `when`: "Mic take " and the local date and time. */
juce::String takeNameAt (juce::Time when);

} // namespace Plonkwerk
