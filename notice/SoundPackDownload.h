#pragma once

#include "NoticeTypes.h"
#include "PackArchive.h"

#include <atomic>
#include <functional>
#include <memory>

namespace pk::notice
{

/** The largest sound-pack file a download accepts: 500 MiB. */
inline constexpr juce::int64 maxPackDownloadBytes = 524288000;

/** A pack name made a folder name: JUCE's legal file name, trimmed, without trailing dots;
    "Sound pack" when nothing but dots and white space is left. */
juce::String packFolderName (const juce::String& packName);

/** The name a pack that is not a ZIP archive is stored under: the last segment of the URL's path
    (without its query or fragment), made a legal file name; "pack" when that is empty or only
    dots and white space (which would name the pack folder or the packs folder itself). */
juce::String packFileNameForUrl (const juce::String& url);

/** The first file in `folder` named "download.part", "download2.part", "download3.part" and so on
    that does not exist and is not `avoid`. */
juce::File temporaryPartFile (const juce::File& folder, const juce::File& avoid);

/** The SHA-256 of the file's whole content in 64 small hexadecimal digits, read from disk in
    blocks; empty when the file cannot be read or `stop` is raised on the way. */
juce::String sha256OfFile (const juce::File& file, const std::atomic<bool>* stop = nullptr);

/** What a sound-pack download works on, copied when the job is made. */
struct PackDownloadJob
{
    SoundPack pack;
    juce::File folder; // the pack's own folder; its parent is the packs folder
    std::function<void (bool ok, juce::String message)> onDone;
    PackUnpackLimits limits;
    std::shared_ptr<const std::atomic<bool>> stop; // raised when the service is destroyed
};

} // namespace pk::notice
