/*
 * The query and change functions turn an HKEY into a root, path and access mask through
 * ResolveKey, check arguments and rights, then run a small lambda on the key tree inside the
 * store's Read or Write. An open key holds a path, not a pointer into the tree, so each use looks
 * the key up again and may find it deleted through another handle or by another process. Outputs
 * of queries are filled inside the lambda, and its status travels back through the store to the
 * caller.
 */
#include "Platform/Registry/Registry.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Registry/RegistryKeyHandle.h"
#include "Platform/Registry/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace Platform {

namespace {

// Error codes are DWORD but the functions return a signed LONG. Converting here also gives lambdas
// with several return statements the single type they need.
constexpr LONG Status(DWORD error)
{
    return static_cast<LONG>(error);
}

// One of these bits is enough to make an open count as writing on a read-only root. KEY_WRITE
// (0x20006) qualifies through KEY_SET_VALUE (0x2) and KEY_CREATE_SUB_KEY (0x4); KEY_READ (0x20019)
// shares no bit with the mask.
constexpr REGSAM kWriteAccess =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// A null subKey yields the parent's own path, so RegOpenKeyExA can open the same key again. A
// parent at {Software} and a sub key that splits into {A, B} give {Software, A, B}.
std::vector<std::string> ChildPath(const KeyRef& parent, LPCSTR subKey)
{
    std::vector<std::string> path = parent.path;
    if (subKey != nullptr) {
        for (std::string& part : SplitKeyPath(subKey))
            path.push_back(std::move(part));
    }
    return path;
}

// Copies a name and its terminating zero into a buffer of `capacity` characters.
LONG CopyName(const std::string& name, LPSTR buffer, DWORD capacity, LPDWORD length)
{
    // Equality fails too, because the terminating zero needs room: a name of 5 characters needs a
    // capacity of 6. On failure neither the buffer nor the length is written.
    if (capacity <= name.size())
        return Status(ERROR_MORE_DATA);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    // The length excludes the terminating zero. RegEnumKeyExA and RegEnumValueA use the same
    // variable for the capacity, so a caller that loops must set it again before each call.
    if (length != nullptr)
        *length = static_cast<DWORD>(name.size());
    return Status(ERROR_SUCCESS);
}

// The data of a value as the query functions give it: the size alone when there is
// no buffer, ERROR_MORE_DATA with the needed size when the buffer is too small.
LONG CopyData(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // Written before the size test, so the caller learns the type even when the result is
    // ERROR_MORE_DATA.
    if (type != nullptr)
        *type = value.type;
    if (size == nullptr)
        return Status(ERROR_SUCCESS);
    const auto needed = static_cast<DWORD>(value.data.size());
    // With 10 bytes stored and *size at 4, nothing is copied and *size becomes 10, ready for a
    // second call with a larger buffer.
    if (data != nullptr && *size < needed) {
        *size = needed;
        return Status(ERROR_MORE_DATA);
    }
    if (data != nullptr)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return Status(ERROR_SUCCESS);
}

// Runs `reader` on the key that `ref` names; ERROR_KEY_DELETED when it is gone.
LONG ReadKey(const KeyRef& ref, const std::function<LONG(const RegistryKey&)>& reader)
{
    // The reader runs while the store holds its mutex. If the store fails to load its file, that
    // error is returned and the reader does not run.
    return ref.Store().Read([&](const RegistryKey& root) {
        const RegistryKey* key = root.Find(ref.path);
        return key == nullptr ? Status(ERROR_KEY_DELETED) : reader(*key);
    });
}

// Runs `writer` on a freshly loaded tree, which the store saves only if the writer returns
// ERROR_SUCCESS. The read-only test is made at each change, not just at opening, because a root
// can be made read-only while keys are open.
LONG WriteKey(const KeyRef& ref, const std::function<LONG(RegistryKey&)>& writer)
{
    if (ref.Store().IsReadOnly())
        return Status(ERROR_ACCESS_DENIED);
    return ref.Store().Write([&](RegistryKey& root) {
        RegistryKey* key = root.Find(ref.path);
        return key == nullptr ? Status(ERROR_KEY_DELETED) : writer(*key);
    });
}

} // namespace

