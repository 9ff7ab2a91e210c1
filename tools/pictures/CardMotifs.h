#pragma once

// The motifs of the ten preset cards: what each preset does, drawn on the card's right. `card`
// is the part of the picture that the page shows, `stage` the motif's place in it (right of the
// title); a motif may reach behind the title, which is drawn over it.

#include "tools/pictures/ArtKit.h"

namespace Plonkwerk::Pictures::motifs
{

using Motif = void (*) (Graphics& g, Rect card, Rect stage, juce::Random& random);

void studioMicrophone (Graphics& g, Rect card, Rect stage, juce::Random& random); // Name Drop Classic
void twinRockets (Graphics& g, Rect card, Rect stage, juce::Random& random);      // Hype Booster
void risingSweep (Graphics& g, Rect card, Rect stage, juce::Random& random);      // Riser Drop
void saucerLaser (Graphics& g, Rect card, Rect stage, juce::Random& random);      // Laser Alien
void brakingReels (Graphics& g, Rect card, Rect stage, juce::Random& random);     // Tape Stop Brake
void reversedSwell (Graphics& g, Rect card, Rect stage, juce::Random& random);    // Reverse Swell
void choppedWord (Graphics& g, Rect card, Rect stage, juce::Random& random);      // Stutter Chopper
void impactStar (Graphics& g, Rect card, Rect stage, juce::Random& random);       // Impact Boom
void telephone (Graphics& g, Rect card, Rect stage, juce::Random& random);        // Telephone Lo-Fi
void radioMast (Graphics& g, Rect card, Rect stage, juce::Random& random);        // Radio Announcer

} // namespace Plonkwerk::Pictures::motifs
