// What the modes with windows (Configure and Preview) set up first, and the
// program's WTL application module.
#pragma once

#include "Platform/Atl.h"

// The application module of the program: its message loops by thread.
WTL::CAppModule& GetAppModule();

// COM (multithreaded) and its security, the common controls with track bars, and
// the application module for `instance`. Results are not checked.
void SetUpWindowModes(HINSTANCE instance);
