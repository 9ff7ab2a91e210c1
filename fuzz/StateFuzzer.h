#pragma once

// What the state, project and drop fuzz targets share: the processor's parameters as the restore
// knows them, and a check that ends the run (a finding) when a property of the reader fails.

#include "processor/files/SavedState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pk::fuzz
{

/** The plug-in's parameters and their defaults, as PlonkwerkAudioProcessor declares them. */
inline const std::vector<Plonkwerk::SavedState::ParameterDefault>& stateParameters()
{
    static const std::vector<Plonkwerk::SavedState::ParameterDefault> parameters {
        { "preset", 0.0f },
        { "riser", 0.0f },
        { "laser", 0.0f },
        { "crush", 0.0f },
        { "space", 0.3f },
        { "throw", 0.08f },
        { "bypass", 0.0f },
    };
    return parameters;
}

/** Whether two trees hold the same, as ValueTree::isEquivalentTo, which cannot be used here: JUCE
    compares two empty binary values by handing null pointers to memcmp. */
inline bool sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
        return false;
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        if (! b.hasProperty (name))
            return false;
        const auto& x = a.getProperty (name);
        const auto& y = b.getProperty (name);
        const auto* xBytes = x.getBinaryData();
        const auto* yBytes = y.getBinaryData();
        if ((xBytes == nullptr) != (yBytes == nullptr))
            return false;
        if (xBytes != nullptr)
        {
            if (xBytes->getSize() != yBytes->getSize()
                || (xBytes->getSize() > 0 && std::memcmp (xBytes->getData(), yBytes->getData(), xBytes->getSize()) != 0))
                return false;
        }
        else if (x != y)
        {
            return false;
        }
    }
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! sameTree (a.getChild (i), b.getChild (i)))
            return false;
    return true;
}

inline void require (bool holds, const char* what)
{
    if (! holds)
    {
        std::fprintf (stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

/** Everything a restore reads from a tree, with its own checks on the result. */
inline void readState (const juce::ValueTree& tree)
{
    const auto reading = Plonkwerk::SavedState::read (tree, "PlonkwerkParams", stateParameters());
    if (! reading.has_value())
        return;
    require (reading->inputTrimDb >= -24.0f && reading->inputTrimDb <= 24.0f, "the input trim is out of range");
    require (! reading->editorScale.has_value() || (*reading->editorScale >= 0.4f && *reading->editorScale <= 1.25f),
             "the editor scale is out of range");
    if (reading->parameters.isValid())
        for (const auto& parameter : reading->parameters)
            require (std::isfinite ((double) parameter.getProperty ("value")), "a parameter value is no number");
    if (reading->take.has_value())
    {
        require (reading->take->flac != nullptr && reading->take->flac->getSize() > 0, "a take without bytes");
        require (reading->take->file.isEmpty() || reading->take->file.endsWithIgnoreCase (".wav"), "a take file that is no WAV");
    }
}

} // namespace pk::fuzz
