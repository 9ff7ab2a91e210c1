#pragma once

// Golden checksums: a 64-bit FNV-1a hash over the bit patterns of output samples, so that any
// change of a single output bit fails a golden test. Run a golden test with PK_PRINT_GOLDEN=1 to
// print the current checksums instead of checking them; paste them into the test only on purpose.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pk::test
{

/** True when PK_PRINT_GOLDEN=1: golden tests print their values instead of checking them. */
inline bool printGolden()
{
    const char* v = std::getenv ("PK_PRINT_GOLDEN");
    return v != nullptr && std::strcmp (v, "1") == 0;
}

/** 64-bit FNV-1a over the bit patterns of the samples. */
struct GoldenHash
{
    std::uint64_t value = 0xcbf29ce484222325ull;

    void add (std::uint32_t word)
    {
        for (int b = 0; b < 4; ++b)
        {
            value ^= (word >> (8 * b)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }

    void add (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        add (bits);
    }

    void add (double x)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        add (static_cast<std::uint32_t> (bits));
        add (static_cast<std::uint32_t> (bits >> 32));
    }

    void add (const std::vector<float>& x)
    {
        add (std::uint32_t (x.size()));
        for (float s : x)
            add (s);
    }
};

} // namespace pk::test
