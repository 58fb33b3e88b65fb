// Process-wide data the program sets up before its entry function runs.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"

// The value of HKEY_CURRENT_USER g_szRunKeyName that starts the animated wallpaper
// with Windows.
inline constexpr char g_szRunKeyName[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char g_szRunValueName[] = "TarnwickAnimatedWallpaper";

// The message of the tuning-file grammar for text it does not recognise.
inline constexpr char g_szExpectedCommandOrObjectTag[] = "Error: Expected command or object tag";

// The process-wide local timer (speed 1, time 0) of the scene application. It runs on
// the real frame timer, which it makes exist before the program's entry runs; it
// keeps that parent in debug-timer mode too.
CLocalTimer& GetProcessLocalTimer();
