#pragma once

// Seeds for the fuzz targets: when the environment variable PLONKWERK_FUZZ_CORPUS names a folder,
// tests add their inputs to <folder>/<target>/, one file per distinct input (scripts/fuzz.sh
// runs the tests that way before it fuzzes). Without the variable nothing is written.

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

namespace pk::test
{

inline void addToFuzzCorpus (const char* target, const void* data, std::size_t size)
{
    const char* root = std::getenv ("PLONKWERK_FUZZ_CORPUS");
    if (root == nullptr || *root == 0)
        return;

    const std::string_view bytes (static_cast<const char*> (data), size);
    std::ostringstream name;
    name << std::hex << std::hash<std::string_view> {}(bytes) << "-" << std::dec << size;

    const auto folder = std::filesystem::path (root) / target;
    std::error_code ignored;
    std::filesystem::create_directories (folder, ignored);
    std::ofstream file (folder / name.str(), std::ios::binary | std::ios::trunc);
    file.write (bytes.data(), (std::streamsize) bytes.size());
}

} // namespace pk::test
