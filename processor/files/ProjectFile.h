#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

/*  Project files: the processor's state tree (processor/files/SavedState.h) without the editor
    scale and with "savedBy", written as an XML document in JUCE's default text format (an XML
    declaration naming UTF-8, indented elements, CR LF line ends) in a file ending ".plonkwerk".

    A project comes from outside (it may have been shared): it is read into memory, never parsed
    from the file, and only through the untrusted-XML reader, so that no entity, document type or
    other file can be pulled in; its root must be exactly "PlonkwerkState". Nothing here touches
    the processor. */
namespace Plonkwerk::ProjectFile
{

/** Files above this size are refused before anything is read (512 MiB). */
inline constexpr juce::int64 maxBytes = 536870912;

/** "Plonkwerk/Projects" in the user's application-data folder (it need not exist). */
juce::File defaultFolder();

/** A project read into a state tree, or the message that refuses it. */
struct Reading
{
    juce::ValueTree tree; // a "PlonkwerkState" tree; invalid when refused
    juce::String message; // empty when read

    bool ok() const noexcept { return tree.isValid(); }
};

/** Reads a project's bytes; `fileName` names the file in a refusal. The text ends at its first
    zero byte, as a JUCE string does. */
Reading read (const void* bytes, std::size_t numBytes, const juce::String& fileName);

/** Reads a project file: refused as too large above `maxBytes`, without reading it; refused as
    not a project when it is missing, unreadable, not XML or of another root. Reading stops at the
    first zero byte, where the text ends. */
Reading read (const juce::File& file);

/** Writes a project beside the target (a temporary file) and replaces the target with it only
    once it is complete, so that a failure leaves an earlier file as it was; creates the target's
    folder (and those above it). Empty on success, otherwise the message to show. */
juce::String write (const juce::ValueTree& project, const juce::File& target);

} // namespace Plonkwerk::ProjectFile
