#include "PackArchive.h"

#include "SignedNotice.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace pk::notice
{

namespace
{
constexpr int copyBlockBytes = 65536;
constexpr std::size_t maxEntryNameBytes = 4096; // the longest path the system takes
constexpr int maxEntryLevels = 32;              // folders within folders in one entry's path

bool stopRequested (const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

// Whether a folder between `root` (exclusive) and `file` (inclusive, a child of root) is a
// symbolic link.
bool passesThroughLink (const juce::File& root, const juce::File& file)
{
    for (auto p = file; p != root; p = p.getParentDirectory())
    {
        if (p.isSymbolicLink())
            return true;
        if (p == p.getParentDirectory()) // the file system's root: not below `root` after all
            return false;
    }
    return false;
}

juce::String throughLinkText (const juce::File& target)
{
    return "Parent directory leads through symlink for target file: " + target.getFullPathName();
}

struct EntryWriter
{
    juce::ZipFile& zip;
    const juce::File& folder;
    const PackUnpackLimits& limits;
    const std::atomic<bool>* stop;
    juce::int64 written = 0;
    std::vector<char> block = std::vector<char> ((size_t) copyBlockBytes);

    // The checks and texts of JUCE's own ZipFile::uncompressEntry (overwriting, links not
    // followed), with three more: link entries are refused, directory entries are checked for
    // linked parents too, and the bytes are counted against the limit as they are written.
    juce::Result unpack (int index)
    {
        const auto* entry = zip.getEntry (index);
        if (entry == nullptr)
            return juce::Result::fail ("Failed to open the zip file for reading");

        // JUCE keeps a name's bytes as the archive gives them. Its path functions misread bytes
        // that are not UTF-8 (File::isAChildOf then recurses without end), and they work once
        // per folder level over the whole path: such names are refused before any path is made
        // of them.
        const auto* nameBytes = entry->filename.toRawUTF8();
        const auto nameLength = std::strlen (nameBytes);
        if (nameLength > maxEntryNameBytes)
            return juce::Result::fail ("An entry's name is longer than " + juce::String ((int) maxEntryNameBytes) + " bytes");
        if (! textFromUtf8 (nameBytes, nameLength).has_value())
            return juce::Result::fail ("An entry's name is not UTF-8 text");
        if (std::count_if (nameBytes, nameBytes + nameLength, [] (char c) { return c == '/' || c == '\\'; }) > maxEntryLevels)
            return juce::Result::fail ("An entry's path is more than " + juce::String (maxEntryLevels) + " folders deep");

        const auto entryPath = entry->filename.replaceCharacter ('\\', '/');
        if (entryPath.isEmpty())
            return juce::Result::ok();

        // An absolute name is outside whatever it says; JUCE would parse "/../x" against the
        // working folder and "~/x" against the home folder before finding that out.
        const auto outside = juce::Result::fail ("Entry " + entryPath + " is outside the target directory");
        if (entryPath.startsWithChar ('/') || entryPath.startsWithChar ('~'))
            return outside;

        const auto target = folder.getChildFile (entryPath);
        if (! target.isAChildOf (folder))
            return outside;

        if (entry->isSymbolicLink)
            return juce::Result::fail ("Entry " + entryPath + " is a symbolic link");

        if (entryPath.endsWithChar ('/'))
        {
            if (passesThroughLink (folder, target))
                return juce::Result::fail (throughLinkText (target));
            return target.createDirectory();
        }

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
        if (in == nullptr)
            return juce::Result::fail ("Failed to open the zip file for reading");

        // A link at the target's own name is removed, never written through.
        if ((target.exists() || target.isSymbolicLink()) && ! target.deleteFile())
            return juce::Result::fail ("Failed to write to target file: " + target.getFullPathName());

        const auto parent = target.getParentDirectory();
        if (passesThroughLink (folder, parent))
            return juce::Result::fail (throughLinkText (target));
        if (! parent.createDirectory())
            return juce::Result::fail ("Failed to create target folder: " + parent.getFullPathName());

        {
            juce::FileOutputStream out (target);
            if (out.failedToOpen())
                return juce::Result::fail ("Failed to write to target file: " + target.getFullPathName());

            for (;;)
            {
                if (stopRequested (stop))
                    return juce::Result::fail ("Unpacking was stopped");
                const int n = in->read (block.data(), copyBlockBytes);
                if (n <= 0)
                    break;
                if (n > limits.maxBytes - written)
                    return juce::Result::fail ("The archive unpacks to more than " + describeByteCount (limits.maxBytes));
                if (! out.write (block.data(), (size_t) n))
                    return juce::Result::fail ("Failed to write to target file: " + target.getFullPathName());
                written += n;
            }

            out.flush();
            if (out.getStatus().failed())
                return juce::Result::fail ("Failed to write to target file: " + target.getFullPathName());
        }

        target.setCreationTime (entry->fileTime);
        target.setLastModificationTime (entry->fileTime);
        target.setLastAccessTime (entry->fileTime);
        return juce::Result::ok();
    }
};
}

juce::String describeByteCount (juce::int64 bytes)
{
    constexpr juce::int64 mib = juce::int64 (1) << 20;
    constexpr juce::int64 gib = juce::int64 (1) << 30;
    if (bytes > 0 && bytes % gib == 0)
        return juce::String (bytes / gib) + " GiB";
    if (bytes > 0 && bytes % mib == 0)
        return juce::String (bytes / mib) + " MiB";
    return juce::String (bytes) + (bytes == 1 ? " byte" : " bytes");
}

PackUnpackResult unpackPackArchive (const juce::File& archive, const juce::File& folder,
                                    const PackUnpackLimits& limits, const std::atomic<bool>* stop)
{
    juce::ZipFile zip (archive);
    const int count = zip.getNumEntries();
    if (count <= 0)
        return {};

    if (count > limits.maxEntries)
        return { PackUnpackResult::entryFailed, "The archive has more than " + juce::String (limits.maxEntries) + " entries" };

    EntryWriter writer { zip, folder, limits, stop };
    for (int i = 0; i < count; ++i)
    {
        const auto result = writer.unpack (i);
        if (result.failed())
            return { PackUnpackResult::entryFailed, result.getErrorMessage() };
    }
    return { PackUnpackResult::unpacked, {} };
}

} // namespace pk::notice
