/*
 * Runs one quit attempt, skipping absent steps; without a delayed call it goes on to quit even
 * after closing modals.
 */
#include "standalone/QuitRequest.h"

namespace Plonkwerk
{

void handleQuitRequest (const QuitSteps& steps)
{
    if (steps.saveState)
        steps.saveState();

    const bool someWereOpen = steps.closeModals && steps.closeModals();
    if (someWereOpen && steps.later)
        steps.later (quitRetryDelayMs, steps.askAgain);
    else if (steps.quit)
        steps.quit();
}

} // namespace Plonkwerk
