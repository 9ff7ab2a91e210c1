#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace pk::notice
{

/** How much a sound-pack archive may unpack to. An archive's headers can lie about its sizes, so
    the bytes are counted as they are written. */
struct PackUnpackLimits
{
    juce::int64 maxBytes = juce::int64 (2) << 30; // 2 GiB in all entries together
    int maxEntries = 10000;
};

struct PackUnpackResult
{
    enum Outcome
    {
        unpacked,    // every entry is in the folder
        noEntries,   // no entries, or no readable archive at all
        entryFailed, // `error` says which entry failed and why
    };

    Outcome outcome = noEntries;
    juce::String error;
};

/** Unpacks the ZIP archive into `folder` (which must exist), entry by entry in archive order,
    overwriting files and stopping at the first entry that fails. An entry whose path would land
    outside `folder` or pass through a linked folder fails, and so does a symbolic-link entry
    (none is ever created); so does the archive once it holds more than `limits.maxEntries`
    entries or its entries together unpack to more than `limits.maxBytes`. `stop`, when given and
    raised from another thread, ends the unpack at the next block. What was unpacked before a
    failure stays; the caller removes the folder. */
PackUnpackResult unpackPackArchive (const juce::File& archive, const juce::File& folder,
                                    const PackUnpackLimits& limits, const std::atomic<bool>* stop = nullptr);

/** A size for a message: whole GiB or MiB where it is one, else bytes. */
juce::String describeByteCount (juce::int64 bytes);

} // namespace pk::notice