namespace RegistryTestHooks {

void SetReadOnly(HKEY root, bool readOnly)
{
    // Handles other than the two roots that have a store are ignored silently.
    if (const std::optional<RegistryRoot> predefined = PredefinedRoot(root))
        RegistryStore::For(*predefined).SetReadOnly(readOnly);
}

} // namespace RegistryTestHooks

} // namespace Platform

using namespace Platform;

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult)
{
    // Tested first because the result is cleared next; from then on a failure leaves the caller a
    // null key instead of an old value.
    if (phkResult == nullptr)
        return Status(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    const std::optional<KeyRef> parent = ResolveKey(hKey);
    if (!parent)
        return Status(ERROR_INVALID_HANDLE);
    std::vector<std::string> path = ChildPath(*parent, lpSubKey);
    // Only existence is tested. The pointer from Find is not kept, since a later load replaces the
    // tree it points into.
    const LONG found = parent->Store().Read([&](const RegistryKey& root) {
        return Status(root.Find(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    });
    if (found != Status(ERROR_SUCCESS))
        return found;
    // Existence comes before access: a missing key on a read-only root gives ERROR_FILE_NOT_FOUND
    // even when opened for writing.
    if ((samDesired & kWriteAccess) != 0 && parent->Store().IsReadOnly())
        return Status(ERROR_ACCESS_DENIED);
    *phkResult = InsertKey(parent->root, std::move(path), samDesired);
    return Status(ERROR_SUCCESS);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/,
                        DWORD /*dwOptions*/, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES* /*lpSecurityAttributes*/, PHKEY phkResult,
                        LPDWORD lpdwDisposition)
{
    if (phkResult == nullptr || lpSubKey == nullptr)
        return Status(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    const std::optional<KeyRef> parent = ResolveKey(hKey);
    if (!parent)
        return Status(ERROR_INVALID_HANDLE);
    std::vector<std::string> path = ChildPath(*parent, lpSubKey);

    // Changes only if a component is inserted below, so it tells whether the call created
    // anything.
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    LONG result = Status(ERROR_SUCCESS);
    if (parent->Store().IsReadOnly()) {
        // Nothing may be created; an existing key still opens for reading.
        result = parent->Store().Read([&](const RegistryKey& root) {
            // Unlike in RegOpenKeyExA, a missing key means ERROR_ACCESS_DENIED, because the call
            // would have to create it.
            return Status(root.Find(path) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        });
        if (result == Status(ERROR_SUCCESS) && (samDesired & kWriteAccess) != 0)
            result = Status(ERROR_ACCESS_DENIED);
    } else {
        result = parent->Store().Write([&](RegistryKey& root) {
            RegistryKey* key = &root;
            for (const std::string& part : path) {
                // An existing sub key is left as it is. For {A, B} with only A present, the walk
                // keeps A with its contents and inserts B.
                auto [it, inserted] = key->subKeys.try_emplace(part);
                if (inserted) {
                    // Enumeration reports this name, so a key keeps the spelling it was created
                    // with.
                    it->second.name = part;
                    disposition = REG_CREATED_NEW_KEY;
                }
                key = &it->second;
            }
            return Status(ERROR_SUCCESS);
        });
    }
    if (result != Status(ERROR_SUCCESS))
        return result;
    *phkResult = InsertKey(parent->root, std::move(path), samDesired);
    if (lpdwDisposition != nullptr)
        *lpdwDisposition = disposition;
    return Status(ERROR_SUCCESS);
}

LSTATUS RegCloseKey(HKEY hKey)
{
    // Predefined roots have no handle object, so closing one succeeds and it stays usable.
    if (PredefinedRoot(hKey))
        return Status(ERROR_SUCCESS);
    // Removing the handle also ends a pending asynchronous watch on it: the watcher notices that
    // the key no longer resolves and signals its event.
    if (RemoveHandleAs<RegistryKeyObject>(reinterpret_cast<HANDLE>(hKey)) == nullptr)
        return Status(ERROR_INVALID_HANDLE);
    return Status(ERROR_SUCCESS);
}

LSTATUS RegFlushKey(HKEY hKey)
{
    // Every change is already in the store when its call returns.
    return Status(ResolveKey(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData)
{
    const std::optional<KeyRef> key = ResolveKey(hKey);
    if (!key)
        return Status(ERROR_INVALID_HANDLE);
    if (!key->Allows(KEY_SET_VALUE))
        return Status(ERROR_ACCESS_DENIED);
    // A null pointer with size zero is accepted and stores an empty value.
    if (lpData == nullptr && cbData != 0)
        return Status(ERROR_INVALID_PARAMETER);
    // A null name and an empty name address the same value.
    const std::string name = lpValueName == nullptr ? std::string() : std::string(lpValueName);
    // The length comes from cbData, not from a terminating zero, so data with zero bytes inside is
    // kept whole.
    std::string data =
        cbData == 0 ? std::string() : std::string(reinterpret_cast<const char*>(lpData), cbData);
    return WriteKey(*key, [&](RegistryKey& target) {
        target.SetValue(name, dwType, data);
        return Status(ERROR_SUCCESS);
    });
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    const std::optional<KeyRef> key = ResolveKey(hKey);
    if (!key)
        return Status(ERROR_INVALID_HANDLE);
    if (!key->Allows(KEY_QUERY_VALUE))
        return Status(ERROR_ACCESS_DENIED);
    // Without a size the capacity of the buffer would be unknown.
    if (lpData != nullptr && lpcbData == nullptr)
        return Status(ERROR_INVALID_PARAMETER);
    // A string_view must not be built from a null pointer, hence the separate case.
    const std::string_view name = lpValueName == nullptr ? std::string_view() : std::string_view(lpValueName);
    return ReadKey(*key, [&](const RegistryKey& source) {
        const RegistryValue* value = source.FindValue(name);
        return value == nullptr ? Status(ERROR_FILE_NOT_FOUND) : CopyData(*value, lpType, lpData, lpcbData);
    });
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    const std::optional<KeyRef> key = ResolveKey(hKey);
    if (!key)
        return Status(ERROR_INVALID_HANDLE);
    if (!key->Allows(KEY_SET_VALUE))
        return Status(ERROR_ACCESS_DENIED);
    const std::string_view name = lpValueName == nullptr ? std::string_view() : std::string_view(lpValueName);
    return WriteKey(*key, [&](RegistryKey& target) {
        return Status(target.DeleteValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    });
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    if (lpSubKey == nullptr)
        return Status(ERROR_INVALID_PARAMETER);
    const std::optional<KeyRef> parent = ResolveKey(hKey);
    if (!parent)
        return Status(ERROR_INVALID_HANDLE);
    std::vector<std::string> path = ChildPath(*parent, lpSubKey);
    // An empty path would name the root itself, which has no container to be erased from; back()
    // below also needs at least one component.
    if (path.empty() || parent->Store().IsReadOnly())
        return Status(ERROR_ACCESS_DENIED);
    // Copied, because pop_back destroys the string that back() refers to.
    const std::string leaf = path.back();
    path.pop_back();
    return parent->Store().Write([&](RegistryKey& root) {
        // A key is erased through its container, so the search stops one level above it: for
        // {Software, A, B} it finds {Software, A}, then B inside it.
        RegistryKey* container = root.Find(path);
        RegistryKey* doomed = container == nullptr ? nullptr : container->FindSubKey(leaf);
        if (doomed == nullptr)
            return Status(ERROR_FILE_NOT_FOUND);
        if (!doomed->subKeys.empty())
            return Status(ERROR_ACCESS_DENIED);
        // Open handles to the key stay in the handle table. Calls through them give
        // ERROR_KEY_DELETED until a key with the same path is created again.
        container->subKeys.erase(leaf);
        return Status(ERROR_SUCCESS);
    });
}

LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName)
{
    // cchName is this function's own copy, so the length written back is lost and the caller gets
    // the name alone.
    return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME /*lpftLastWriteTime*/)
{
    const std::optional<KeyRef> key = ResolveKey(hKey);
    if (!key)
        return Status(ERROR_INVALID_HANDLE);
    if (!key->Allows(KEY_ENUMERATE_SUB_KEYS))
        return Status(ERROR_ACCESS_DENIED);
    if (lpName == nullptr || lpcchName == nullptr)
        return Status(ERROR_INVALID_PARAMETER);
    return ReadKey(*key, [&](const RegistryKey& source) {
        if (dwIndex >= source.subKeys.size())
            return Status(ERROR_NO_MORE_ITEMS);
        // The index is a position in the current order. After the key at index 0 is deleted, the
        // next one moves to 0, so a loop that deletes must not advance past it.
        const RegistryKey& subKey = std::next(source.subKeys.begin(), dwIndex)->second;
        const LONG result = CopyName(subKey.name, lpName, *lpcchName, lpcchName);
        // No class is stored, so an empty one is reported once the name has been copied and if its
        // terminating zero fits.
        if (result == Status(ERROR_SUCCESS) && lpClass != nullptr && lpcchClass != nullptr &&
            *lpcchClass > 0) {
            *lpClass = '\0';
            *lpcchClass = 0;
        }
        return result;
    });
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                      LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    const std::optional<KeyRef> key = ResolveKey(hKey);
    if (!key)
        return Status(ERROR_INVALID_HANDLE);
    if (!key->Allows(KEY_QUERY_VALUE))
        return Status(ERROR_ACCESS_DENIED);
    if (lpValueName == nullptr || lpcchValueName == nullptr || (lpData != nullptr && lpcbData == nullptr))
        return Status(ERROR_INVALID_PARAMETER);
    return ReadKey(*key, [&](const RegistryKey& source) {
        if (dwIndex >= source.values.size())
            return Status(ERROR_NO_MORE_ITEMS);
        const RegistryValue& value = source.values[dwIndex];
        // The name goes first: if it does not fit, type, data and size stay untouched. If only the
        // data does not fit, the name length is already overwritten, and a retry must restore both
        // capacities.
        const LONG named = CopyName(value.name, lpValueName, *lpcchValueName, lpcchValueName);
        if (named != Status(ERROR_SUCCESS))
            return named;
        return CopyData(value, lpType, lpData, lpcbData);
    });
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, PFILETIME /*lpftLastWriteTime*/)
{
    const std::optional<KeyRef> key = ResolveKey(hKey);
    if (!key)
        return Status(ERROR_INVALID_HANDLE);
    if (!key->Allows(KEY_QUERY_VALUE))
        return Status(ERROR_ACCESS_DENIED);
    return ReadKey(*key, [&](const RegistryKey& source) {
        if (lpClass != nullptr && lpcchClass != nullptr) {
            // Even an empty class needs one character for its zero. Returning here leaves all
            // outputs unwritten.
            if (*lpcchClass == 0)
                return Status(ERROR_MORE_DATA);
            *lpClass = '\0';
        }
        if (lpcchClass != nullptr)
            *lpcchClass = 0;
        // The maxima stay 0 for a key without sub keys or values. Name lengths exclude the
        // terminating zero, so a reported 8 calls for a buffer of 9; data sizes are full byte
        // counts.
        size_t longestKey = 0, longestName = 0, largestData = 0;
        for (const auto& [lookupName, subKey] : source.subKeys)
            longestKey = std::max(longestKey, subKey.name.size());
        for (const RegistryValue& value : source.values) {
            longestName = std::max(longestName, value.name.size());
            largestData = std::max(largestData, value.data.size());
        }
        // Each of these outputs is optional; a null pointer skips it.
        const auto store = [](LPDWORD target, size_t value) {
            if (target != nullptr)
                *target = static_cast<DWORD>(value);
        };
        store(lpcSubKeys, source.subKeys.size());
        store(lpcbMaxSubKeyLen, longestKey);
        store(lpcbMaxClassLen, 0);
        store(lpcValues, source.values.size());
        store(lpcbMaxValueNameLen, longestName);
        store(lpcbMaxValueLen, largestData);
        store(lpcbSecurityDescriptor, 0);
        return Status(ERROR_SUCCESS);
    });
}
