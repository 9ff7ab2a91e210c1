#include "effects/YinPitchDetector.h"

#include "effects/EffectRules.h"
#include "kernels/FloatLanes.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{
namespace
{

constexpr double yinThreshold = 0.15;

/** trunc(x) of a non-negative count, kept inside an int (and a NaN at 0). */
int truncCount (double x) noexcept
{
    return (int) fxrules::bounded (x, 0.0, 1.0e9);
}

} // namespace

void YinPitchDetector::init (double sampleRate)
{
    decimation = std::max (1, (int) std::lround (fxrules::bounded (sampleRate / 12000.0, 0.0, 1.0e6)));
    rate = sampleRate / (double) decimation;

    window = truncCount (0.025 * rate);
    minLag = std::max (2, truncCount (rate / 900.0));
    maxLag = truncCount (rate / 70.0);
    // The scan needs lags minLag - 1 .. maxLag; a rate too low for that leaves the detector
    // with nothing to scan rather than reading outside its arrays.
    maxLag = std::max (maxLag, minLag);

    ringLength = maxLag + window + 2;
    ring.assign ((size_t) ringLength, 0.0f);
    frame.assign ((size_t) ringLength, 0.0f);
    frameWide.assign ((size_t) ringLength, 0.0);
    difference.assign ((size_t) maxLag + 2, 0.0f);

    const float cutoff = (float) std::min (3000.0, 0.4 * rate);
    for (auto* filter : { &lowPass1, &lowPass2 })
    {
        filter->init (sampleRate);
        filter->setup (cutoff, 0.707f);
    }

    hop = std::max (1, truncCount (0.005 * sampleRate));

    writeIndex = 0;
    filled = 0;
    decimationCounter = 0;
    hopCounter = 0;
    lastPitch = 0.0f;
}

float YinPitchDetector::push (float x) noexcept
{
    const float filtered = lowPass2.tickLow (lowPass1.tickLow (x));

    if (++decimationCounter >= decimation)
    {
        decimationCounter = 0;
        ring[(size_t) writeIndex] = filtered;
        writeIndex = (writeIndex + 1) % ringLength;
        filled = std::min (filled + 1, ringLength);
    }

    if (++hopCounter >= hop)
    {
        hopCounter = 0;
        detect();
    }

    return lastPitch;
}

float YinPitchDetector::detect() noexcept
{
    lastPitch = 0.0f;

    if (filled < ringLength)
        return lastPitch;

    double sumSquares = 0.0;
    for (int i = 0; i < ringLength; ++i)
    {
        const float v = ring[(size_t) ((writeIndex + i) % ringLength)];
        frame[(size_t) i] = v;
        frameWide[(size_t) i] = v;
        sumSquares += (double) v * (double) v;
    }

    if (sumSquares / (double) ringLength < 1e-6)
        return lastPitch;

    // The squared differences of eight neighbouring lags are summed side by side, two lags to
    // an SSE register: each lag's sum still runs over j in order, in double precision, so the
    // result is the same as one lag at a time, while the independent chains keep the adders busy.
    const float* f = frame.data();
    const double* w = frameWide.data();
    difference[0] = 1.0f;
    double running = 0.0;
    int lag = 1;
    for (; lag + 7 <= maxLag; lag += 8)
    {
        Double2 d01 {}, d23 {}, d45 {}, d67 {};
        const double* g = w + lag;
        for (int j = 0; j < window; ++j)
        {
            const double xj = w[j];
            const Double2 x { xj, xj };
            const Double2 e01 = x - loadDouble2 (g + j);
            const Double2 e23 = x - loadDouble2 (g + j + 2);
            const Double2 e45 = x - loadDouble2 (g + j + 4);
            const Double2 e67 = x - loadDouble2 (g + j + 6);
            d01 += e01 * e01;
            d23 += e23 * e23;
            d45 += e45 * e45;
            d67 += e67 * e67;
        }
        const double d[8] = { d01[0], d01[1], d23[0], d23[1], d45[0], d45[1], d67[0], d67[1] };
        for (int k = 0; k < 8; ++k)
        {
            running += d[k];
            difference[(size_t) (lag + k)] = running > 0.0 ? (float) ((double) (lag + k) * d[k] / running) : 1.0f;
        }
    }
    for (; lag <= maxLag; ++lag)
    {
        double d = 0.0;
        for (int j = 0; j < window; ++j)
        {
            const double e = (double) f[j] - (double) f[j + lag];
            d += e * e;
        }
        running += d;
        difference[(size_t) lag] = running > 0.0 ? (float) ((double) lag * d / running) : 1.0f;
    }

    lag = minLag;
    while (lag < maxLag && ! (difference[(size_t) lag] < yinThreshold))
        ++lag;

    if (lag >= maxLag)
        return lastPitch;

    while (lag + 1 < maxLag && difference[(size_t) lag + 1] < difference[(size_t) lag])
        ++lag;

    const double a = difference[(size_t) lag - 1];
    const double b = difference[(size_t) lag];
    const double c = difference[(size_t) lag + 1];
    const double denominator = a - 2.0 * b + c;
    const double shift = std::abs (denominator) > 1e-9 ? fxrules::bounded ((a - c) * 0.5 / denominator, -0.5, 0.5)
                                                       : 0.0;

    lastPitch = (float) (rate / ((double) lag + shift));
    return lastPitch;
}

int nearestAllowedNote (double note, int key, int scale) noexcept
{
    static constexpr bool allowed[3][12] = {
        { true, true, true, true, true, true, true, true, true, true, true, true },      // chromatic
        { true, false, true, false, true, true, false, true, false, true, false, true }, // major
        { true, false, true, true, false, true, false, true, true, false, true, false }, // minor
    };
    const auto& degrees = allowed[std::clamp (scale, 0, 2)];

    // Notes far outside any audible range are kept inside an int before rounding.
    const int e = (int) std::round (fxrules::bounded (note, -1.0e6, 1.0e6));

    int best = e;
    double bestDistance = -1.0;
    for (int candidate = e - 6; candidate <= e + 6; ++candidate)
    {
        int degree = (candidate - key) % 12;
        if (degree < 0)
            degree += 12;
        if (! degrees[degree])
            continue;

        const double distance = std::abs ((double) candidate - note);
        if (bestDistance < 0.0 || distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace pk::drop
