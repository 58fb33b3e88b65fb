// Reads a resource manifest: the subset of the resource-script syntax the project uses.
//
//   // comment                      (also lines starting with '#', like preprocessor lines)
//   WATER.FX      RCDATA       "effects/water.fx"
//   108           CONTROLFILE  "tuning/defaults.txt"
//   "Two Words"   RCDATA       "folder\\file.bin"
//
// A name or type that is a plain decimal number is an integer id; anything else is a
// text, stored in upper case. The predefined type words (RCDATA, BITMAP, ...) mean
// their integer ids. File paths are relative to the manifest's folder, except a path that
// starts with the marker "$<BUILD>/": the rest of it is relative to the build tree's
// folder of generated files (bitmap fonts and other outputs of the build-time tools):
//
//   NEWFONT.FNT   RCDATA       "$<BUILD>/fonts/NEWFONT.FNT"
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

inline constexpr std::string_view kGeneratedMarker = "$<BUILD>/";

// Throws std::runtime_error with "<manifest>:<line>: <reason>" on a malformed line, or
// on a generated file when no generated folder is given.
std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& manifest,
                                        const std::filesystem::path& generatedDir = {});

} // namespace EmbedResources
