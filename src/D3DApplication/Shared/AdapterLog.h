// The program log's description of the graphics hardware: an adapter's identifier
// with its memory, and every field of a device's capabilities.
#pragma once

#include "Platform/D3D9.h"

// The adapter lines: description, video memory (bytes, written in whole megabytes),
// the chipset ids, the driver and its version.
void LogAdapterIdentifier(DWORD videoMemoryBytes, const D3DADAPTER_IDENTIFIER9& identifier);
// One line per field of the capabilities, in the structure's order (68 lines).
void LogCapsDump(const D3DCAPS9& caps);
