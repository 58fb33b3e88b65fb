// Icons of a module's resources: LoadIconA's shared ones and LoadImageA's own,
// each of an icon resource (RT_GROUP_ICON or RT_ICON) holding an .ico file whole.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <optional>

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
inline constexpr UINT LR_LOADFROMFILE = 0x00000010;
inline constexpr UINT LR_DEFAULTSIZE = 0x00000040;
inline constexpr UINT LR_SHARED = 0x00008000;

// IMAGE_ICON of a module's resources at the size asked (0: the system's icon size
// with LR_DEFAULTSIZE, else the icon's own); a new handle each call unless
// LR_SHARED. NULL with ERROR_RESOURCE_NAME_NOT_FOUND for a missing icon,
// ERROR_INVALID_PARAMETER for other image types and files.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
// Frees an icon of LoadImageA; shared icons stay. FALSE for an unknown icon.
BOOL DestroyIcon(HICON hIcon);

namespace Platform::Windowing {

struct IconImage {
    const BYTE* file; // the .ico file of the resource
    size_t size;
    SIZE wanted; // the size asked; 0 x 0 for the icon's own
};

// The shared icon of the resource (LoadIconA's); null when the module has none.
HICON SharedModuleIcon(HINSTANCE instance, LPCSTR name);
// The image behind an icon of a module, for the view that shows it.
std::optional<IconImage> IconImageOf(HICON icon);

} // namespace Platform::Windowing
