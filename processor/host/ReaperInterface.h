#pragma once

// The REAPER workstation's extension interface as a VST3 plug-in reaches it: an object that
// REAPER's host context hands out through queryInterface. Declared here from what the bridge
// uses of it; only code that talks to the host (the bridge and its tests) includes this header,
// because it needs the VST3 SDK's base headers.

// The SDK's header is not written for -Wshadow.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/funknown.h>
#pragma GCC diagnostic pop

namespace Plonkwerk::reaper
{

/** REAPER's host-application interface. Only the two entries the bridge calls, in their slot
    order after FUnknown's three. */
class IReaperHostApplication : public Steinberg::FUnknown
{
public:
    /** The address of the API function with this name, or null when REAPER has none. */
    virtual void* PLUGIN_API getReaperApi (Steinberg::FIDString functionName) = 0;

    /** An object that holds the plug-in: 1 its track, 3 its project (others unused here). */
    virtual void* PLUGIN_API getReaperParent (Steinberg::uint32 what) = 0;
};

/** The interface id {79655E36-77EE-4267-A573-FEF74912C27C}, laid out by the SDK's own macro so
    that the bytes are in the order this platform's VST3 hosts compare (COM order on Windows). */
DECLARE_CLASS_IID (IReaperHostApplication, 0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C)

/** What getReaperParent is asked for. */
enum ParentKind : Steinberg::uint32
{
    parentTrack = 1,
    parentProject = 3
};

} // namespace Plonkwerk::reaper
