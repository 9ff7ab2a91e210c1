/*
 * Ties the settings, the holder and the audio opening together by passing each step of the run to
 * the part that handles it.
 */
#include "standalone/StandaloneSession.h"

#include "standalone/JuceStandaloneWrapper.h"
#include "standalone/StandaloneHolder.h"

namespace Plonkwerk
{

// Members are built in declaration order, so opening, which is given the other three, has to stay
// last.
StandaloneSession::StandaloneSession (juce::PropertySet& settings, StandalonePartsFinder findParts)
    : guard (settings), savedSetup (settings), notices (findParts), opening (guard, savedSetup, notices, findParts)
{
}

void StandaloneSession::prepareSettingsForHolder() { savedSetup.keepAndReduce(); }

void StandaloneSession::adoptHolder (juce::StandalonePluginHolder& holder)
{
    savedSetup.writeBackSavedAudioSetup();
    switchOffFeedbackMuting (holder);
}

void StandaloneSession::startAudio (const DelayedCall& later) { opening.startSoon (later); }

} // namespace Plonkwerk
