/*
 * Translates between HKEY values and the root, path and access they stand for, so callers can
 * treat predefined roots and opened keys alike.
 */
#include "Platform/Registry/RegistryKeyHandle.h"

namespace Platform {

std::optional<RegistryRoot> PredefinedRoot(HKEY key)
{
    if (key == static_cast<HKEY>(HKEY_LOCAL_MACHINE))
        return RegistryRoot::LocalMachine;
    if (key == static_cast<HKEY>(HKEY_CURRENT_USER))
        return RegistryRoot::CurrentUser;
    // HKEY_CLASSES_ROOT and HKEY_USERS also end here; ResolveKey then looks them up as ordinary
    // handles.
    return std::nullopt;
}

std::optional<KeyRef> ResolveKey(HKEY key)
{
    if (const std::optional<RegistryRoot> root = PredefinedRoot(key))
        return KeyRef{*root, {}, KEY_ALL_ACCESS};
    const auto object = LookupHandleAs<RegistryKeyObject>(reinterpret_cast<HANDLE>(key));
    if (object == nullptr)
        return std::nullopt;
    return KeyRef{object->root, object->path, object->access};
}

HKEY InsertKey(RegistryRoot root, std::vector<std::string> path, REGSAM access)
{
    return reinterpret_cast<HKEY>(
        InsertHandle(std::make_shared<RegistryKeyObject>(root, std::move(path), access)));
}

} // namespace Platform
