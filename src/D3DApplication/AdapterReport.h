// The application's adapter and capability lines of the program log.
#pragma once

#include "Platform/D3D9.h"

class CD3DApplication;

// The adapter lines, with the application's video memory.
void LogAdapterIdentifier(CD3DApplication* application, D3DADAPTER_IDENTIFIER9 identifier);
// When the application has its Direct3D object: a blank line, adapter 0's lines, a
// blank line, the capabilities of the device caps, a blank line.
void LogDeviceCaps(CD3DApplication* application);
