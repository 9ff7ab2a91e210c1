/*
 * Counts non-null host contexts; the answers about input and project ignore that count.
 */
#include "processor/ReaperHost.h"

namespace Plonkwerk
{

void ReaperHost::setIHostApplication (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return;
    ++contextsSeen;
}

MicSource ReaperHost::trackInputState() const
{
    // Kind 0, an empty label and every flag true.
    return {};
}

juce::File ReaperHost::projectFile() const
{
    return {};
}

} // namespace Plonkwerk
