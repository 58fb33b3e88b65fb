// What starts the renderer as animated wallpaper when Windows starts, and the Run
// value that holds it.
#pragma once

#include <string>

// "\"<folder>\Glimm Wyldra 3D Screensaver.exe\" /w" with the installation folder as
// recorded ("AppPath", else the uninstall record's "InstallLocation"); empty when
// neither names one.
std::string BuildWallpaperStartCommand();

// The current user's Run value of the wallpaper; empty when absent or unreadable.
std::string ReadWallpaperRunValue();
