// Small system questions of the framework's module. Start-up asks the same
// questions itself; these serve whoever needs them later.
#pragma once

#include "Platform/Types.h"

// Windows 7 (6.1) or later on the NT platform.
bool IsWindows7OrLater();
bool IsDwmCompositionEnabled();
// The operating system (not the process) runs on x64.
bool Is64BitArchitecture();
// Switches desktop composition; false when it already is in that state.
bool SetDwmComposition(bool enable);
// Keeps the module instance handle the program started with (g_hInstance).
void SetInstanceHandle(HINSTANCE instance);
