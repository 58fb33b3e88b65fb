// Helpers shared by the tests of the layer's file functions.
#pragma once

#include "Platform/Files/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace FileTest {

// The Windows spelling of `relative` (given with "\") inside a native folder.
inline std::string WindowsPathIn(const std::filesystem::path& folder, const std::string& relative = "")
{
    const std::string base = Platform::WindowsPath(folder);
    return relative.empty() ? base : base + "\\" + relative;
}

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(m_old); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    std::string m_name;
    std::optional<std::string> m_old;
};

// Changes the process's current folder for the life of the object.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path m_old;
};

// A folder on drive C: ("C:\<name>"), removed with its contents when the object goes.
class DriveFolder {
public:
    explicit DriveFolder(std::string name)
        : m_windowsPath("C:\\" + name), m_nativePath(Platform::DriveRoot() / "c" / name)
    {
        std::filesystem::create_directories(m_nativePath);
    }
    ~DriveFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_nativePath, ignored);
    }
    DriveFolder(const DriveFolder&) = delete;
    DriveFolder& operator=(const DriveFolder&) = delete;

    const std::string& WindowsPath() const { return m_windowsPath; }
    const std::filesystem::path& NativePath() const { return m_nativePath; }

private:
    std::string m_windowsPath;
    std::filesystem::path m_nativePath;
};

} // namespace FileTest
