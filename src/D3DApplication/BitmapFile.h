// A colour bitmap saved as a 24-bit ".bmp" file (the crash report's screen picture).
#pragma once

#include "Platform/Win32.h"

// Reads `bitmap` through GetDIBits as 24-bit bottom-up rows and writes them with the
// file and info headers. Nothing is written when the rows cannot be read or the file
// cannot be created.
void WriteBitmapFile(HDC hdc, const char* path, HBITMAP bitmap, int width, int height);
