/*
 * Finds and enumerates the resources built into the executable, with a list of overrides that
 * lookups consult first. Names and types arrive either as small integers disguised as pointers or
 * as texts, and are parsed into one key form before being compared. A found resource handle is
 * simply the address of its entry, and the loaded data handle is the address of its bytes, so
 * loading and locking copy nothing. Enumeration walks the built-in table alone and relies on its
 * sort order.
 */
#include "Platform/Files/Resources.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Files/ResourceTable.h"

#include <charconv>
#include <cstring>
#include <list>
#include <optional>
#include <span>
#include <strings.h>

namespace {

using Platform::ResourceEntry;

std::span<const ResourceEntry> Entries()
{
    const auto& table = Platform::g_ResourceTable;
    return {table.entries, table.count};
}

// A resource name or type as the caller gave it: an integer id or a text.
struct ResourceKey {
    // Set for an integer id, in which case `text` is null; otherwise `text` borrows the caller's
    // string, so a key must not outlive it.
    std::optional<WORD> id;
    const char* text = nullptr;
};

ResourceKey ParseKey(LPCSTR key)
{
    if (IS_INTRESOURCE(key))
        return {static_cast<WORD>(reinterpret_cast<uintptr_t>(key)), nullptr};
    // "#123" means the id 123. Only a whole number up to 65535 counts: "#", "#12a" and "#70000"
    // stay texts.
    if (key[0] == '#') {
        unsigned value = 0;
        const char* end = key + std::strlen(key);
        const auto [ptr, ec] = std::from_chars(key + 1, end, value);
        if (ec == std::errc() && ptr == end && ptr != key + 1 && value <= 0xFFFF)
            return {static_cast<WORD>(value), nullptr};
    }
    return {std::nullopt, key};
}

bool Matches(const ResourceKey& key, const char* text, WORD id)
{
    // Ids and texts never match each other. The null test matters because an entry named by text
    // also carries an id field.
    if (key.id)
        return text == nullptr && id == *key.id;
    return text != nullptr && strcasecmp(text, key.text) == 0;
}

// Gives callbacks the form FindResourceA accepts, so a name received there can be passed straight
// back.
LPSTR AsResourcePointer(const char* text, WORD id)
{
    return text != nullptr ? const_cast<LPSTR>(text) : MAKEINTRESOURCEA(id);
}

bool SameType(const ResourceEntry& a, const ResourceEntry& b)
{
    // With at least one integer type, the null pointers must both be null and the ids equal; a
    // text and an id are never the same type.
    if (a.typeName == nullptr || b.typeName == nullptr)
        return a.typeName == b.typeName && a.typeId == b.typeId;
    return std::strcmp(a.typeName, b.typeName) == 0;
}

// A resource a test put in place of the embedded one; its entry points into it.
struct OverriddenResource {
    std::string typeName;
    std::string name;
    std::string bytes;
    // Its pointers lead into the strings beside it. Copying or moving the whole object could leave
    // them pointing at the old strings, so it has to stay where it was built.
    ResourceEntry entry{};
};

std::list<OverriddenResource>& Overrides()
{
    // A list keeps its elements in place, so entries handed out as resource handles stay valid
    // when other overrides are added or removed.
    static std::list<OverriddenResource> overrides;
    return overrides;
}

const ResourceEntry* FindOverride(const ResourceKey& name, const ResourceKey& type)
{
    for (const OverriddenResource& resource : Overrides())
        if (Matches(type, resource.entry.typeName, resource.entry.typeId) &&
            Matches(name, resource.entry.name, resource.entry.nameId))
            return &resource.entry;
    return nullptr;
}

} // namespace

