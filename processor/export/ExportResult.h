#pragma once

#include <juce_core/juce_core.h>

namespace Plonkwerk
{

/** The outcome of one export, handed from the export job to the message thread. */
struct ExportResult
{
    bool ok = false;                  // the file was written and is in place
    bool cancelled = false;           // the export was cancelled
    juce::String message;             // the text for the status line
    juce::String path;                // the request's target path, set whatever happens
    juce::StringArray missingSamples; // sample paths the render got no samples for, in its order
};

} // namespace Plonkwerk
