// Small file and folder queries.
#pragma once

#include "Platform/Types.h"

// The size of the file in bytes; 0 and exists = false when it can't be opened.
// exists may be null.
long GetDiskFileSize(const char* path, bool* exists);

// The folder of the program file with its trailing "\"; an empty text when the path
// holds no "\".
void GetProgramFolder(char* buffer, DWORD size);

// Ends path after its last "\"; an empty text when there is none.
void CutToFolder(char* path);
