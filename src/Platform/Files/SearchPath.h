// SearchPathA: finds a file by name in a list of folders, the way Windows looks for
// a file a program names without a folder.
#pragma once

#include "Platform/Types.h"

// Without lpPath the folders are, in order: the program's folder, the current
// folder, the system folder and the Windows folder; with it, the ";"-separated
// folders it lists. A name with a drive or starting with "\" is looked up as it
// stands. lpExtension (".dll") is added to a name that has no extension. Returns
// the full path's length without the terminating zero (lpFilePart, when given,
// points at its file name), the size needed with the zero when the buffer is too
// small, or 0 with ERROR_FILE_NOT_FOUND.
DWORD SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength, LPSTR lpBuffer,
                  LPSTR* lpFilePart);

// The name without the A suffix, as code built for ANSI writes it.
inline DWORD SearchPath(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD size, LPSTR buffer,
                        LPSTR* filePart)
{
    return SearchPathA(path, fileName, extension, size, buffer, filePart);
}
