#pragma once

// The checks that both export writers make of a target file before they write anything.

#include <juce_core/juce_core.h>

namespace Plonkwerk
{

/** The message for a target path that names no file: "Can't write there: " + the path + " isn't a
    file name" for a path that is not absolute, or whose last component is empty or made only of
    dots and white space ("." and ".." name folders, and a name of dots alone becomes no name at
    all on some systems). Empty for a usable name. */
juce::String exportTargetNameProblem (const juce::String& path);

/** The message for a target whose folder is missing: "Can't write there: " + the folder's full
    path + " doesn't exist". A regular file standing where the folder should be counts as
    missing. Empty when the folder is there. */
juce::String exportFolderProblem (const juce::File& target);

/** "Couldn't replace " + the target's file name + "; is it open somewhere else?" */
juce::String couldNotReplaceMessage (const juce::File& target);

/** Moves the complete temporary file over its target. A folder at the target's name is never
    replaced: JUCE's replace deletes an empty folder standing there to make room. */
bool replaceTargetWithTemporary (const juce::TemporaryFile& temporary);

} // namespace Plonkwerk
