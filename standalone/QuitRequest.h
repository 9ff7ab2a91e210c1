#pragma once

#include "standalone/StandaloneParts.h"

#include <functional>

namespace Plonkwerk
{

/** What a quit request of the desktop program does, step by step, so that it can be driven
    without a running application. */
struct QuitSteps
{
    std::function<void()> saveState;   // the holder stores the processor's state ("filterState")
    std::function<bool()> closeModals; // every modal component leaves; true when any was open
    std::function<void()> askAgain;    // the running application's quit request, made again
    std::function<void()> quit;        // ends the message loop
    DelayedCall later;
};

inline constexpr int quitRetryDelayMs = 100;

/** Saves the state and closes every modal component (an open dialog, a menu); quits when none was
    open, otherwise asks again 100 ms later, and so on until none is left. */
void handleQuitRequest (const QuitSteps& steps);

} // namespace Plonkwerk
