/*
 * Small helpers for disk paths and file sizes. The folder functions edit the caller's buffer in
 * place, while MakeSafePathComponent returns a changed copy. None of them reports an error code:
 * failure shows as a zero size or an empty path.
 */
#include "Engine/Utils/System/FileHelpers.h"

#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

#include <cstring>

long GetDiskFileSize(const char* path, bool* exists)
{
    FILE* file = crt::fopen(path, "rb");
    // A missing file and an empty one both return 0; only this flag tells them apart.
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
    // The separator is kept, so "C:\\app\\run.exe" becomes "C:\\app\\". A path without a backslash
    // becomes empty.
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

std::string MakeSafePathComponent(std::string_view name)
{
    if (name.empty() || name == ".")
        return "_";
    std::string safe(name);
    // Separators, colons and runs of dots become underscores of equal length, while single dots
    // stay: "../a.txt" gives "___a.txt".
    for (size_t i = 0; i < safe.size(); ++i) {
        const char c = safe[i];
        if (c == '\\' || c == '/' || c == ':') {
            safe[i] = '_';
            continue;
        }
        if (c != '.')
            continue;
        // A run of two or more dots could step out of the folder.
        size_t end = i;
        while (end < safe.size() && safe[end] == '.')
            ++end;
        if (end - i >= 2)
            safe.replace(i, end - i, end - i, '_');
        // Continues after the run; the loop's increment steps past its last dot.
        i = end - 1;
    }
    return safe;
}
