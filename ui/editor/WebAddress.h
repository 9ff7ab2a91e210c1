#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Plonkwerk
{

/** Opens a web address in the desktop's browser: the program "xdg-open", found on PATH, is
    started with the address as its one and only argument. No shell ever reads the address, so
    nothing in it ("$(...)", backticks, ";", "|", quotes) can run a command. Returns false when the
    opener could not be started. The address is passed on unchanged; callers decide which
    addresses may be opened. Any thread. */
bool openWebAddress (const juce::String& address);

/** Replaces what `openWebAddress` does for the whole process (tests record the calls); an empty
    function puts the desktop's opener back. */
void setWebAddressOpener (std::function<bool (const juce::String&)> opener);

/** Starts a program found on PATH with the arguments, each handed over as it is (no shell), with
    standard input from /dev/null and no other inherited file of this process; it is reaped in
    the background. Returns false when it could not be started. */
bool startProgramWithoutShell (const juce::String& program, const juce::StringArray& arguments);

} // namespace Plonkwerk
