#pragma once

#include "document/DropRecords.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace pk::drop
{

/** The saved form of a drop document: a "Drop" tree (version 2) holding one "Treatment" child,
    which holds one "Effect" per Zorp followed by one "Sound" per Blort.

    The writer stores ints, bools and strings as those var types, and every double (a float field
    widened) as the shortest text that reads back as exactly that double, since JUCE's own text
    form of a double keeps only 16 significant digits; XML keeps those texts as they are, so a
    saved document reads back equal to itself. A non-finite double is never put into the tree:
    it is written as 0.

    The reader never fails or throws. Every value is checked: a missing, damaged or out-of-range
    number takes the field's default, an unrecognised enumeration text its fallback, a block of an
    unknown kind is dropped, and the Treatment is sanitised at the end. Reading stops once 8 Zorps
    and 8 Blorts have been taken, so a hostile tree costs bounded work. */

/** The tree of a document. Does not sanitise. */
juce::ValueTree writeDrop (const DropDocument& document);

/** One Zorp as an "Effect" tree: every property except "sound" when the target is not a Blort. */
juce::ValueTree writeEffect (const EffectBlock& block);

/** One Blort as a "Sound" tree, with every property. */
juce::ValueTree writeSound (const SoundBlock& block);

/** The document held in a "Drop" tree. `slot` picks among several "Treatment" children by their
    "slot" property (each defaults to its own index); without a match the first one is read. A tree
    that is invalid or of another type gives a new document. */
DropDocument readDrop (const juce::ValueTree& tree, int slot) noexcept;

/** A new document for a preset: the given vocal reference, trims 0 and the preset's recipe. */
DropDocument dropFromRecipe (int presetIndex, const juce::String& vocalReference);

/** The property name of a Zorp parameter: "p_" followed by its catalogue id. */
juce::Identifier paramIdentifier (const char* parameterId);

/** The number rule: an int, 64-bit int or double value, or a text made only of "0123456789+-.eE"
    (trimmed, at most 64 characters); taken only when finite and within lo..hi, else the default. */
double readDouble (const juce::ValueTree& tree, const juce::Identifier& property,
                   double defaultValue, double minValue, double maxValue);

/** The bool rule: a text is true when its leading integer (read like C's atoi) is not 0 or when it
    is "true" in any case; any other value converts as a var does; missing gives the default. */
bool readBool (const juce::ValueTree& tree, const juce::Identifier& property, bool defaultValue);

} // namespace pk::drop
