// Where the tests' data files are.
#pragma once

#include <filesystem>

namespace TestSupport {

// tests/data of the source tree.
const std::filesystem::path& DataFolder();
// The build's tests folder, for what failing tests leave behind (golden differences).
const std::filesystem::path& BuildFolder();
// Writes the test program's RT_RCDATA resource `name` to `path` (generated files such
// as the test sounds reach a suite through its resources.rc); false when there is no
// such resource or the file cannot be written.
bool WriteResourceToFile(const char* name, const std::filesystem::path& path);

} // namespace TestSupport
