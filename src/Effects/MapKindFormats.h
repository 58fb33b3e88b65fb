// Shared by the map kinds' loaders.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

// Whether the name ends in ".dds" in any letter case.
inline bool EndsWithDdsAnyCase(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".dds";
}

// Images whose alpha comes through as authored: neither needs a threshold.
inline bool KeepsAuthoredAlpha(const std::string& extension)
{
    return extension == ".png" || extension == ".tga" || extension == ".dds";
}
