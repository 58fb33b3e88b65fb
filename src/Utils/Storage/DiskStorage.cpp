/*
 * Serves the files of one disk folder, putting m_Root in front of the names passed to Open and
 * GetFileTime. SetRoot therefore has to come first, and it guarantees the trailing backslash that
 * this joining needs. FindFiles tests the names found directly in that folder and does not descend
 * into others.
 */
#include "Engine/Utils/Storage/DiskStorage.h"

#include "DiskFile.h"
#include "FindPattern.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

namespace Storage {

void CDiskStorage::SetRoot(const char* path)
{
    m_Root = path;
    if (m_Root.empty() || m_Root.back() != '\\')
        m_Root += '\\';
}

IStorageFile* CDiskStorage::Open(const char* name)
{
    FILE* stream = crt::fopen((m_Root + name).c_str(), "rb");
    if (stream == nullptr)
        return nullptr;
    // The caller holds the file until it passes it to Close, which deletes it and thereby closes
    // the stream.
    return new CDiskFile(stream);
}

void CDiskStorage::Close(IStorageFile* file)
{
    delete file;
}

bool CDiskStorage::FindFiles(const char* pattern, std::vector<std::string>* list)
{
    const CFindPattern expression(pattern);
    if (!expression.IsValid())
        return false;
    // Root + "\*": an empty root (no SetRoot yet) lists the drive's root folder.
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA((m_Root + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool matched = false;
    do {
        if (!expression.Matches(entry.cFileName))
            continue;
        matched = true;
        // Without a list one match settles the answer. Leaving by break still reaches FindClose.
        if (list == nullptr)
            break;
        list->push_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    // With a list the result is true even when nothing matched.
    return list != nullptr || matched;
}

int64_t CDiskStorage::GetFileTime(const char* name)
{
    struct crt::_stat status {};
    if (crt::_stat((m_Root + name).c_str(), &status) != 0)
        return 0;
    return static_cast<int64_t>(status.st_mtime);
}

} // namespace Storage
