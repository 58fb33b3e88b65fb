// Every test process runs in its own sandbox folder: the layer's registry store,
// named kernel objects and drive-letter paths point into it, so tests neither see
// each other nor touch the user's configuration.
#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// Creates the sandbox and points the layer's environment variables at it.
// Variables already set (by a test that starts a child process) are kept.
void InitSandbox();

// The sandbox folder of this process.
const std::filesystem::path& SandboxRoot();

// A fresh empty folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The path of a file or folder inside, as a string.
    std::string operator/(const std::string& relative) const { return (m_path / relative).string(); }

private:
    std::filesystem::path m_path;
};

// Writes a file with the given bytes, creating its folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// Reads a whole file; an empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

} // namespace TestSupport
