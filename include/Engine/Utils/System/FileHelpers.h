// Small file and folder queries.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <string_view>

// The size of the file in bytes; 0 and exists = false when it can't be opened.
// exists may be null.
long GetDiskFileSize(const char* path, bool* exists);

// The folder of the program file with its trailing "\"; an empty text when the path
// holds no "\".
void GetProgramFolder(char* buffer, DWORD size);

// Ends path after its last "\"; an empty text when there is none.
void CutToFolder(char* path);

// The name made safe to stand as one component of a path: "\", "/" and ":" (which
// would name a drive) become "_", and so does every dot of a run of two or more, so
// that a name can neither leave the folder it is put in nor reach another one. An
// empty name and "." become "_".
std::string MakeSafePathComponent(std::string_view name);
