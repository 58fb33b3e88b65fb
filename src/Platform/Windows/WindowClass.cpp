/*
 * Keeps the process's window classes in one locked table and makes handles for predefined icons,
 * cursors and stock objects by adding an id to a fixed base. Registration, lookup and removal all
 * reach a class by its lower-case name, and KeyOf turns an atom into that name first. Lookups hand
 * out copies, so callers use a class without holding the lock.
 */
#include "Platform/Windows/WindowClass.h"

#include "Platform/Files/Resources.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/Icons.h"
#include "Platform/Windows/WindowClassTable.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace Platform::Windowing {

namespace {

constexpr ATOM kFirstClassAtom = 0xC000;
constexpr uintptr_t kCursorHandleBase = 0x20000;
constexpr uintptr_t kIconHandleBase = 0x30000;
// The bases keep the kinds apart: a 16-bit id added to 0x20000 stays below 0x30000. They also make
// index 0 a handle that is not null.
constexpr uintptr_t kStockObjectHandleBase = 0x50000;
constexpr int kLastStockObject = 19;
constexpr int kUnusedStockIndex = 9; // no stock object has this index

struct ClassTable {
    std::mutex mutex;
    std::map<std::string, WindowClassInfo> classes; // by lower-case name
    ATOM nextAtom = kFirstClassAtom;
};

ClassTable& Classes()
{
    // Never deleted, so the table still works while other static objects are destroyed at exit.
    static ClassTable* table = new ClassTable;
    return *table;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The key of a class given by name or by atom; empty when there is none.
std::string KeyOf(ClassTable& table, LPCSTR name)
{
    if (!name)
        return {};
    if (!IS_INTRESOURCE(name))
        return Lower(name);
    // The map is ordered by name, so an atom needs a walk over the entries. The caller must hold
    // the table's mutex.
    const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (const auto& [key, info] : table.classes)
        if (info.atom == atom)
            return key;
    // The empty key matches nothing, because RegisterClassA refuses an empty name.
    return {};
}

} // namespace

std::optional<WindowClassInfo> FindWindowClass(LPCSTR name)
{
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    auto found = table.classes.find(KeyOf(table, name));
    if (found == table.classes.end())
        return std::nullopt;
    return found->second;
}

} // namespace Platform::Windowing

using namespace Platform::Windowing;

ATOM RegisterClassA(const WNDCLASSA* lpWndClass)
{
    // The order matters: the name's first character is read only once the pointer is known to be
    // neither null nor an atom.
    if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
        *lpWndClass->lpszClassName == '\0' || !lpWndClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    const std::string key = Lower(lpWndClass->lpszClassName);
    if (table.classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClassInfo info;
    info.name = lpWndClass->lpszClassName;
    info.atom = table.nextAtom++;
    info.definition = *lpWndClass;
    // Both strings belong to the caller and may go after the call, so their pointers are not kept;
    // the name stays in info.name.
    info.definition.lpszClassName = nullptr;
    info.definition.lpszMenuName = nullptr;
    table.classes.emplace(key, info);
    return info.atom;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    // Windows already created are unaffected, as CreateWindowExA stored the procedure and class
    // name in the window.
    if (table.classes.erase(KeyOf(table, lpClassName)) == 0) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSA lpWndClass)
{
    const auto info = FindWindowClass(lpClassName);
    if (!info) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (lpWndClass) {
        *lpWndClass = info->definition;
        // The caller gets back its own pointer, even when that is an atom; the menu name stays
        // null. Without a structure the call only tests whether the class exists.
        lpWndClass->lpszClassName = lpClassName;
    }
    return TRUE;
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (!hInstance) {
        // The pointers themselves are compared, which works because IDI_APPLICATION is a number in
        // pointer form.
        if (lpIconName == IDI_APPLICATION)
            return reinterpret_cast<HICON>(kIconHandleBase + IDI_APPLICATION_ID);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return SharedModuleIcon(hInstance, lpIconName);
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    const auto id = reinterpret_cast<uintptr_t>(lpCursorName);
    const bool predefined = !hInstance && IS_INTRESOURCE(lpCursorName) &&
                            (id == IDC_ARROW_ID || id == IDC_IBEAM_ID || id == IDC_WAIT_ID ||
                             id == IDC_CROSS_ID || id == IDC_HAND_ID);
    if (!predefined) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // IDC_ARROW, 32512 or 0x7F00, gives 0x27F00.
    return reinterpret_cast<HCURSOR>(kCursorHandleBase + id);
}

HGDIOBJ GetStockObject(int i)
{
    if (i < 0 || i > kLastStockObject || i == kUnusedStockIndex)
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(kStockObjectHandleBase + static_cast<uintptr_t>(i));
}
