// The entry of the screensaver entry program, for every action Windows starts it
// with. It lives in the library so that tests run each mode in-process.
#pragma once

#include "Platform/Win32.h"

// Reads the command line from GetCommandLineA; ends with 0 in every mode.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
