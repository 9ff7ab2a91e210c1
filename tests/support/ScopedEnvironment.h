#pragma once

// Sets an environment variable for a scope and puts the old value (or its absence) back.

#include <cstdlib>
#include <optional>
#include <string>

namespace pk::test
{

struct ScopedEnvironment
{
    ScopedEnvironment (const char* nameToSet, const char* value) : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        setenv (name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }
    const char* name;
    std::optional<std::string> previous;
};

} // namespace pk::test
