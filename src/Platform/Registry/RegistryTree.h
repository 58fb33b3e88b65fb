// The keys and values of one registry root, in memory, and their file form.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::string data; // exactly the bytes stored
};

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A key: its name as first created, its values in creation order and its sub keys
// by name without case.
class RegistryKey {
public:
    std::string name;
    std::vector<RegistryValue> values;
    std::map<std::string, RegistryKey, CaseInsensitiveLess> subKeys;
    // How many times a value of this key was set or deleted. Every write is a change
    // for change notification, a rewrite of identical data too, so watchers compare
    // this count rather than the values alone.
    uint64_t valueWrites = 0;

    RegistryKey* FindSubKey(const std::string& subKeyName);
    const RegistryKey* FindSubKey(const std::string& subKeyName) const;
    // The key at a path of names below this one; null when any part is missing.
    RegistryKey* Find(const std::vector<std::string>& path);
    const RegistryKey* Find(const std::vector<std::string>& path) const;

    RegistryValue* FindValue(std::string_view valueName);
    const RegistryValue* FindValue(std::string_view valueName) const;
    void SetValue(std::string_view valueName, DWORD type, std::string data);
    bool DeleteValue(std::string_view valueName);
};

// Splits "A\B\\C" into {"A", "B", "C"}: empty parts are skipped.
std::vector<std::string> SplitKeyPath(std::string_view path);

// The file form: a header line, then one line per key (its path) followed by one
// line per value and, once a value was written, a line with the write count; names
// and data are escaped so any byte survives.
std::string SerializeRegistry(const RegistryKey& root);
// Null when the text is not a registry file.
std::optional<RegistryKey> ParseRegistry(std::string_view text);

} // namespace Platform
