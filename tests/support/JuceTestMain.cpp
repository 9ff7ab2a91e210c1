// GoogleTest's main for test programs that use JUCE's message thread and GUI classes headlessly.
// HOME points at a fresh temporary folder for the whole run, so settings files and the desktop
// helpers that an editor starts write nothing into the user's own home.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::string home = "/tmp/plonkwerk-test-home-XXXXXX";
    const bool haveHome = mkdtemp (home.data()) != nullptr;
    if (haveHome)
        setenv ("HOME", home.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    if (haveHome)
        juce::File (home).deleteRecursively();
    return result;
}
