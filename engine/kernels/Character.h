#pragma once

// The character and modulation kernels in one include: the resonant filter, ring modulator,
// frequency shifter, metal comb, crusher, the two wideners and the pitch shifter.

#include "kernels/CharacterKernels.h"
#include "kernels/PitchShifter.h"
#include "kernels/ResonantFilter.h"
#include "kernels/StereoWideners.h"
