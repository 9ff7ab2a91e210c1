#pragma once

#include "document/DropRecords.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

/*  The processor's saved state as a value tree: the "PlonkwerkState" root (version 2) with the
    input switch, loop, input trim, the vocal reference and the editor scale as properties, and
    the parameter tree, the "Drop" tree and, for a recorded take, the "Take" child (its FLAC
    bytes in "flac") as children. A project file is the same tree without the editor scale.

    The reader here turns such a tree, which comes from a host or a file and so from outside,
    into checked values: every number is finite and in range, every parameter value is a finite
    number, the document is read and sanitised, and a take's file is only ever an absolute path
    to a ".wav" file. It touches no processor state, so it runs on any thread. */
namespace Plonkwerk::SavedState
{

inline constexpr int version = 2;

/** The type of the root, matched exactly (JUCE's tag checks ignore letter case). */
inline constexpr const char* rootType = "PlonkwerkState";
inline constexpr const char* takeType = "Take";
inline constexpr const char* takePrefix = "take:";

namespace ids
{
inline const juce::Identifier stateVersion { "stateVersion" };
inline const juce::Identifier inputOn { "inputOn" };
inline const juce::Identifier loop { "loop" };
inline const juce::Identifier inputTrimDb { "inputTrimDb" };
inline const juce::Identifier vocalPath { "vocalPath" };
inline const juce::Identifier editorScale { "editorScale" };
inline const juce::Identifier savedBy { "savedBy" };
inline const juce::Identifier takeId { "id" };
inline const juce::Identifier takeName { "name" };
inline const juce::Identifier takeFile { "file" };
inline const juce::Identifier flac { "flac" };
} // namespace ids

inline constexpr float minInputTrimDb = -24.0f, maxInputTrimDb = 24.0f;
inline constexpr double minEditorScale = 0.4, maxEditorScale = 1.25;

/** A plug-in parameter as the restore knows it: its id and its default (not normalised). */
struct ParameterDefault
{
    juce::String id;
    float defaultValue = 0.0f;
};

/** The take a "take:" vocal path names, as the restore found it. */
struct SavedTake
{
    juce::ValueTree child;                         // a copy of the "Take" child, written back as it is
    juce::String id;                               // the text after "take:"
    juce::String name;                             // its "name" text, possibly empty
    juce::String file;                             // its "file", only as an absolute path to a ".wav" file
    std::shared_ptr<const juce::MemoryBlock> flac; // its FLAC bytes, at least one
};

/** What a restore takes from a "PlonkwerkState" tree, every value checked. */
struct Reading
{
    bool inputOn = true;
    bool loop = false;
    float inputTrimDb = 0.0f;

    /** The parameter tree for juce::AudioProcessorValueTreeState::replaceState: one "PARAM" child
        per known parameter that the saved tree names (the last one wins, as in JUCE), its value a
        finite number (the parameter's default for one that is not). Invalid when the saved tree
        holds no parameter tree. */
    juce::ValueTree parameters;
    int treatmentSlot = 0;

    /** The document of the "Drop" child, sanitised, its recipe index within -1..9; without a
        "Drop" child the processor builds one from the current preset and `rootVocalPath`. */
    std::optional<pk::drop::DropDocument> document;
    juce::String rootVocalPath; // the root's "vocalPath" text, empty when missing

    /** "editorScale", only when within 0.4..1.25. */
    std::optional<float> editorScale;

    /** The vocal to load: the root's "vocalPath", else the document's. */
    juce::String vocalPath;

    /** For a "take:" vocal path: the take when the first child with that "id" is a "Take" with
        FLAC bytes; otherwise `takeMissing` is set. */
    std::optional<SavedTake> take;
    bool takeMissing = false;
};

/** Reads a state tree; nothing when the tree is not exactly of the type "PlonkwerkState".
    `parameterTreeType` is the type of the processor's parameter tree ("PlonkwerkParams"). */
std::optional<Reading> read (const juce::ValueTree& root, const juce::Identifier& parameterTreeType,
                             const std::vector<ParameterDefault>& parameterDefaults);

/** A "take:" vocal path's take id, or nothing for any other path. */
std::optional<juce::String> takeIdOf (const juce::String& vocalPath);

/** A bool the way JUCE reads one from a value: a text is true when its leading integer is not 0
    or when, trimmed, it is "true" or "yes" in any letter case; missing gives the default. */
bool readBool (const juce::ValueTree& tree, const juce::Identifier& property, bool defaultValue);

} // namespace Plonkwerk::SavedState
