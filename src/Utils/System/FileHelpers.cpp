#include "Engine/Utils/System/FileHelpers.h"

#include "Platform/CrtFiles.h"
#include "Platform/FileSystem.h"

#include <cstring>

long GetDiskFileSize(const char* path, bool* exists)
{
    FILE* file = crt::fopen(path, "rb");
    if (exists != nullptr)
        *exists = file != nullptr;
    if (file == nullptr)
        return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

void CutToFolder(char* path)
{
    char* lastSeparator = std::strrchr(path, '\\');
    if (lastSeparator != nullptr)
        lastSeparator[1] = '\0';
    else
        path[0] = '\0';
}

void GetProgramFolder(char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return;
    const DWORD length = GetModuleFileNameA(nullptr, buffer, size);
    // A path cut by a small buffer is not terminated.
    buffer[length < size ? length : size - 1] = '\0';
    CutToFolder(buffer);
}
