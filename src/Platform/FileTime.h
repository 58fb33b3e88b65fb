/*
 * Holds one 64-bit time as two 32-bit halves, low half first.
 */
#pragma once

#include "Platform/Types.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;
