/*
 * Loads a project file into a checked state tree and saves one back. Loading gathers the text in
 * memory, hands it to the untrusted-XML reader and accepts the tree only if its root type matches;
 * each refusal is returned as a message beside an invalid tree. Saving goes through a temporary
 * file that replaces the target as the last step. No state is kept between calls.
 */
#include "processor/files/ProjectFile.h"

#include "processor/PlatformPaths.h"
#include "processor/files/SavedState.h"
#include "processor/files/TreeXml.h"
#include "processor/files/UntrustedXml.h"

#include <cstring>
#include <new>

namespace Plonkwerk::ProjectFile
{
namespace
{
Reading refusedAsNotAProject (const juce::String& fileName)
{
    return { {}, fileName + " isn't a Plonkwerk project" };
}

/** The file's bytes up to its first zero byte (or its end), read in pieces so that a file whose
    text ends early is not read whole. False when it cannot be opened or read. */
bool readText (const juce::File& file, juce::MemoryBlock& text)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return false;

    constexpr std::size_t pieceBytes = 1 << 20;
    // The stream trims `text` to the bytes written when it is destroyed, so the block's size is
    // right only after this function returns.
    juce::MemoryOutputStream out (text, false);
    juce::HeapBlock<char> piece (pieceBytes);
    for (;;)
    {
        const int got = in.read (piece.get(), (int) pieceBytes);
        if (got < 0)
            return false;
        // A read of 0 bytes means either the end or a failure; the stream's status tells them
        // apart.
        if (got == 0)
            return ! in.getStatus().failed();

        const auto* zero = static_cast<const char*> (std::memchr (piece.get(), 0, (std::size_t) got));
        // For the bytes "<a/>", zero, "xy", the zero is at index 4, so 4 bytes are kept.
        const auto keep = zero != nullptr ? (std::size_t) (zero - piece.get()) : (std::size_t) got;
        if (! out.write (piece.get(), keep))
            return false;
        if (zero != nullptr)
            return true;
    }
}
} // namespace

juce::File defaultFolder()
{
    return appDataFolder().getChildFile ("Plonkwerk").getChildFile ("Projects");
}

Reading read (const void* bytes, std::size_t numBytes, const juce::String& fileName)
{
    const auto parsed = UntrustedXml::readValueTree (bytes, numBytes);
    // Compared as text because the match must be exact: "plonkwerkstate" is refused.
    if (! parsed.ok() || parsed.tree.getType().toString() != SavedState::rootType)
        return refusedAsNotAProject (fileName);
    return { parsed.tree, {} };
}

Reading read (const juce::File& file)
{
    const auto fileName = fileNameOf (file.getFullPathName());
    // A missing file has size 0, so it passes here and is refused below.
    if (file.getSize() > maxBytes)
        return { {}, fileName + " is too large to be a Plonkwerk project" };

    try
    {
        juce::MemoryBlock text;
        if (! file.existsAsFile() || ! readText (file, text))
            return refusedAsNotAProject (fileName);
        return read (text.getData(), text.getSize(), fileName);
    }
    catch (const std::bad_alloc&)
    {
        return refusedAsNotAProject (fileName);
    }
}

juce::String write (const juce::ValueTree& project, const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory())
        return "Couldn't create " + folder.getFullPathName();

    const auto couldNotSave = "Couldn't save " + fileNameOf (target.getFullPathName());
    // A folder of the project's name is never replaced, empty or not (JUCE's replace would delete
    // an empty one).
    if (target.isDirectory())
        return couldNotSave;
    // Its destructor deletes the temporary file, so the early returns below leave none behind.
    juce::TemporaryFile temporary (target);
    {
        // This scope closes the file before the replacement, which Windows can refuse while it is
        // open.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return couldNotSave;
        const bool written = TreeXml::write (project, out, {});
        // Output is buffered, so a full disk may show in the status only after this flush.
        out.flush();
        if (! written || out.getStatus().failed())
            return couldNotSave;
    }
    return temporary.overwriteTargetFileWithTemporary() ? juce::String() : couldNotSave;
}

} // namespace Plonkwerk::ProjectFile
