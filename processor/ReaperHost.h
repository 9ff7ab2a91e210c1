#pragma once

#include "processor/ProcessorTypes.h"

namespace Steinberg
{
class FUnknown;
}

namespace Plonkwerk
{

/** The bridge to the REAPER workstation's extension interface, reached through the VST3
    host context. This build keeps the entry point that the VST3 wrapper feeds and answers
    with the defaults of a host that is not REAPER. */
class ReaperHost
{
public:
    ReaperHost() = default;

    /** Message thread: the host context that the host hands the plug-in (may be null). */
    void setIHostApplication (Steinberg::FUnknown* hostContext);

    /** What the mic panel says about the track's input: the defaults of any other host. */
    MicSource trackInputState() const;

    /** The folder that holds the host's project, or the empty file. */
    juce::File projectFile() const;

    /** How many host contexts have been handed over (0 in the standalone program). */
    int hostContextsSeen() const noexcept { return contextsSeen; }

private:
    int contextsSeen = 0;

    JUCE_DECLARE_NON_COPYABLE (ReaperHost)
};

} // namespace Plonkwerk
