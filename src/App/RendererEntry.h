// The entry of the renderer program. It lives in the library so that tests run the
// whole program in-process.
#pragma once

#include "Platform/Win32.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
