// The total video memory of the primary display driver, as DirectDraw reports it.
#pragma once

#include "Platform/Types.h"

// 0 when "DDRAW.DLL", its DirectDrawCreateEx or the object is missing, or the query fails.
DWORD DirectDrawVideoMemory();
