// Where a benchmark finds what the build made: <build>/bench is the program's folder.
#pragma once

#include <filesystem>

namespace BenchSupport {

// The packs and images the build makes of tests/data/nature.
inline std::filesystem::path GeneratedNature()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "generated" / "nature";
}

} // namespace BenchSupport
