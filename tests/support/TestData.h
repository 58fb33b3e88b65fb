// Where the tests' data files are.
#pragma once

#include <filesystem>

namespace TestSupport {

// tests/data of the source tree.
const std::filesystem::path& DataFolder();

} // namespace TestSupport
