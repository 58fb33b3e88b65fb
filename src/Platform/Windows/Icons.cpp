/*
 * Hands out handles for icons in module resources and keeps the image behind each in one table
 * under a mutex. LoadImageA and SharedModuleIcon both go through LoadModuleIcon, which finds the
 * resource and then makes a new handle or reuses the shared one. IconImageOf and DestroyIcon look
 * handles up in the same table.
 */
#include "Platform/Windows/Icons.h"

#include "Platform/Files/Resources.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/SystemMetrics.h"

#include <map>
#include <mutex>
#include <string>

namespace Platform::Windowing {

namespace {

// Module icons' handles; apart from the predefined icons' and the cursors'.
constexpr uintptr_t kModuleIconHandleBase = 0x40000;
constexpr DWORD kErrorInvalidCursorHandle = 1402;

struct IconEntry {
    IconImage image;
    bool shared;
};

// Handles count up from 0x40001 and are not reused, so a destroyed icon's handle stays unknown.
// Each handle in the shared map stays valid because DestroyIcon does not erase shared icons.
struct IconTable {
    std::mutex mutex;
    std::map<uintptr_t, IconEntry> icons;
    std::map<std::string, HICON> shared; // by module and name
    uintptr_t next = kModuleIconHandleBase + 1;
};

IconTable& Icons()
{
    // Allocated and not freed, so it can still be used while other statics are destroyed at exit.
    static IconTable* table = new IconTable;
    return *table;
}

std::string Key(HINSTANCE instance, LPCSTR name, SIZE size)
{
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(instance)) + "/" + std::to_string(size.cx) +
                      "x" + std::to_string(size.cy) + "/";
    // A numeric name is an integer in a pointer and must not be read as text. For instance 4194304
    // at size 0 x 0, number 101 gives "4194304/0x0/#101" and "app" gives "4194304/0x0/APP"; upper
    // case makes spellings of one name share a handle.
    if (IS_INTRESOURCE(name))
        return key + "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    std::string text = name;
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key + text;
}

std::optional<IconImage> FindIcon(HINSTANCE instance, LPCSTR name, SIZE wanted)
{
    if (!name)
        return std::nullopt;
    // The icon group is preferred; a single icon of that name is the fallback.
    HRSRC resource = FindResourceA(instance, name, RT_GROUP_ICON);
    if (!resource)
        resource = FindResourceA(instance, name, RT_ICON);
    if (!resource)
        return std::nullopt;
    // Points at the resource's own bytes; nothing is copied.
    const auto* file = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    return IconImage{file, SizeofResource(instance, resource), wanted};
}

HICON Add(const IconImage& image, bool shared)
{
    // Takes no lock itself: the caller must hold the table's mutex.
    IconTable& table = Icons();
    const auto handle = table.next++;
    table.icons[handle] = {image, shared};
    return reinterpret_cast<HICON>(handle);
}

HICON LoadModuleIcon(HINSTANCE instance, LPCSTR name, SIZE wanted, bool shared)
{
    const auto image = FindIcon(instance, name, wanted);
    if (!image) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    IconTable& table = Icons();
    std::lock_guard lock(table.mutex);
    if (!shared)
        return Add(*image, false);
    // The same shared icon always has the same handle.
    auto [at, added] = table.shared.try_emplace(Key(instance, name, wanted), nullptr);
    // A new key starts with a null handle, filled before the lock is released, so no other thread
    // meets the null.
    if (added)
        at->second = Add(*image, true);
    return at->second;
}

} // namespace

HICON SharedModuleIcon(HINSTANCE instance, LPCSTR name)
{
    return LoadModuleIcon(instance, name, {0, 0}, true);
}

std::optional<IconImage> IconImageOf(HICON icon)
{
    IconTable& table = Icons();
    std::lock_guard lock(table.mutex);
    const auto found = table.icons.find(reinterpret_cast<uintptr_t>(icon));
    // Returns a copy of the entry's fields, usable after the lock is gone even if the icon is
    // destroyed.
    return found != table.icons.end() ? std::optional<IconImage>(found->second.image) : std::nullopt;
}

} // namespace Platform::Windowing

using namespace Platform::Windowing;

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (type != IMAGE_ICON || (fuLoad & LR_LOADFROMFILE) || !hInst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SIZE wanted{cx, cy};
    // Each zero side is replaced on its own: 16 by 0 becomes 16 by the system's icon height.
    // Without the flag zeros are kept.
    if (fuLoad & LR_DEFAULTSIZE) {
        wanted.cx = cx ? cx : GetSystemMetrics(SM_CXICON);
        wanted.cy = cy ? cy : GetSystemMetrics(SM_CYICON);
    }
    return LoadModuleIcon(hInst, name, wanted, (fuLoad & LR_SHARED) != 0);
}

BOOL DestroyIcon(HICON hIcon)
{
    IconTable& table = Icons();
    std::lock_guard lock(table.mutex);
    const auto found = table.icons.find(reinterpret_cast<uintptr_t>(hIcon));
    if (found == table.icons.end()) {
        SetLastError(kErrorInvalidCursorHandle);
        return FALSE;
    }
    // Destroying a shared icon succeeds but changes nothing, so other holders keep a working
    // handle. A second call for an unshared icon fails.
    if (!found->second.shared)
        table.icons.erase(found);
    return TRUE;
}
