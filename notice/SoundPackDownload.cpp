/*
 * Fetches one sound pack and puts it in a folder of its own. downloadPack checks the request and
 * bundles what the work needs into a job; runDownloadJob then downloads to a temporary file,
 * compares its SHA-256 digest with the notice's, replaces the pack's folder, unpacks a ZIP or
 * copies a single file, and posts the outcome. That order protects an installed pack: its folder
 * is not touched until the new file has matched. The stop flag is read between steps and blocks,
 * and a stop seen there ends the job as a failure.
 */
#include "SoundPackDownload.h"

#include "NoticeService.h"
#include "processor/PlatformPaths.h"

#include <sodium.h>

#include <vector>

namespace pk::notice
{

namespace
{
constexpr int hashBlockBytes = 65536;

bool onlyDotsAndWhiteSpace (const juce::String& text)
{
    return text.removeCharacters (".").trim().isEmpty();
}

/** Deletes the file when it goes out of scope, whatever way the scope is left. */
struct DeletedAtScopeEnd
{
    juce::File file;
    ~DeletedAtScopeEnd() { file.deleteFile(); }
};

bool startsAsZip (const juce::File& file)
{
    juce::FileInputStream in (file);
    unsigned char first[2] = {};
    // The content decides, not the URL's ending: 0x50 0x4b is "PK", with which ZIP files begin. A
    // file shorter than two bytes is no ZIP.
    return in.openedOk() && in.read (first, 2) == 2 && first[0] == 0x50 && first[1] == 0x4b;
}
}

juce::String packFolderName (const juce::String& packName)
{
    auto name = juce::File::createLegalFileName (packName).trim();
    // Trailing dots go; so does white space that they uncover, until neither is left.
    for (;;)
    {
        // "Kit. ." becomes "Kit." in the first pass and "Kit" in the second.
        const auto shorter = name.trimCharactersAtEnd (".").trim();
        if (shorter == name)
            break;
        name = shorter;
    }
    // A name of dots alone is empty by now. Used as it is, it would stand for the packs folder
    // itself, and a download would then delete every pack.
    return onlyDotsAndWhiteSpace (name) ? juce::String ("Sound pack") : name;
}

juce::String packFileNameForUrl (const juce::String& url)
{
    // JUCE's URL holds the address without its query and fragment.
    const auto path = juce::URL (url).toString (false);
    const auto last = path.fromLastOccurrenceOf ("/", false, false);
    const auto name = juce::File::createLegalFileName (last);
    // A path ending in "kits/drum.wav" gives "drum.wav"; one ending in "/" leaves nothing and
    // takes the fallback.
    return onlyDotsAndWhiteSpace (name) ? juce::String ("pack") : name;
}

juce::File temporaryPartFile (const juce::File& folder, const juce::File& avoid)
{
    for (int number = 1;; ++number)
    {
        const auto candidate = folder.getChildFile ("download" + (number > 1 ? juce::String (number) : juce::String()) + ".part");
        // `avoid` is the pack's own folder, which may not exist yet: a pack named "download.part"
        // would otherwise share its path with the temporary file. The link test catches links that
        // lead nowhere, for which exists() is false.
        if (candidate != avoid && ! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }
}

// Hashes block by block, so memory use does not grow with the file. An empty result means a stop,
// or a file or library that failed, and the caller must not take it for a match.
juce::String sha256OfFile (const juce::File& file, const std::atomic<bool>* stop)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || sodium_init() < 0)
        return {};

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    std::vector<unsigned char> block ((size_t) hashBlockBytes);
    for (;;)
    {
        if (stop != nullptr && stop->load())
            return {};
        const int n = in.read (block.data(), hashBlockBytes);
        if (n <= 0)
            break;
        crypto_hash_sha256_update (&state, block.data(), (unsigned long long) n);
    }
    // The loop ends on a read error as well as at the end of the file; without this test, the
    // digest of a partial read would be returned.
    if (in.getStatus().failed())
        return {};

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    // Group size 0 puts no spaces between the bytes, which gives the 64 digits in the form
    // SoundPack::sha256 holds.
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

//==============================================================================
juce::File NoticeService::packsFolder() const
{
    if (packsFolderOverride != juce::File())
        return packsFolderOverride;
    return Plonkwerk::appDataFolder().getChildFile ("Plonkwerk").getChildFile ("Sound Packs");
}

juce::File NoticeService::packFolder (const SoundPack& pack) const
{
    return packsFolder().getChildFile (packFolderName (pack.name));
}

bool NoticeService::downloadPack (int index, std::function<void (bool ok, juce::String message)> onDone)
{
    // A local copy, so the range check and the pick below see the same list.
    const auto packs = soundPacks();
    if (index < 0 || index >= (int) packs.size())
        return false;
    if (isVersionOutOfDate())
        return false;

    const auto& pack = packs[(size_t) index];
    PackDownloadJob data { pack, packFolder (pack), std::move (onDone), unpackLimits, stopFlag };
    return startJob ([data = std::move (data)] (NoticeHttp& http, Post post) { runDownloadJob (data, http, post); });
}

void NoticeService::runDownloadJob (const PackDownloadJob& job, NoticeHttp& http, const Post& post)
{
    bool ok = false;
    juce::String reason;
    const auto packs = job.folder.getParentDirectory();
    const auto* stop = job.stop.get();

    if (packs.createDirectory().failed())
    {
        reason = "couldn't create " + packs.getFullPathName();
    }
    else
    {
        // The temporary file goes on every path, an exception included.
        const DeletedAtScopeEnd temp { temporaryPartFile (packs, job.folder) };
        // A stop raised during the download counts as a failure even when the file arrived whole.
        if (! http.download (job.pack.url, temp.file, maxPackDownloadBytes) || (stop != nullptr && stop->load()))
        {
            reason = "download failed. Check your connection and try again.";
        }
        else if (const auto digest = sha256OfFile (temp.file, stop); digest.isEmpty() || digest != job.pack.sha256)
        {
            // An empty digest can come from a stop, so the flag is read again to keep a stopped
            // job from being reported as a checksum mismatch.
            reason = (stop != nullptr && stop->load()) ? "download failed. Check your connection and try again."
                                                       : "the download didn't match its checksum, so it was deleted.";
        }
        else
        {
            // A pack downloaded before goes only now that the new file has passed its checksum.
            job.folder.deleteRecursively();
            // Made anew after the delete, so files that only the old pack had do not linger;
            // unpackPackArchive needs the folder to exist.
            job.folder.createDirectory();

            if (startsAsZip (temp.file))
            {
                const auto unpacked = unpackPackArchive (temp.file, job.folder, job.limits, stop);
                ok = unpacked.outcome == PackUnpackResult::unpacked;
                if (unpacked.outcome == PackUnpackResult::noEntries)
                    reason = "couldn't unpack it";
                else if (unpacked.outcome == PackUnpackResult::entryFailed)
                    reason = "couldn't unpack it: " + unpacked.error;
            }
            else
            {
                const auto stored = job.folder.getChildFile (packFileNameForUrl (job.pack.url));
                stored.deleteFile();
                ok = temp.file.copyFileTo (stored);
                if (! ok)
                    reason = "couldn't save it in " + job.folder.getFullPathName();
            }

            // No half-unpacked pack stays behind.
            if (! ok)
                job.folder.deleteRecursively();
        }
    }

    const auto message = ok ? job.pack.name + " is ready in " + job.folder.getFullPathName()
                            : job.pack.name + ": " + reason;
    // Captured by value, since the posted function may run after this job is gone. The temporary
    // file has already been deleted at this point.
    if (job.onDone)
        post ([onDone = job.onDone, ok, message] { onDone (ok, message); });
}

} // namespace pk::notice
