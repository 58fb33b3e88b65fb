/*
 * Turns manifest text into a list of entries in the order of its lines. ReadManifest takes one
 * line at a time, Tokenize cuts it up, and ParseName, ParseType and ResolveFile each convert one
 * of the three tokens. These helpers throw only a bare reason; ReadManifest puts the path and line
 * number in front, and the first bad line ends the whole read. Duplicates are kept, and Key's
 * ordering lets a caller sort the entries and find them.
 */
#include "Manifest.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace EmbedResources {

namespace {

const std::map<std::string, uint16_t> kPredefinedTypes = {
    {"CURSOR", 1},      {"BITMAP", 2},   {"ICON", 3},          {"MENU", 4},
    {"DIALOG", 5},      {"STRING", 6},   {"FONTDIR", 7},       {"FONT", 8},
    {"ACCELERATOR", 9}, {"RCDATA", 10},  {"MESSAGETABLE", 11}, {"GROUP_CURSOR", 12},
    {"GROUP_ICON", 14}, {"VERSION", 16}, {"HTML", 23},         {"MANIFEST", 24},
};

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Splits a line into tokens; a token in double quotes may hold blanks, and "\\" in it is one "\".
std::vector<std::string> Tokenize(const std::string& line)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // Tested only where a token starts, so "a//b" stays one token and a quoted path may
        // contain "//".
        if (line.compare(i, 2, "//") == 0)
            break;
        std::string token;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // Only a doubled backslash collapses. A single one is kept and doesn't escape a
                // quote, so "dir\" ends at its second quote and yields dir\.
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\')
                    ++i;
                token += line[i++];
            }
            if (i == line.size())
                throw std::runtime_error("unterminated quoted text");
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                token += line[i++];
        }
        tokens.push_back(token);
    }
    return tokens;
}

Key ParseName(const std::string& token)
{
    // Five digits at most keep stoul far from overflow. "108" and "00108" both give id 108, while
    // "70000" exceeds 16 bits and stays a text. Tokenize drops the quotes, so a quoted number is
    // an id too.
    if (!token.empty() && token.size() <= 5 && std::all_of(token.begin(), token.end(), ::isdigit)) {
        const unsigned long value = std::stoul(token);
        if (value <= 0xFFFF)
            return {static_cast<uint16_t>(value), {}};
    }
    return {std::nullopt, Upper(token)};
}

Key ParseType(const std::string& token)
{
    // The words are tried first, in any case; numbers fall through to ParseName, so "dialog" and
    // "5" give equal keys.
    const auto predefined = kPredefinedTypes.find(Upper(token));
    if (predefined != kPredefinedTypes.end())
        return {predefined->second, {}};
    return ParseName(token);
}

std::filesystem::path ResolveFile(const std::string& token, const std::filesystem::path& manifest,
                                  const std::filesystem::path& generatedDir)
{
    // The marker must match exactly, including case. An absolute path in the token replaces the
    // manifest's folder, as path's operator/ does.
    if (!token.starts_with(kGeneratedMarker))
        return manifest.parent_path() / token;
    if (generatedDir.empty())
        throw std::runtime_error("a generated file needs the generated folder on the command line");
    return generatedDir / token.substr(kGeneratedMarker.size());
}

} // namespace

bool Key::operator<(const Key& other) const
{
    // Texts sort before integer ids, as Windows enumerates them.
    if (id.has_value() != other.id.has_value())
        return !id.has_value();
    if (id)
        return *id < *other.id;
    return text < other.text;
}

std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& manifest,
                                        const std::filesystem::path& generatedDir)
{
    std::ifstream in(manifest);
    if (!in)
        throw std::runtime_error(manifest.string() + ": cannot open the manifest");
    std::vector<ManifestEntry> entries;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        try {
            const auto tokens = Tokenize(line);
            // A line holding only a "//" comment gets this far and yields no tokens.
            if (tokens.empty())
                continue;
            if (tokens.size() != 3)
                throw std::runtime_error("expected: name type \"file\"");
            // The manifest puts the name first, the entry the type.
            ManifestEntry entry{ParseType(tokens[1]), ParseName(tokens[0]),
                                ResolveFile(tokens[2], manifest, generatedDir), number};
            entries.push_back(std::move(entry));
        } catch (const std::exception& error) {
            throw std::runtime_error(manifest.string() + ":" + std::to_string(number) + ": " + error.what());
        }
    }
    return entries;
}

} // namespace EmbedResources
