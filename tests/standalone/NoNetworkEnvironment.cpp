// Every test here runs with the update notice pointed at a closed port on this machine: a
// processor whose audio starts also starts its notice check.

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct NoNetwork : ::testing::Environment
{
    void SetUp() override { setenv ("PK_NOTICE_URL", "http://127.0.0.1:9/", 1); }
};

[[maybe_unused]] const auto* const noNetwork = ::testing::AddGlobalTestEnvironment (new NoNetwork);
} // namespace
