#pragma once

// Shared by the fuzz targets: JUCE's assertions (logged in the fuzz build) end the run, so that
// libFuzzer reports the input that tripped one as a crash.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace pk::fuzz
{

class AbortOnJuceAssertion final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (message.startsWith ("JUCE Assertion failure"))
            std::abort();
    }
};

inline void abortOnJuceAssertions()
{
    // Never destroyed: JUCE's own statics may still log while the program exits.
    static auto* logger = new AbortOnJuceAssertion();
    juce::Logger::setCurrentLogger (logger);
}

} // namespace pk::fuzz
