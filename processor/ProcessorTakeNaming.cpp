// Take naming: a freshly kept take is offered to the editor for a name once its own load has made
// it the vocal, and `renameTake` gives the take that name and moves its WAV file to match.
//
// A take's file path can come from a saved state or project, so it is outside input: only an
// absolute path ending in ".wav" that lies directly in the takes folder is ever moved.

#include "processor/PluginProcessor.h"

#include "processor/PlatformPaths.h"

#include <optional>

namespace
{
// The file a path names when it is absolute and names an existing file (not a folder).
std::optional<juce::File> existingFile (const juce::String& path)
{
    if (path.isEmpty() || ! Plonkwerk::isAbsolutePath (path))
        return std::nullopt;
    juce::File file (path);
    if (! file.existsAsFile())
        return std::nullopt;
    return file;
}
}

bool PlonkwerkAudioProcessor::consumeTakeReadyToName()
{
    return takeReadyToName.exchange (false);
}

void PlonkwerkAudioProcessor::clearTakeNameRequest()
{
    takeNameLoadId.store (0);
    takeReadyToName.store (false);
}

juce::String PlonkwerkAudioProcessor::savedTakeStatus (double seconds, const juce::String& filePath)
{
    return "RECORDED " + juce::String (seconds, 1) + juce::String::fromUTF8 (" s \xe2\x80\x94 saved as ")
        + Plonkwerk::fileNameOf (filePath);
}

void PlonkwerkAudioProcessor::offerTakeForNaming (int loadId)
{
    // Only the take's own load offers it: a later load made it stale, and a restore cleared it.
    int expected = loadId;
    if (loadId == 0 || ! takeNameLoadId.compare_exchange_strong (expected, 0))
        return;
    takeReadyToName.store (true);

    if (vocal == nullptr)
        return;
    if (const auto file = existingFile (vocal->takeFile))
    {
        const juce::ScopedLock sl (recordLock);
        recordStatus = savedTakeStatus (lastTakeSeconds, file->getFullPathName());
    }
}

juce::String PlonkwerkAudioProcessor::renameTake (const juce::String& newName)
{
    const auto current = vocal; // replaced only on this thread
    if (current == nullptr || current->takeId.isEmpty())
        return "There is no recording to name";

    const auto name = newName.trim();
    const auto fileName = juce::File::createLegalFileName (name).trim();
    if (fileName.isEmpty())
        return "Type a name for the recording";

    // The renamed take is made before anything on disk changes, so that a failure leaves the
    // file and the vocal as they were.
    std::shared_ptr<Plonkwerk::VocalData> renamed;
    try
    {
        renamed = std::make_shared<Plonkwerk::VocalData> (*current);
    }
    catch (...)
    {
        return "Couldn't name the recording: " + Plonkwerk::describeException (std::current_exception());
    }

    auto path = current->takeFile;
    const auto file = existingFile (path);
    if (file.has_value() && path.endsWith (".wav") && file->getParentDirectory() == folderForTakes())
    {
        // File names compare as this platform compares them: on Linux letter case counts.
        const auto target = file->getSiblingFile (fileName + ".wav");
        if (target != *file)
        {
            if (target.exists())
                return "A vocal called " + target.getFileName() + " is already there";
            if (! file->moveFileTo (target))
                return "Couldn't rename " + file->getFileName();
        }
        {
            const juce::ScopedLock sl (recordLock);
            recordStatus = savedTakeStatus (lastTakeSeconds, target.getFullPathName());
        }
        path = target.getFullPathName();
    }

    // The take id stays, so the vocal's reference does too and the document keeps its trims and
    // blocks. Its load is not offered for naming again.
    renamed->takeName = name;
    renamed->takeFile = path;
    startTakeLoad ([renamed] { return Plonkwerk::LoadResult { renamed, {} }; });
    return {};
}
