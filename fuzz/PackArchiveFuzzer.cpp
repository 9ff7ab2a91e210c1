// Fuzzes the sound-pack unpacker on hostile archives: each input is written to a file and
// unpacked into a fresh pack folder with small limits. Whatever the archive says, nothing may
// appear outside the pack folder and no symbolic link may appear inside it; either is reported as
// a crash. Seeds: the archives the notice tests build (tests/support/ZipFixtures.h).

#include "FuzzSupport.h"
#include "notice/PackArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
/** The run's own temporary folder, removed when the run ends normally (a crash keeps it). */
struct RunFolder
{
    RunFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plonkwerk-fuzz-unpack-XXXXXX").getFullPathName().toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        root = juce::File (pattern);
    }
    ~RunFolder() { root.deleteRecursively(); }

    juce::File root;
};

void failWith (const char* what, const juce::File& file)
{
    std::fprintf (stderr, "%s: %s\n", what, file.getFullPathName().toRawUTF8());
    std::abort();
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    pk::fuzz::abortOnJuceAssertions ({ // an entry name that is not UTF-8: JUCE keeps its bytes as they are
                                       "juce_String.cpp:2134" });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const RunFolder run;
    const auto& root = run.root;
    const auto archive = root.getChildFile ("archive.zip");
    const auto pack = root.getChildFile ("packs").getChildFile ("pack");
    pack.createDirectory();
    archive.replaceWithData (data, size);

    (void) pk::notice::unpackPackArchive (archive, pack, { 4 << 20, 64 });

    for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, false))
        if (f != archive && f != pack.getParentDirectory())
            failWith ("written outside the pack folder", f);
    for (const auto& f : pack.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
        if (f != pack)
            failWith ("written beside the pack folder", f);
    for (const auto& f : pack.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (f.isSymbolicLink())
            failWith ("a link in the pack folder", f);

    pack.deleteRecursively();
    return 0;
}
