// Fuzzes the plug-in state restore's reading: a host's chunk (JUCE's framing around XML text) or
// the text alone, through the untrusted-XML reader and the state reader. A tree the reader takes
// is written again by the state writer, which must read back as the same tree. Seeds: the states
// the processor tests save.

#include "FuzzSupport.h"
#include "StateFuzzer.h"

#include "processor/files/TreeXml.h"
#include "processor/files/UntrustedXml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    pk::fuzz::abortOnJuceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    namespace ux = Plonkwerk::UntrustedXml;

    const auto chunk = ux::readStateChunkTree (data, (int) size);
    pk::fuzz::readState (chunk.tree);
    if (chunk.ok())
    {
        juce::MemoryBlock written;
        Plonkwerk::TreeXml::writeChunk (chunk.tree, written);
        const auto again = ux::readStateChunkTree (written.getData(), (int) written.getSize());
        pk::fuzz::require (again.ok() && pk::fuzz::sameTree (again.tree, chunk.tree), "a tree read and written again reads back otherwise");
    }

    pk::fuzz::readState (ux::readValueTree (data, size).tree);
    return 0;
}
