#pragma once

#include <juce_core/juce_core.h>

namespace Plonkwerk::UI
{

/** The length in seconds of the audio in a sample file, read from its header on the message
    thread: 0 for an empty path, a path that is not absolute, or a file no reader opens. */
double sampleLengthSeconds (const juce::String& path);

/** The length in seconds of the file's audio: its sample count over its rate; 0 when no reader
    opens it or the header claims a rate no audio has. Always finite. */
double sampleLengthSeconds (const juce::File& file);

} // namespace Plonkwerk::UI
