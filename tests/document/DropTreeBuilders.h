// Small builders of "Drop" trees shared by the reader and writer tests.

#pragma once

#include "document/DropTree.h"

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace droptreetest
{
using pk::drop::DropDocument;
using pk::drop::readDrop;

// NaN is unequal to everything, itself included, so a result that may be NaN needs std::isnan and
// not ==.
inline constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infValue = std::numeric_limits<double>::infinity();

inline const juce::Identifier propX { "x" };

// Builds one tree node. Properties are set in the order given, with no undo manager. A ValueTree
// is a handle to shared data, so the children are attached, not copied, and must not already
// belong to another tree.
inline juce::ValueTree node (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties = {},
                             std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree tree { juce::Identifier (type) };
    for (const auto& [name, value] : properties)
        tree.setProperty (juce::Identifier (name), value, nullptr);
    for (const auto& child : children)
        tree.appendChild (child, nullptr);
    return tree;
}

// Wraps the children in a "Treatment", which becomes child 0 of the "Drop".
inline juce::ValueTree dropOf (std::initializer_list<juce::ValueTree> treatmentChildren,
                               std::initializer_list<std::pair<const char*, juce::var>> treatmentProperties = {},
                               std::initializer_list<std::pair<const char*, juce::var>> dropProperties = {})
{
    juce::ValueTree treatment = node ("Treatment", treatmentProperties);
    for (const auto& child : treatmentChildren)
        treatment.appendChild (child, nullptr);
    auto drop = node ("Drop", dropProperties);
    drop.appendChild (treatment, nullptr);
    return drop;
}

// Going through text turns numbers into strings, so the reader meets them as it would in a saved
// file.
inline DropDocument throughXml (const juce::ValueTree& tree, int slot = 0)
{
    return readDrop (juce::ValueTree::fromXml (tree.toXmlString()), slot);
}

inline std::vector<std::string> propertyNames (const juce::ValueTree& tree)
{
    std::vector<std::string> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.push_back (tree.getPropertyName (i).toString().toStdString());
    return names;
}

// MemoryBlock copies the bytes, so the local array may go away.
inline juce::var binaryVar()
{
    const char bytes[] = { 1, 2, 3 };
    return juce::var (juce::MemoryBlock (bytes, sizeof (bytes)));
}

inline juce::var arrayVar()
{
    juce::Array<juce::var> items { juce::var (1), juce::var ("2") };
    return juce::var (items);
}

// The var shares ownership by reference count and deletes the object with its last reference.
inline juce::var objectVar()
{
    return juce::var (new juce::DynamicObject());
}

// Holds non-ASCII letters and characters that XML must escape; fromUTF8 is needed because of the
// former.
inline const juce::String utf8Path = juce::String::fromUTF8 ("Vocals/Gr\xc3\xbc\xc3\x9f \"take\" <1> & more.wav");
} // namespace droptreetest
