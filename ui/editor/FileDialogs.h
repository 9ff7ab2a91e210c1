#pragma once

#include "processor/ProcessorTypes.h"
#include "ui/editor/EditorPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

// The project and export file dialogs: what they show and where they start, and how a chosen
// name becomes the file written.

inline constexpr const char* projectExtension = ".plonkwerk";
inline constexpr const char* defaultProjectName = "Plonkwerk project";

/** The vocal's name in proposed file names: a recorded take's name (its take id is set), else the
    vocal's file name without its extension (cut at the last "." when it is not the first
    character). */
juce::String vocalBaseName (const VocalData& vocal);

/** SAVE PROJECT proposes `folder` / (the vocal's name, or "Plonkwerk project") + ".plonkwerk" in
    save mode with the overwrite warning; OPEN PROJECT opens `folder` for one file. */
FileChooserSpec projectDialogSpec (bool save, const juce::File& folder, const VocalData* vocal);

/** The export's proposed name: the vocal's name, " - ", the preset's name ("Drop" for none, a
    preset index below 0) and the extension (given a leading "." when it has none); empty without
    a vocal. */
juce::String exportDefaultName (const VocalData* vocal, int presetIndex, const juce::String& extension);

/** Where the export dialog opens: the last export's folder while it exists, else the Music folder
    for a recorded take, else the vocal's own folder. */
juce::File exportStartFolder (const VocalData& vocal, const juce::File& lastExportFolder);

/** The export dialog proposing `folder` / `name`: "Export the drop as MP3" with "*.mp3" for
    exactly ".mp3", else "Export the drop as WAV" with "*.wav"; save mode with the overwrite
    warning. */
FileChooserSpec exportDialogSpec (const juce::String& extension, const juce::File& folder, const juce::String& name);

/** The file written for a chosen one: its extension replaced by (or given) `extension`. */
juce::File fileWithExtension (const juce::File& chosen, const juce::String& extension);

/** Whether writing `target` for the chosen file needs its own question: the extension made it
    another file, and that one exists (the dialog's warning asked only about the chosen one). */
bool needsReplaceQuestion (const juce::File& chosen, const juce::File& target);

/** The question before writing over `target`. */
QuestionSpec replaceQuestion (const juce::File& target);

} // namespace Plonkwerk::UI