namespace Platform {

namespace {

void AddOverride(LPCSTR type, const ResourceKey& nameKey, std::string bytes)
{
    const ResourceKey typeKey = ParseKey(type);
    // An override with the same type and name is replaced. Handles and data pointers obtained from
    // the old one are invalid from here on.
    Overrides().remove_if([&](const OverriddenResource& resource) {
        return Matches(typeKey, resource.entry.typeName, resource.entry.typeId) &&
               Matches(nameKey, resource.entry.name, resource.entry.nameId);
    });
    // The element is put into the list first and filled there, so the pointers set below refer to
    // the strings at their final addresses.
    OverriddenResource& resource = Overrides().emplace_front();
    resource.bytes = std::move(bytes);
    if (nameKey.id) {
        resource.entry.nameId = *nameKey.id;
    } else {
        resource.name = nameKey.text;
        resource.entry.name = resource.name.c_str();
    }
    if (typeKey.id) {
        resource.entry.typeId = *typeKey.id;
    } else {
        resource.typeName = typeKey.text;
        resource.entry.typeName = resource.typeName.c_str();
    }
    // `c_str` puts a zero byte behind the data, which text readers may rely on; the size does not
    // count it.
    resource.entry.data = reinterpret_cast<const unsigned char*>(resource.bytes.c_str());
    resource.entry.size = static_cast<DWORD>(resource.bytes.size());
}

} // namespace

void OverrideResource(LPCSTR type, WORD id, std::string bytes)
{
    AddOverride(type, ResourceKey{id, nullptr}, std::move(bytes));
}

void OverrideResource(LPCSTR type, LPCSTR name, std::string bytes)
{
    AddOverride(type, ParseKey(name), std::move(bytes));
}

void ClearResourceOverrides()
{
    // Handles and data pointers obtained from overrides must not be used after this.
    Overrides().clear();
}

} // namespace Platform

HRSRC FindResourceA(HMODULE, LPCSTR lpName, LPCSTR lpType)
{
    if (lpName == nullptr || lpType == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const ResourceKey name = ParseKey(lpName);
    const ResourceKey type = ParseKey(lpType);
    if (const ResourceEntry* overridden = FindOverride(name, type))
        return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(overridden));
    // Remembers whether the type occurred at all, which decides between the two errors at the end.
    bool typeFound = false;
    for (const ResourceEntry& entry : Entries()) {
        if (!Matches(type, entry.typeName, entry.typeId))
            continue;
        typeFound = true;
        if (Matches(name, entry.name, entry.nameId))
            return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entry));
    }
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    if (hResInfo == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const auto* entry = reinterpret_cast<const ResourceEntry*>(hResInfo);
    // The bytes are constant; the cast only satisfies the handle type, and callers must not write
    // through it.
    return const_cast<unsigned char*>(entry->data);
}

LPVOID LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    // A null handle gives size 0 and leaves the last error unchanged.
    if (hResInfo == nullptr)
        return 0;
    return reinterpret_cast<const ResourceEntry*>(hResInfo)->size;
}

// Embedded resources live as long as the executable; there is nothing to free.
BOOL FreeResource(HGLOBAL)
{
    return FALSE;
}

BOOL EnumResourceTypesA(HMODULE hModule, ENUMRESTYPEPROCA lpEnumFunc, LONG_PTR lParam)
{
    const auto entries = Entries();
    if (entries.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    // The table is sorted by type, so each type starts a run of entries.
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only the first entry of a run is reported: types A, A, B call the function for entries 0
        // and 2. Comparing with the neighbour suffices only while equal types lie together.
        if (i > 0 && SameType(entries[i - 1], entries[i]))
            continue;
        // A callback returning false ends the walk, and the whole call then fails with its own
        // error so the caller can tell a stop from a missing type.
        if (!lpEnumFunc(hModule, AsResourcePointer(entries[i].typeName, entries[i].typeId), lParam)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam)
{
    if (lpType == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ResourceKey type = ParseKey(lpType);
    // Separates a type without entries, which is an error, from a completed walk.
    bool any = false;
    for (const ResourceEntry& entry : Entries()) {
        if (!Matches(type, entry.typeName, entry.typeId))
            continue;
        any = true;
        // The callback gets the type as the table spells it, not as the caller wrote it: a request
        // for "#10" arrives as the integer id 10.
        LPSTR typePointer = AsResourcePointer(entry.typeName, entry.typeId);
        if (!lpEnumFunc(hModule, typePointer, AsResourcePointer(entry.name, entry.nameId), lParam)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    }
    if (!any) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
