/*
 * Decides what the project and export dialogs propose and what happens to the name chosen in them.
 * The spec functions describe a dialog without opening it. For an export, exportStartFolder and
 * exportDefaultName supply the folder and name that exportDialogSpec combines. The chosen file
 * then goes through fileWithExtension, and needsReplaceQuestion tells whether replaceQuestion has
 * to be put to the user.
 */
#include "ui/editor/FileDialogs.h"

#include "document/PresetTable.h"
#include "processor/PlatformPaths.h"

namespace Plonkwerk::UI
{
namespace
{
/** A proposed name as one file name: a take's name may hold a "/", which would make the
    dialog start in another folder. */
juce::String asOneFileName (const juce::String& name)
{
    return name.replaceCharacter ('/', '-');
}

constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
    | juce::FileBrowserComponent::warnAboutOverwriting;
}

juce::String vocalBaseName (const VocalData& vocal)
{
    if (vocal.takeId.isNotEmpty())
        return vocal.takeName;

    const auto name = Plonkwerk::fileNameOf (vocal.source.getFullPathName());
    const int dot = name.lastIndexOfChar ('.');
    // "lead.v2.wav" gives "lead.v2". A name without a dot (-1) or with its last dot in front (0),
    // such as ".wav", is kept whole, so the result isn't cut to nothing.
    return dot > 0 ? name.substring (0, dot) : name;
}

FileChooserSpec projectDialogSpec (bool save, const juce::File& folder, const VocalData* vocal)
{
    FileChooserSpec spec;
    spec.patterns = juce::String ("*") + projectExtension;
    if (save)
    {
        auto base = vocal != nullptr ? vocalBaseName (*vocal) : juce::String();
        // Covers both no vocal and a take with an empty name, which would otherwise propose a bare
        // ".plonkwerk".
        if (base.isEmpty())
            base = defaultProjectName;
        spec.title = "Save the Plonkwerk project";
        spec.start = folder.getChildFile (asOneFileName (base + projectExtension));
        spec.flags = saveFlags;
    }
    else
    {
        spec.title = "Open a Plonkwerk project";
        spec.start = folder;
        spec.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    }
    return spec;
}

juce::String exportDefaultName (const VocalData* vocal, int presetIndex, const juce::String& extension)
{
    if (vocal == nullptr)
        return {};

    // Negative indexes are handled by "Drop", so only the upper end needs limiting before the
    // table is read.
    const juce::String namePart = presetIndex < 0 ? juce::String ("Drop")
                                                  : juce::String::fromUTF8 (pk::drop::presetRow (juce::jmin (presetIndex, pk::drop::numPresets - 1)).name);
    const auto dottedExtension = extension.startsWithChar ('.') ? extension : "." + extension;
    return vocalBaseName (*vocal) + " - " + namePart + dottedExtension;
}

juce::File exportStartFolder (const VocalData& vocal, const juce::File& lastExportFolder)
{
    // A remembered folder may have been deleted or unmounted since, so it has to exist now.
    if (lastExportFolder.getFullPathName().isNotEmpty() && lastExportFolder.isDirectory())
        return lastExportFolder;
    if (vocal.takeId.isNotEmpty() || vocal.source.getFullPathName().isEmpty())
        return Plonkwerk::musicFolder();
    return vocal.source.getParentDirectory();
}

FileChooserSpec exportDialogSpec (const juce::String& extension, const juce::File& folder, const juce::String& name)
{
    FileChooserSpec spec;
    const bool mp3 = extension == ".mp3";
    spec.title = mp3 ? "Export the drop as MP3" : "Export the drop as WAV";
    spec.patterns = mp3 ? "*.mp3" : "*.wav";
    spec.start = folder.getChildFile (asOneFileName (name));
    spec.flags = saveFlags;
    return spec;
}

juce::File fileWithExtension (const juce::File& chosen, const juce::String& extension)
{
    // JUCE replaces everything from the last dot: "mix.v2" with ".wav" becomes "mix.wav", a file
    // the dialog never asked about.
    return chosen.withFileExtension (extension);
}

bool needsReplaceQuestion (const juce::File& chosen, const juce::File& target)
{
    // If "drop" was chosen and "drop.wav" exists, the user is asked; if "drop.wav" itself was
    // chosen, the dialog's own warning has already covered it.
    return target != chosen && target.exists();
}

QuestionSpec replaceQuestion (const juce::File& target)
{
    QuestionSpec spec;
    const auto name = Plonkwerk::fileNameOf (target.getFullPathName());
    spec.title = "Replace " + name + "?";
    spec.message = name + " already exists in " + target.getParentDirectory().getFullPathName()
        + ". Do you want to replace it?";
    return spec;
}

} // namespace Plonkwerk::UI
