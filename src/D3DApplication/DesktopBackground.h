// The user's desktop background (colour, wallpaper picture and style) while the
// wallpaper's overlay output runs: recorded at the start, replaced by the program's
// key-coloured picture, and put back when the wallpaper pauses or ends, leaving
// alone whatever the user changed in the meantime.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/Painting.h"

#include <string>

// The overlay shows wherever the desktop has this colour. Read as a COLORREF it is
// red 16, green 0, blue 16; read as an X8R8G8B8 pixel it is the same colour.
inline constexpr COLORREF kDesktopKeyColor = 0x100010;

class DesktopBackground {
public:
    // Works out the picture path from the program's module name.
    DesktopBackground();

    // Records the user's colour, style and wallpaper. Always 0.
    HRESULT Save();
    // Style "2" (stretched) and the program's picture as the wallpaper. Always 0.
    HRESULT Apply();
    // Puts back what was saved and not changed by the user since; E_FAIL before a
    // Save, or when the colour could not be set.
    HRESULT Restore();

    // Whether the current "WallpaperStyle" is anything but "2".
    bool StyleDiffers() const;
    // Whether the current wallpaper is not the program's picture.
    bool WallpaperDiffers() const;
    // Whether the background colour is not the key colour.
    bool KeyColorLost() const;

    bool m_bSaved = false;
    COLORREF m_SavedColor = 0;
    std::string m_strSavedWallpaper;
    std::string m_strPicturePath;
    std::string m_strSavedStyle;
    COLORREF m_KeyColor = 0;
    bool m_bChangesSystemColor = false;
};

// The picture beside the program: the module path up to and with its last
// backslash, then "Background.bmp"; with no backslash, the name follows the path.
std::string DesktopPicturePath(const std::string& modulePath);
