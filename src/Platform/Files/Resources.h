// Embedded resources: FindResourceA and friends over the executable's resource table.
#pragma once

#include "Platform/Types.h"

#include <string>

// An integer resource id passed where a name is expected, as MAKEINTRESOURCE does.
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(id)); }
inline LPSTR MAKEINTRESOURCE(WORD id) { return MAKEINTRESOURCEA(id); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// A predefined resource type; converts to the integer-resource pointer on use.
struct ResourceTypeId {
    WORD id;
    operator LPSTR() const noexcept { return MAKEINTRESOURCEA(id); }
};
inline constexpr ResourceTypeId RT_CURSOR{1};
inline constexpr ResourceTypeId RT_BITMAP{2};
inline constexpr ResourceTypeId RT_ICON{3};
inline constexpr ResourceTypeId RT_MENU{4};
inline constexpr ResourceTypeId RT_DIALOG{5};
inline constexpr ResourceTypeId RT_STRING{6};
inline constexpr ResourceTypeId RT_FONT{8};
inline constexpr ResourceTypeId RT_RCDATA{10};
inline constexpr ResourceTypeId RT_GROUP_ICON{14};
inline constexpr ResourceTypeId RT_VERSION{16};
inline constexpr ResourceTypeId RT_MANIFEST{24};

using ENUMRESTYPEPROCA = BOOL (*)(HMODULE hModule, LPSTR lpType, LONG_PTR lParam);
using ENUMRESNAMEPROCA = BOOL (*)(HMODULE hModule, LPCSTR lpType, LPSTR lpName, LONG_PTR lParam);

// Names and types compare without case; "#111" means integer id 111, "111" is a name.
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
BOOL EnumResourceTypesA(HMODULE hModule, ENUMRESTYPEPROCA lpEnumFunc, LONG_PTR lParam);
BOOL EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam);

namespace Platform {
// Tests and fuzz targets: FindResourceA finds the resource of `type` (a text, or an
// integer type such as RT_RCDATA) and integer id `id` with these bytes instead of
// what the build embedded, until the overrides are cleared. Enumeration is unchanged.
void OverrideResource(LPCSTR type, WORD id, std::string bytes);
// The same for a resource with a text name ("OVERLAY.PSH").
void OverrideResource(LPCSTR type, LPCSTR name, std::string bytes);
void ClearResourceOverrides();
} // namespace Platform
