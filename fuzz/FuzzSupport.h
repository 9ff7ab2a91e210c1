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
    explicit AbortOnJuceAssertion (juce::StringArray placesToTolerate) : tolerated (std::move (placesToTolerate)) {}

    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (! message.startsWith ("JUCE Assertion failure"))
            return;
        for (const auto& place : tolerated)
            if (message.contains (place))
                return;
        std::abort();
    }

private:
    const juce::StringArray tolerated;
};

/** Makes every JUCE assertion end the run, except those at the places given ("file.cpp:line"),
    each of which a target must justify: an assertion that only guards a debugging aid, where the
    release behaviour is safe. */
inline void abortOnJuceAssertions (std::initializer_list<const char*> placesToTolerate = {})
{
    // Never destroyed: JUCE's own statics may still log while the program exits.
    static auto* logger = new AbortOnJuceAssertion (juce::StringArray (placesToTolerate.begin(), (int) placesToTolerate.size()));
    juce::Logger::setCurrentLogger (logger);
}

} // namespace pk::fuzz
