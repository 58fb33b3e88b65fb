// Where the tests' data files are.
#pragma once

#include <filesystem>

namespace TestSupport {

// tests/data of the source tree.
const std::filesystem::path& DataFolder();
// The build's tests folder, for what failing tests leave behind (golden differences).
const std::filesystem::path& BuildFolder();

} // namespace TestSupport
