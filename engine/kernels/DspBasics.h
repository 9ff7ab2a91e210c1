#pragma once

// The smallest shared pieces of the drop engine's audio code: number conversions, the one
// sample sanitising rule, the xorshift noise generator, one-pole smoothing and the
// power-of-two ring delay line. Everything here is header-only and real-time safe except
// DelayLine::prepare, which allocates.

#include <cmath>
#include <cstdint>
#include <vector>

namespace pk::drop
{

/** The one audio sanitising rule: a non-finite sample, or one whose magnitude reaches 16,
    becomes 0; any other sample is kept as it is. */
inline float sanitiseSample (float x) noexcept
{
    // A NaN fails the comparison, an infinity is not below 16.
    return std::abs (x) < 16.0f ? x : 0.0f;
}

/** x clamped to 0..1; a NaN gives 0. */
inline float clampUnit (float x) noexcept
{
    if (! (x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

/** 10^(0.05·dB). */
inline float dbToGain (float dB) noexcept
{
    return std::pow (10.0f, 0.05f * dB);
}

/** 20·log10(max(g, 1e-7)): -140 dB for silence. A NaN gain takes the floor as well. */
inline float gainToDb (float g) noexcept
{
    return 20.0f * std::log10 (g > 1.0e-7f ? g : 1.0e-7f);
}

/** std::round (halves away from zero) without the library call: the same float for every
    input, signed zeros, infinities and NaN included. */
inline float roundHalfAway (float x) noexcept
{
    if (! (std::abs (x) < 8388608.0f)) // 2^23: from here on every float is whole (or NaN, or infinite)
        return x;
    float whole = static_cast<float> (static_cast<int> (x)); // towards zero, exact below 2^23
    if (std::abs (x - whole) >= 0.5f)                        // the fraction, exact
        whole += x > 0.0f ? 1.0f : -1.0f;
    return std::copysign (whole, x);
}

/** a + (b - a)·t. */
inline float lerp (float a, float b, float t) noexcept
{
    return a + (b - a) * t;
}

/** Per-sample coefficient of a one-pole follower with a time constant of `ms` milliseconds:
    1 - exp(-1 / max(1, ms·0.001·sr)). A time under one sample gives an instant follower. */
inline float onePoleCoefficient (float ms, double sampleRate) noexcept
{
    const float samples = ms * 0.001f * static_cast<float> (sampleRate);
    return 1.0f - std::exp (-1.0f / (samples > 1.0f ? samples : 1.0f));
}

/** A value that follows a target one step per sample: value += (target - value)·coefficient. */
struct OnePoleSmoother
{
    float value = 0.0f;
    float coefficient = 1.0f;

    /** Sets the coefficient for a smoothing time in milliseconds at a sample rate. */
    void setTime (float ms, double sampleRate) noexcept { coefficient = onePoleCoefficient (ms, sampleRate); }

    /** Puts the value at `start` without smoothing. */
    void reset (float start = 0.0f) noexcept { value = start; }

    /** One step towards the target; returns the new value. */
    float step (float target) noexcept
    {
        value = value + (target - value) * coefficient;
        return value;
    }
};

/** Marsaglia's 32-bit xorshift with the shifts 13, 17, 5. The state is public so that users
    can keep it in their own structures and set their own seeds. */
struct NoiseGenerator
{
    /** The state a seed of 0 is replaced by: a xorshift state may never be 0. */
    static constexpr std::uint32_t zeroSeedReplacement = 0x1234567u;

    std::uint32_t state = zeroSeedReplacement;

    void seed (std::uint32_t s) noexcept { state = s != 0 ? s : zeroSeedReplacement; }

    std::uint32_t next() noexcept
    {
        std::uint32_t s = state;
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        state = s;
        return s;
    }

    /** The top 24 bits of the next state as a float in [0, 1). */
    float uniform() noexcept
    {
        return static_cast<float> (next() >> 8) * (1.0f / 16777216.0f);
    }

    /** 2·uniform() - 1, in [-1, 1). */
    float bipolar() noexcept { return 2.0f * uniform() - 1.0f; }
};

/** A ring buffer of floats whose size is a power of two, so that wrapping is a mask.
    read(0) is the sample written last: writing the current input first and then reading d
    delays it by exactly d samples. */
class DelayLine
{
public:
    /** The extra slots a line keeps beyond its longest delay unless a kernel asks otherwise. */
    static constexpr int defaultMargin = 8;

    DelayLine() : buffer (16, 0.0f), mask (15) {}

    /** Sizes the ring for delays up to `maxDelay` samples: the size starts at 16 and doubles
        while it is below maxDelay + margin. Zero-fills it and puts the write index at 0.
        A margin of 0 gives the smallest power of two (at least 16) that holds maxDelay slots.
        Allocates; never call it on the audio thread. */
    void prepare (int maxDelay, int margin = defaultMargin)
    {
        // Sizes stop at 2^30 slots, so an absurd request cannot overflow the doubling.
        const std::int64_t wanted = static_cast<std::int64_t> (maxDelay) + margin;
        std::int64_t size = 16;
        while (size < wanted && size < (std::int64_t { 1 } << 30))
            size *= 2;

        buffer.assign (static_cast<std::size_t> (size), 0.0f);
        mask = static_cast<int> (size - 1);
        writeIndex = 0;
    }

    /** Zeroes the ring and puts the write index at 0. */
    void clear() noexcept
    {
        for (auto& s : buffer)
            s = 0.0f;
        writeIndex = 0;
    }

    int size() const noexcept { return mask + 1; }

    void write (float x) noexcept
    {
        buffer[static_cast<std::size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** The sample written d + 1 writes ago; d = 0 is the latest. The index is masked, so any
        d stays inside the ring. */
    float read (int d) const noexcept
    {
        return buffer[static_cast<std::size_t> ((writeIndex - 1 - d) & mask)];
    }

    /** Linear interpolation between read(trunc(d)) and the sample one older. */
    float readLinear (float d) const noexcept
    {
        d = limitDelay (d);
        const int i = static_cast<int> (d);
        return lerp (read (i), read (i + 1), d - static_cast<float> (i));
    }

    /** readLinear (d) of this line and of `other` at once, for two lines written together (the
        same size and write position): the index and the fraction are worked out once. */
    void readLinearPair (const DelayLine& other, float d, float& mine, float& theirs) const noexcept
    {
        if (other.mask != mask || other.writeIndex != writeIndex)
        {
            mine = readLinear (d);
            theirs = other.readLinear (d);
            return;
        }
        d = limitDelay (d);
        const int i = static_cast<int> (d);
        const float t = d - static_cast<float> (i);
        const auto newer = static_cast<std::size_t> ((writeIndex - 1 - i) & mask);
        const auto older = static_cast<std::size_t> ((writeIndex - 2 - i) & mask);
        mine = lerp (buffer[newer], buffer[older], t);
        theirs = lerp (other.buffer[newer], other.buffer[older], t);
    }

    /** The 4-point Catmull-Rom cubic: from p1 = read(i + 1) at t = 0 to p2 = read(i) at t = 1,
        with outer points p0 = read(i + 2) and p3 = read(max(i - 1, 0)), where i = trunc(d)
        and t = 1 - (d - i). */
    float readCubic (double d) const noexcept
    {
        d = limitDelay (d);
        const int i = static_cast<int> (d);
        const float t = static_cast<float> (1.0 - (d - static_cast<double> (i)));
        const float p0 = read (i + 2);
        const float p1 = read (i + 1);
        const float p2 = read (i);
        const float p3 = read (i > 0 ? i - 1 : 0);
        return p1 + 0.5f * t * (p2 - p0 + t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
    }

private:
    /** Keeps a fractional delay inside 0..mask before it becomes an int, so that a NaN or an
        out-of-range delay cannot make an undefined conversion. Valid delays pass unchanged. */
    template <typename T>
    T limitDelay (T d) const noexcept
    {
        if (! (d > T (0)))
            return T (0);
        const T top = static_cast<T> (mask);
        return d < top ? d : top;
    }

    std::vector<float> buffer;
    int mask = 15;
    int writeIndex = 0;
};

} // namespace pk::drop
