#include "Platform/Paths.h"

#include <algorithm>

namespace Platform {

// First cut: separators only. Case-insensitive resolution and drive letters follow.
std::filesystem::path NativePath(std::string_view windowsPath)
{
    std::string path(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string WindowsPath(const std::filesystem::path& nativePath)
{
    std::string path = nativePath.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace Platform
