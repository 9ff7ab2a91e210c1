// Fuzzes readDrop on a "Drop" tree from XML text (through the untrusted-XML reader, as a state or
// project holds it). The document it reads is sanitised, so written again, as a tree and as XML
// text, it must read back unchanged. Seeds: the drops of the states the processor tests save.

#include "FuzzSupport.h"
#include "StateFuzzer.h"

#include "processor/files/UntrustedXml.h"

#include "document/DropTree.h"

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

    const auto read = ux::readValueTree (data, size);
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto document = pk::drop::readDrop (read.tree, slot);
        const auto tree = pk::drop::writeDrop (document);
        pk::fuzz::require (pk::drop::readDrop (tree, 0) == document, "a read drop reads back otherwise from its tree");

        const auto text = tree.createXml()->toString();
        const auto again = ux::readValueTree (text.toRawUTF8(), text.getNumBytesAsUTF8());
        pk::fuzz::require (again.ok(), "a written drop is refused");
        pk::fuzz::require (pk::drop::readDrop (again.tree, 0) == document, "a read drop reads back otherwise from its text");
    }
    return 0;
}
