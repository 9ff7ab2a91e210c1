#pragma once

// Test names for parameterised cases described in words: every character that GoogleTest does
// not allow in a name becomes "_".

#include <cctype>
#include <string>

namespace pk::test
{

inline std::string caseName (const char* words)
{
    std::string out;
    for (const char* c = words; *c != 0; ++c)
        out += std::isalnum ((unsigned char) *c) ? *c : '_';
    return out;
}

} // namespace pk::test
