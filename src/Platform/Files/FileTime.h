// FILETIME: a moment as 100-nanosecond intervals since 1601-01-01 00:00 UTC, split
// into two 32-bit halves. File times and the system clock share it.
#pragma once

#include "Platform/Types.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;
