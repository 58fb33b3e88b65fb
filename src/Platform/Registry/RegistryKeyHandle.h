// An open registry key as the Reg* functions see it: its root, its path below the
// root and the access it was opened with.
#pragma once

#include "Platform/Kernel/Handles.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Registry/RegistryStore.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform {

// The object behind an HKEY that RegOpenKeyExA or RegCreateKeyExA returned.
class RegistryKeyObject : public HandleObject, public NotClosedByCloseHandle {
public:
    RegistryKeyObject(RegistryRoot root, std::vector<std::string> path, REGSAM access)
        : root(root), path(std::move(path)), access(access)
    {
    }
    RegistryRoot root;
    std::vector<std::string> path;
    REGSAM access;
};

struct KeyRef {
    RegistryRoot root;
    std::vector<std::string> path;
    REGSAM access;

    RegistryStore& Store() const { return RegistryStore::For(root); }
    bool Allows(REGSAM needed) const { return (access & needed) == needed; }
};

// The root a predefined HKEY stands for; nullopt for any other value.
std::optional<RegistryRoot> PredefinedRoot(HKEY key);
// A predefined root (full access) or an open key; nullopt for anything else.
std::optional<KeyRef> ResolveKey(HKEY key);
HKEY InsertKey(RegistryRoot root, std::vector<std::string> path, REGSAM access);

} // namespace Platform
