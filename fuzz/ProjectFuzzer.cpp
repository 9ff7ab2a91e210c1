// Fuzzes the project loader's reading: a project file's bytes, read as the loader reads them
// (from memory, through the untrusted-XML reader, the exact root), then the state reader. Seeds:
// the projects the processor tests save.

#include "FuzzSupport.h"
#include "StateFuzzer.h"

#include "processor/files/ProjectFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    pk::fuzz::abortOnJuceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto project = Plonkwerk::ProjectFile::read (data, size, "fuzz.plonkwerk");
    pk::fuzz::require (project.ok() == project.message.isEmpty(), "a project is neither read nor refused");
    pk::fuzz::require (project.ok() || project.message == "fuzz.plonkwerk isn't a Plonkwerk project", "an unexpected refusal");
    if (project.ok())
    {
        pk::fuzz::require (project.tree.getType().toString() == "PlonkwerkState", "another root was taken");
        pk::fuzz::readState (project.tree);
    }
    return 0;
}
