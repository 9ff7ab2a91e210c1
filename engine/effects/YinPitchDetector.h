#pragma once

// Pitch tracking for the hard-tune effect: the YIN method (cumulative mean normalised
// difference, threshold 0.15) run on a low-passed, decimated copy of the input, and the
// choice of the nearest note of a key and scale.

#include "kernels/Filters.h"

#include <vector>

namespace pk::drop
{

class YinPitchDetector
{
public:
    /** Sizes and clears everything for a sample rate. */
    void init (double sampleRate);

    /** Takes one input sample; every hop samples it runs `detect`. Returns the latest pitch
        in Hz, 0 when there is none. */
    float push (float x) noexcept;

    /** Looks for the pitch in the ring; returns it in Hz, or 0, and keeps it as the latest. */
    float detect() noexcept;

    float getLastPitch() const noexcept { return lastPitch; }

    int getDecimation() const noexcept { return decimation; }
    double getRate() const noexcept { return rate; }
    int getWindow() const noexcept { return window; }
    int getMinLag() const noexcept { return minLag; }
    int getMaxLag() const noexcept { return maxLag; }
    int getRingLength() const noexcept { return ringLength; }
    int getHop() const noexcept { return hop; }

private:
    int decimation = 1;
    double rate = 44100.0;
    int window = 0, minLag = 2, maxLag = 2, ringLength = 0, hop = 1;

    std::vector<float> ring, frame, difference;
    std::vector<double> frameWide; // the frame in double precision, for the difference sums
    StateVariableFilter lowPass1, lowPass2;

    int writeIndex = 0, filled = 0, decimationCounter = 0, hopCounter = 0;
    float lastPitch = 0.0f;
};

/** Scale numbers of the hard-tune's "scale" parameter. */
enum HardTuneScale
{
    scaleChromatic = 0,
    scaleMajor = 1,
    scaleMinor = 2
};

/** The note of the key (0 = C .. 11 = B) and scale nearest to a fractional MIDI note
    number; of two equally near notes, the lower. */
int nearestAllowedNote (double note, int key, int scale) noexcept;

} // namespace pk::drop
