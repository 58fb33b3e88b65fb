// Reads a resource manifest: the subset of the resource-script syntax the project uses.
//
//   // comment                      (also lines starting with '#', like preprocessor lines)
//   WATER.FX      RCDATA       "effects/water.fx"
//   108           CONTROLFILE  "tuning/defaults.txt"
//   "Two Words"   RCDATA       "folder\\file.bin"
//
// A name or type that is a plain decimal number is an integer id; anything else is a
// text, stored in upper case. The predefined type words (RCDATA, BITMAP, ...) mean
// their integer ids. File paths are relative to the manifest's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace EmbedResources {

struct Key {
    std::optional<uint16_t> id;
    std::string text;

    bool operator<(const Key& other) const;
    bool operator==(const Key& other) const = default;
};

struct ManifestEntry {
    Key type;
    Key name;
    std::filesystem::path file;
    int line = 0;
};

// Throws std::runtime_error with "<manifest>:<line>: <reason>" on a malformed line.
std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& manifest);

} // namespace EmbedResources
