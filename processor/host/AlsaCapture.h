#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Plonkwerk
{

// The name of the machine's default recording device, read from ALSA: the friendly name of the
// first sound card, from ALSA's default card on, that has a capture device. The choice is a pure
// function over what the walk over ALSA's cards found, so that it can be tested without cards.

/** One sound card as the walk found it. */
struct AlsaCard
{
    int number = -1;   // ALSA's card number
    juce::String name; // the card's friendly name, as ALSA gives it
    bool hasCapture = false;
};

/** The name of the card to record from: the default card when it can capture, else the first
    card after it that can, then the ones before it (all in card order); a card without a name
    is passed over. Empty when no card fits. defaultCard is ALSA's card number, or -1 when the
    default is unknown (the cards are then taken in their order). */
juce::String chooseCaptureCardName (const std::vector<AlsaCard>& cards, int defaultCard);

/** Every card ALSA knows, in card order, with its name and whether it has a capture device;
    empty when there is none or ALSA cannot be asked. */
std::vector<AlsaCard> listAlsaCards();

/** ALSA's default card number from its configuration ("defaults.pcm.card"), or -1. */
int alsaDefaultCardNumber();

/** The name of the default capture device: chooseCaptureCardName over listAlsaCards; empty when
    there is none or anything fails. Message thread (it opens each card's control device). */
juce::String defaultCaptureDeviceName();

} // namespace Plonkwerk
